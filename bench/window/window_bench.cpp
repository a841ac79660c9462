// Window host figures on the sample page: the median time from a key event reaching SDL to the
// frame that shows its effect being presented, and the CPU the editor uses while idling with the
// cursor blinking (three periods, the median), beside the terminal host's in a pseudo-terminal
// over the same periods.
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/editorentry.h"
#include "hosts/window/window_host.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int KeySamples = 300;
constexpr int IdlePeriods = 3;

// Sums user and system time of this whole process, the drain thread included. RUSAGE_SELF leaves
// out child processes, so the terminal editor's time is not mixed in.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Only the type, the state and the scancode are filled in; the other fields stay zero. SDL copies
// the event into its queue, so the local may go out of scope.
void pushKey(SDL_Scancode scancode, Uint32 type) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

// tpedit's terminal host on the same page in an 80 x 25 pseudo-terminal, its output drained.
class TerminalEditor {
public:
    explicit TerminalEditor(const std::filesystem::path& folder) {
        struct winsize size = {};
        size.ws_col = 80;
        size.ws_row = 25;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        // The child leaves with _exit, so a failed chdir or exec does not flush stdio buffers or
        // run exit handlers inherited from the parent.
        if (pid_ == 0) {
            if (chdir(folder.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            execl(TPEDIT_BINARY, "tpedit", "DEMO", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Without a reader the pseudo-terminal's buffer would fill up and block the editor in
        // write, which would distort its CPU figure. The descriptor is captured by value, so the
        // thread does not touch the object.
        drain_ = std::thread([fd = master_] {
            char buffer[4096];
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
        });
    }
    // Killing the child closes its end of the pseudo-terminal, so the drain's read fails and the
    // loop ends. The join must happen before drain_ is destroyed, as destroying a joinable thread
    // terminates the program.
    ~TerminalEditor() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        drain_.join();
    }
    // CPU time from the scheduler, in seconds: finer than the clock ticks of /proc/pid/stat.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
        double nanos = 0;
        in >> nanos;
        return nanos / 1e9;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    std::thread drain_;
};

// Serves in two ways: as a snapshot of running totals with wall at 0, and as the differences over
// one finished period.
struct IdlePeriod {
    double wall = 0, windowCpu = 0, terminalCpu = 0;
    int presents = 0;
};

// Takes a copy, so the caller's order is kept. The list must not be empty; with three values it
// returns index 1, the middle one.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    double idleSeconds = argc > 1 ? atof(argv[1]) : 20;
    const char* display = getenv("DISPLAY");
    // The last argument 0 keeps a video driver the user has already chosen.
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/tpedit-bench-XXXXXX";
    std::filesystem::path folder = mkdtemp(pattern);
    std::filesystem::copy_file(std::filesystem::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO",
                               folder / "DEMO.NFO");
    std::filesystem::current_path(folder);
    TerminalEditor terminal(folder);

    window::WindowHost host;
    std::string error;
    if (!host.open(&error)) {
        fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 2;
    }
    std::vector<double> latencies;
    Clock::time_point keySent;
    bool waitingForFrame = false;
    std::vector<IdlePeriod> periods;
    Clock::time_point periodStart;
    IdlePeriod atStart;

    // Presents with no key outstanding, such as those of the idle periods, add no sample.
    host.onPresent([&] {
        if (!waitingForFrame) return;
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - keySent).count());
        waitingForFrame = false;
    });
    // Drives the run one step per call: first the key samples, with one key in flight at a time,
    // then the idle periods. waitingForFrame is set here and cleared by the present callback.
    host.onIdle([&] {
        if (waitingForFrame) return;
        if (static_cast<int>(latencies.size()) < KeySamples) {
            // Right and Left in turn: each moves the edit cursor, so each changes the frame.
            SDL_Scancode key = latencies.size() % 2 == 0 ? SDL_SCANCODE_RIGHT : SDL_SCANCODE_LEFT;
            // The flag and the time are set before the events are queued, so the latency includes
            // their wait in the queue.
            waitingForFrame = true;
            keySent = Clock::now();
            pushKey(key, SDL_KEYDOWN);
            pushKey(key, SDL_KEYUP);
            return;
        }
        Clock::time_point now = Clock::now();
        // A zero time point means no period is running, so this call only takes the starting
        // totals.
        if (periodStart == Clock::time_point{}) {
            periodStart = now;
            atStart = {0, cpuSeconds(), terminal.cpuSeconds(), host.presents()};
            return;
        }
        double wall = std::chrono::duration<double>(now - periodStart).count();
        // The period ends at the first idle call past the limit, perhaps at 20.3 s for 20, so the
        // real length is stored and later divided by.
        if (wall < idleSeconds) return;
        periods.push_back({wall, cpuSeconds() - atStart.windowCpu,
                           terminal.cpuSeconds() - atStart.terminalCpu, host.presents() - atStart.presents});
        periodStart = Clock::time_point{};
        // The exception unwinds out of the editor to the catch in main, which ends the run after
        // the last period.
        if (static_cast<int>(periods.size()) == IdlePeriods) throw window::ProgramEnded{0};
    });

    {
        // The inner scope destroys the machine before the folder is removed and while the host it
        // was built on still exists.
        pc::Machine machine(host);
        try {
            hosts::runEditorWith({"DEMO"});
        } catch (const window::ProgramEnded&) {
        }
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);

    // Sorting lets the percentiles be read by index: with 300 samples the median is at 150, the
    // 90th percentile at 270 and the worst at 299.
    std::sort(latencies.begin(), latencies.end());
    printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
    printf(
        "key event to presented frame: median %.3f ms, 90th percentile %.3f ms, worst %.3f ms (%zu keys)\n",
        latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back(),
        latencies.size());
    std::vector<double> windowShares, terminalShares;
    for (const IdlePeriod& p : periods) {
        // For example, 0.05 s of CPU over a 20 s period is 0.25 % of a core.
        windowShares.push_back(p.windowCpu / p.wall * 100);
        terminalShares.push_back(p.terminalCpu / p.wall * 100);
        printf(
            "idle %.1f s: window %.1f ms CPU (%.3f %% of a core, %d frames presented), terminal host %.1f ms "
            "CPU "
            "(%.3f %%)\n",
            p.wall, p.windowCpu * 1000, windowShares.back(), p.presents, p.terminalCpu * 1000,
            terminalShares.back());
    }
    printf("idle, median of %d: window %.3f %% of a core, terminal host %.3f %%\n", IdlePeriods,
           median(windowShares), median(terminalShares));
    return 0;
}
