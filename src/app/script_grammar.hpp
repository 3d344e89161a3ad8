// The steps of a --script file and the strict grammar that reads one line
// into one step: every step takes exactly its words, numbers are finite and
// in range, so a typo ends the run instead of doing something else.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/input.hpp"
#include "platform/math.hpp"

namespace nf {

// Long enough for any path through the screens, short enough that a wrong
// number cannot keep a run going for days: an hour at 60 frames a second.
inline constexpr int kMaxScriptFrames = 216000;
inline constexpr int kDefaultWaitForFrames = 600;

enum class ScriptKind : std::uint8_t { Tap, TapAt, Drag, Wait, WaitFor, Type, Key, FocusLost, Screenshot };

struct ScriptStep {
  ScriptKind kind = ScriptKind::Wait;
  int line = 0;
  std::string text;  // element name, typed text or file
  bool InputSample::*key = nullptr;
  Vec2 from, to;  // pixels of the 1080 x 1920 reference screen, origin top left
  int frames = 0;
};

// Reads a line that holds a step (no comment, trimmed, not empty). False with
// what the step needs in `why` ("tap-at needs X Y ...").
bool ParseScriptStep(std::string_view text, ScriptStep& out, std::string& why);

}  // namespace nf
