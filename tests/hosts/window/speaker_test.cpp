// The speaker through SDL's disk audio driver: the samples written are the tone the program set.
#include "hosts/window/speaker.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/window/window_host.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "support/window_support.h"

namespace {

std::vector<int16_t> readSamples(const char* path) {
    std::vector<int16_t> samples;
    FILE* file = fopen(path, "rb");
    if (!file) return samples;
    int16_t buffer[4096];
    size_t count;
    while ((count = fread(buffer, 2, 4096, file)) > 0) samples.insert(samples.end(), buffer, buffer + count);
    fclose(file);
    return samples;
}

TEST(Speaker, BeepSoundsTheTimerFrequencyForItsTicks) {
    windowtest::SampleFolder folder;
    std::string raw = folder.path("speaker.raw").string();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    int rate = 0;
    {
        window::WindowHost host;
        std::string error;
        ASSERT_TRUE(host.open(&error)) << error;
        rate = host.speakerRate();
        ASSERT_GT(rate, 0);
        pc::Machine machine(host);
        beep(300, 2);
        // Let the device write past the end of the tone before it closes.
        uint64_t until = host.nowMicros() + 60000;
        pc::InputQueue input;
        while (host.nowMicros() < until) host.wait(until, false, input);
    }
    std::vector<int16_t> samples = readSamples(raw.c_str());
    size_t first = 0, last = samples.size();
    while (first < last && samples[first] == 0) ++first;
    while (last > first && samples[last - 1] == 0) --last;
    ASSERT_GT(last, first) << "no tone in " << samples.size() << " samples";
    int rising = 0;
    for (size_t i = first + 1; i < last; ++i) rising += samples[i - 1] < 0 && samples[i] > 0;
    double seconds = static_cast<double>(last - first) / rate;
    double hertz = rising / seconds;
    EXPECT_NEAR(hertz, 1193182.0 / 300, 1193182.0 / 300 * 0.01) << rising << " cycles in " << seconds << " s";
    // Two ticks of the BIOS clock are 55 to 110 ms from wherever the first tick stood; the
    // audio buffers (512 samples, 12 ms) may shift either end by one.
    constexpr double tick = 65536.0 / 1193182;
    EXPECT_GE(seconds, tick - 0.025);
    EXPECT_LE(seconds, 2 * tick + 0.025);
}

// SDL's audio threads of this process, by name, once there are `expected` (a new thread names
// itself) or a second has passed.
int audioThreads(int expected) {
    int count = 0;
    for (int tries = 0; tries < 100; ++tries) {
        count = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            count += std::getline(comm, name) && name.rfind("SDLAudio", 0) == 0;
        }
        if (count == expected) break;
        SDL_Delay(10);
    }
    return count;
}

// A speaker left silent lets its device go, so that an idle window keeps no audio thread (nor a
// sound server) awake; the next beep opens it again and sounds in full.
TEST(Speaker, RestsWhenSilentAndSoundsAgainOnTheNextBeep) {
    windowtest::SampleFolder folder;
    std::string raw = folder.path("speaker.raw").string();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    window::WindowHost host;
    std::string error;
    ASSERT_TRUE(host.open(&error)) << error;
    ASSERT_GT(host.speakerRate(), 0);
    EXPECT_EQ(audioThreads(1), 1);
    pc::InputQueue input;
    uint64_t rested = host.nowMicros() + window::Speaker::RestMicros + 100000;
    while (host.nowMicros() < rested) host.wait(rested, false, input);
    EXPECT_EQ(audioThreads(0), 0) << "silent for longer than the rest";
    {
        pc::Machine machine(host);
        beep(300, 2);
        EXPECT_EQ(audioThreads(1), 1);
        uint64_t until = host.nowMicros() + 60000;
        while (host.nowMicros() < until) host.wait(until, false, input);
    }
    std::vector<int16_t> samples = readSamples(raw.c_str());
    size_t sounding =
        static_cast<size_t>(std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }));
    // Two ticks of the BIOS clock, at least 55 ms of them, less a buffer at either end.
    EXPECT_GE(sounding, static_cast<size_t>(host.speakerRate() * 0.030));
}

}  // namespace

namespace {

// On a machine without a sound card (as where the tests run) the real audio drivers are tried
// and fail; the speaker then stays silent without a word on standard error.
TEST(Speaker, WithoutASoundCardItSaysNothing) {
    const char* before = getenv("SDL_AUDIODRIVER");
    std::string kept = before ? before : "";
    unsetenv("SDL_AUDIODRIVER");
    fflush(stderr);
    FILE* capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    int savedError = dup(STDERR_FILENO);
    dup2(fileno(capture), STDERR_FILENO);
    { window::Speaker speaker; }
    fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    if (before) setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    std::string said;
    rewind(capture);
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, capture)) > 0) said.append(buffer, n);
    fclose(capture);
    EXPECT_EQ(said, "");
}

}  // namespace
