// The speaker: SDL pulls samples from the audio thread; the wave keeps its phase across
// buffers so that a tone is one clean square wave for as long as the gate is on.
#include "hosts/window/speaker.h"

#include <dlfcn.h>

namespace window {

namespace {

constexpr int16_t Amplitude = 6000;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA's library writes its failed lookups to standard error, line after
// line; the speaker is simply silent then, so they are not shown.
void quietenAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(ignoreAlsaError);
}

}  // namespace

Speaker::Speaker() {
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (!openDevice()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Speaker::~Speaker() {
    if (rate_ == 0) return;
    closeDevice();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Speaker::openDevice() {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;  // about 12 ms, well under a BIOS tick
    want.callback = &Speaker::fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    rate_ = have.freq;
    phase_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Speaker::closeDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void Speaker::tone(uint32_t hertz, uint64_t now) {
    if (hertz != 0 && device_ == 0 && rate_ != 0) openDevice();
    hertz_.store(hertz);
    if (hertz == 0) silentSince_ = now;
}

uint64_t Speaker::rest(uint64_t now) {
    if (device_ == 0 || hertz_.load() != 0) return UINT64_MAX;
    if (now < silentSince_ + RestMicros) return silentSince_ + RestMicros;
    closeDevice();
    return UINT64_MAX;
}

void Speaker::fill(void* self, Uint8* stream, int bytes) {
    Speaker& speaker = *static_cast<Speaker*>(self);
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    int count = bytes / 2;
    uint32_t hertz = speaker.hertz_.load();
    uint64_t rate = static_cast<uint64_t>(speaker.rate_);
    if (hertz == 0 || hertz * 2 > rate) {  // above Nyquist a square wave is only noise
        for (int i = 0; i < count; ++i) samples[i] = 0;
        speaker.phase_ = 0;
        return;
    }
    // phase_ counts hertz per sample; a cycle is `rate` long, its first half high.
    for (int i = 0; i < count; ++i) {
        samples[i] = speaker.phase_ < rate / 2 ? Amplitude : -Amplitude;
        speaker.phase_ = (speaker.phase_ + hertz) % rate;
    }
}

}  // namespace window
