// Where the game sends its sounds: the abstract output, and the silent one used
// when no audio device can be opened.
#pragma once
#include "platform/audio_clip.hpp"

namespace nf {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Plays the clip once over whatever is playing. The clip must outlive its
  // playback; the game owns its clips for the whole run.
  virtual void PlayOneShot(const AudioClip& clip, float volume = 1.0f,
                           float pitch = 1.0f) = 0;
  virtual void SetMuted(bool muted) = 0;
  virtual bool Muted() const = 0;
};

// Keeps the mute flag so the sound switch still reads back, and plays nothing.
class SilentAudioOutput : public AudioOutput {
 public:
  void PlayOneShot(const AudioClip&, float = 1.0f, float = 1.0f) override {}
  void SetMuted(bool muted) override { muted_ = muted; }
  bool Muted() const override { return muted_; }

 private:
  bool muted_ = false;
};

}  // namespace nf
