// --script FILE: a plain text file of player steps run in order, so that a
// path through the screens can be replayed headless or in the window.
//
// Steps, one a line; '#' starts a comment, to the end of the line; blanks
// around words and Windows line ends are fine. Coordinates are pixels of the
// 1080 x 1920 reference screen, origin at the top left, as on a phone shot:
//   tap NAME                   press and release over the named UI element
//   tap-at X Y                 press and release at a point
//   drag X1 Y1 X2 Y2 FRAMES    press, move over FRAMES frames, release
//   wait FRAMES                let frames pass
//   wait-for NAME [FRAMES]     wait until the named element is on screen: active,
//                              started, inside the screen and not covered at its
//                              centre (at most FRAMES frames, 600 if not given;
//                              while a server's answer is awaited, also at least
//                              FRAMES/60 seconds)
//   type TEXT                  type text into the focused field
//   key enter|backspace|p|escape  press a key (p pauses; escape is back)
//   focus lost                 the window loses focus, as when the player
//                              switches away
//   screenshot FILE            save the screen as PNG
// Each step takes exactly its words; numbers are finite and in range (frames
// up to 216000); a line is at most 4096 bytes and the file at most 1 MiB.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/script_grammar.hpp"
#include "platform/input.hpp"
#include "platform/math.hpp"

namespace nf {

class World;

class ScriptRunner {
 public:
  // Parses the file; on a bad file or line returns false with one line in
  // `error` ("script.txt:3: unknown step: \"jump 3\"").
  static bool Load(const std::string& path, ScriptRunner& out, std::string* error);

  // Fills the input of the frame about to run. False once the script has
  // failed; `error` then names the line.
  bool Drive(World& world, InputSample& sample, std::string* error);
  // Work that needs the frame drawn (screenshots). False on failure.
  bool AfterFrame(World& world, std::string* error);
  bool Finished() const { return next_ >= steps_.size() && phase_ == 0; }

 private:
  using Kind = ScriptKind;
  using Step = ScriptStep;

  bool Fail(const Step& step, const std::string& message, std::string* error) const;
  Vec2 ToScreen(const World& world, Vec2 reference) const;
  bool ElementCenter(World& world, const std::string& name, Vec2& out) const;
  bool OnScreen(World& world, const std::string& name) const;
  // One more frame of a wait-for whose element is not there; false once it is over.
  bool KeepWaiting(const Step& step, std::string* error);
  void Advance();

  std::string path_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int phase_ = 0;  // frames spent in the current step
  Vec2 tapPoint_;
  std::string typed_;
  bool screenshotDue_ = false;
  // Frames of the current wait-for in which no server answer was on its way.
  int quietFrames_ = 0;
  std::chrono::steady_clock::time_point waitStarted_;
};

}  // namespace nf
