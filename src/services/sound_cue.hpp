// SoundCue: the game's sound cues, and their names (which are also the names
// of their clips, so a recorded run reads as cue names).
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace nf {

enum class SoundCue { Button, Item, BulletHit, BallExplode, GameOver, Tick, Rewarded, Unlock };

inline constexpr std::size_t kSoundCueCount = 8;

inline constexpr std::array<std::string_view, kSoundCueCount> kSoundCueNames = {
    "Button", "Item", "BulletHit", "BallExplode", "GameOver", "Tick", "Rewarded", "Unlock"};

constexpr std::size_t CueIndex(SoundCue cue) { return static_cast<std::size_t>(cue); }
constexpr std::string_view CueName(SoundCue cue) { return kSoundCueNames[CueIndex(cue)]; }

static_assert(CueIndex(SoundCue::Unlock) + 1 == kSoundCueCount, "a cue was added: extend the tables");

}  // namespace nf
