// Window host figures on the sample page: the median time from a key event reaching SDL to the
// frame that shows its effect being presented, and the CPU the editor uses in 10 s of idling.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "hosts/window/window_host.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int KeySamples = 300;
constexpr double IdleSeconds = 10;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void pushKey(SDL_Scancode scancode, Uint32 type) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

}  // namespace

int main() {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/tpedit-bench-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    std::filesystem::copy_file(std::filesystem::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO",
                               folder / "DEMO.NFO");
    std::filesystem::current_path(folder);

    window::WindowHost host;
    std::string error;
    if (!host.open(&error)) {
        fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 2;
    }
    std::vector<double> latencies;
    Clock::time_point keySent;
    bool waitingForFrame = false;
    int presentsBefore = 0;
    Clock::time_point idleStart;
    double idleCpuStart = 0;
    int idlePresents = 0;
    double idleCpu = 0, idleWall = 0;

    host.onPresent([&] {
        if (!waitingForFrame) return;
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - keySent).count());
        waitingForFrame = false;
    });
    host.onIdle([&] {
        if (waitingForFrame) return;
        if (static_cast<int>(latencies.size()) < KeySamples) {
            // Right and Left in turn: each moves the edit cursor, so each changes the frame.
            SDL_Scancode key = latencies.size() % 2 == 0 ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
            waitingForFrame = true;
            keySent = Clock::now();
            pushKey(key, SDL_KEYDOWN);
            pushKey(key, SDL_KEYUP);
            return;
        }
        if (idleStart == Clock::time_point{}) {
            idleStart = Clock::now();
            idleCpuStart = cpuSeconds();
            presentsBefore = host.presents();
            return;
        }
        idleWall = std::chrono::duration<double>(Clock::now() - idleStart).count();
        if (idleWall < IdleSeconds) return;
        idleCpu = cpuSeconds() - idleCpuStart;
        idlePresents = host.presents() - presentsBefore;
        throw window::ProgramEnded{0};
    });

    {
        pc::Machine machine(host);
        const char* argv[] = {"tpedit", "DEMO"};
        try {
            runEditor(2, argv);
        } catch (const window::ProgramEnded&) {
        }
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);

    std::sort(latencies.begin(), latencies.end());
    printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
    printf("key event to presented frame: median %.3f ms, 90th percentile %.3f ms (%zu keys)\n",
           latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.size());
    printf("idle: %.1f ms CPU in %.1f s (%.2f %% of a core), %d frames presented (blink)\n", idleCpu * 1000,
           idleWall, idleCpu / idleWall * 100, idlePresents);
    return 0;
}
