#include "host/window/window_bell.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/say_as.h"

namespace host {
namespace {

constexpr int kToneHz = 896;          // the BIOS beep's tone
constexpr int kBeepMs = 150;
constexpr int16_t kAmplitude = 4000;  // a speaker, not a siren
constexpr int kMaxRate = 192000;

enum class Audio { unopened, open, unavailable };
Audio g_state = Audio::unopened;
SDL_AudioDeviceID g_device = 0;
int g_rate = 0;
int16_t g_samples[kMaxRate * kBeepMs / 1000];
int g_sample_count = 0;

// The sound library under SDL on Linux prints its failures to standard error, eight lines
// on a machine without a sound card. Its handler is set to a silent one before SDL loads it
// (the same loaded library is shared).
void quiet_alsa_handler(const char*, int, const char*, int, const char*, ...) {}

void silence_sound_library() {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (lib == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set != nullptr) set(quiet_alsa_handler);
    // Kept loaded: SDL uses the same library and its handler.
}

bool verbose() {
    const char* v = std::getenv("PC_VERBOSE");
    return v != nullptr && *v != '\0' && std::strcmp(v, "0") != 0;
}

void say_no_sound(const std::string& program, const char* why) { say_as(program, std::string("no sound: ") + why); }

bool open_audio(const std::string& program) {
    silence_sound_library();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (verbose()) say_no_sound(program, SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (g_device == 0 || have.freq <= 0 || have.freq > kMaxRate) {
        if (verbose()) say_no_sound(program, g_device == 0 ? SDL_GetError() : "the device's rate is unusable");
        if (g_device != 0) SDL_CloseAudioDevice(g_device);
        g_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_rate = have.freq;
    g_sample_count = g_rate * kBeepMs / 1000;
    for (int i = 0; i < g_sample_count; ++i) {
        // A square wave: high for the first half of each period.
        bool high = (static_cast<int64_t>(i) * kToneHz * 2 / g_rate) % 2 == 0;
        g_samples[i] = high ? kAmplitude : static_cast<int16_t>(-kAmplitude);
    }
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

}  // namespace

void ring_bell(const std::string& program) {
    if (g_state == Audio::unopened) g_state = open_audio(program) ? Audio::open : Audio::unavailable;
    if (g_state != Audio::open) return;
    // Bells in a burst sound as one beep: none is added while more than half of one is
    // still to play (the queue counts bytes, two a sample).
    if (SDL_GetQueuedAudioSize(g_device) > static_cast<Uint32>(g_sample_count)) return;
    SDL_QueueAudio(g_device, g_samples, static_cast<Uint32>(static_cast<size_t>(g_sample_count) * sizeof(int16_t)));
}

void close_bell() {
    if (g_state == Audio::open) {
        SDL_CloseAudioDevice(g_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_device = 0;
    g_state = Audio::unopened;
}

}  // namespace host
