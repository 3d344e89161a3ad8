// Opening, feeding and closing the SDL audio device.
#include "platform/sdl/sdl_audio_output.hpp"

#include <algorithm>

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace nf {
namespace {

void Report(std::string* error, const char* what) {
  if (error == nullptr) return;
  std::string line = std::string("Sound is off: ") + what + ": " + SDL_GetError();
  // SDL's own text is outside our control; the report must stay one line.
  std::replace(line.begin(), line.end(), '\n', ' ');
  *error = line;
}

#if defined(__linux__)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// With no sound card, ALSA prints eight lines of its own before SDL gives up;
// the game's one-line notice says all of it. SDL loads libasound at run
// time, so this does too (the same copy, which stays loaded): no build
// dependency, and nothing to do where there is no ALSA.
void QuietAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaMessage);
}
#else
// ALSA is Linux's alone (and a browser has no dlopen).
void QuietAlsa() {}
#endif

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Report(error, "no audio driver");
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput());
  output->subsystemStarted_ = true;

  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = &SdlAudioOutput::Callback;
  wanted.userdata = output.get();
  SDL_AudioSpec obtained{};
  // The mixer resamples anyway, so a device rate other than 44100 costs nothing;
  // format and channel count stay fixed so the callback's buffer layout is known.
  output->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (output->device_ == 0) {
    Report(error, "no audio device");
    return nullptr;
  }
  // The device starts paused, so the callback cannot run before this.
  output->mixer_.SetOutputFormat(obtained.freq, obtained.channels);
  SDL_PauseAudioDevice(output->device_, 0);
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystemStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlAudioOutput::Callback(void* userdata, Uint8* stream, int bytes) {
  auto* self = static_cast<SdlAudioOutput*>(userdata);
  const int frameBytes = static_cast<int>(sizeof(float)) * self->mixer_.Channels();
  self->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / frameBytes);
}

void SdlAudioOutput::PlayOneShot(const AudioClip& clip, float volume, float pitch) {
  if (muted_) return;
  DeviceLock lock(device_);
  mixer_.Play(clip, volume, pitch);
}

void SdlAudioOutput::SetMuted(bool muted) {
  muted_ = muted;
  if (!muted) return;
  DeviceLock lock(device_);
  mixer_.StopAll();
}

int SdlAudioOutput::ActiveVoices() const {
  DeviceLock lock(device_);
  return mixer_.ActiveVoices();
}

}  // namespace nf
