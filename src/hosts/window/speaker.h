// The PC speaker as a square wave on the default SDL audio device.
#pragma once
#include <SDL.h>
#include <stdint.h>

#include <atomic>

namespace window {

class Speaker {
public:
    // A device left silent this long is closed: an open stream keeps SDL's audio thread, and
    // the sound server behind it, awake. The next tone opens it again.
    static constexpr uint64_t RestMicros = 2000000;

    // Opens the device; without one the speaker stays silent.
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Whether there is a device to sound on, and its rate.
    bool open() const { return rate_ != 0; }
    int sampleRate() const { return rate_; }
    // Sounds `hertz` from `now` (host microseconds) until the next call; 0 is silence.
    void tone(uint32_t hertz, uint64_t now);
    // When the silent device is to close (UINT64_MAX: it is closed or sounding); closes it when
    // that time has come.
    uint64_t rest(uint64_t now);

private:
    static void fill(void* self, Uint8* stream, int bytes);
    bool openDevice();
    void closeDevice();

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    std::atomic<uint32_t> hertz_{0};
    uint64_t phase_ = 0;  // position in the wave, in 1/rate_ of a cycle per hertz
    uint64_t silentSince_ = 0;
};

}  // namespace window
