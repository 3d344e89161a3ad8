// The headless sound output: plays nothing and remembers which clips were
// played, in order, so tests can check the cues a scene produced.
#pragma once
#include <string>
#include <vector>

#include "platform/audio_output.hpp"

namespace nf {

class RecordingAudioOutput : public AudioOutput {
 public:
  // The record keeps the latest plays: once it holds this many, the older
  // half goes, so a long headless run neither grows nor allocates for it.
  static constexpr std::size_t kCapacity = 1024;

  RecordingAudioOutput();

  // A muted output records nothing: nothing would have been heard.
  void PlayOneShot(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f) override;
  void SetMuted(bool muted) override { muted_ = muted; }
  bool Muted() const override { return muted_; }

  // Clip names in the order they were played, the latest kCapacity at most.
  const std::vector<std::string>& Played() const { return played_; }
  void Clear() { played_.clear(); }

 private:
  std::vector<std::string> played_;
  bool muted_ = false;
};

}  // namespace nf
