// Sound through an SDL audio device: a float32 stereo stream filled by the
// voice mixer from SDL's audio callback.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/audio_mixer.hpp"
#include "platform/audio_output.hpp"

namespace nf {

class SdlAudioOutput : public AudioOutput {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kBufferFrames = 512;

  // Opens the default output device and starts it. With no usable device
  // (common on servers) returns nullptr and, if `error` is given, one line
  // saying why; the game then falls back to SilentAudioOutput.
  // Destroy the output before SDL_Quit.
  static std::unique_ptr<SdlAudioOutput> Open(std::string* error);

  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  void PlayOneShot(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f) override;
  // Muting also cuts what is sounding, so the switch is heard at once.
  void SetMuted(bool muted) override;
  bool Muted() const override { return muted_; }

  // Voices still sounding; for tests and diagnostics.
  int ActiveVoices() const;
  int OutputRate() const { return mixer_.OutputRate(); }

 private:
  SdlAudioOutput() = default;
  static void SDLCALL Callback(void* userdata, Uint8* stream, int bytes);

  // Holds SDL's device lock for a scope: the callback runs under the same lock,
  // so the mixer never sees Play and Mix at once.
  class DeviceLock {
   public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

   private:
    SDL_AudioDeviceID device_;
  };

  AudioMixer mixer_{kSampleRate, kChannels};
  SDL_AudioDeviceID device_ = 0;
  bool subsystemStarted_ = false;
  bool muted_ = false;  // game thread only
};

}  // namespace nf
