// The PC speaker as a square wave on the default SDL audio device.
#pragma once
#include <SDL.h>
#include <stdint.h>

#include <atomic>

namespace window {

class Speaker {
public:
    // Opens the device; without one the speaker stays silent.
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    bool open() const { return device_ != 0; }
    int sampleRate() const { return rate_; }
    // Sounds `hertz` until the next call; 0 is silence.
    void tone(uint32_t hertz) { hertz_.store(hertz); }

private:
    static void fill(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    int rate_ = 0;
    std::atomic<uint32_t> hertz_{0};
    uint64_t phase_ = 0;  // position in the wave, in 1/rate_ of a cycle per hertz
};

}  // namespace window
