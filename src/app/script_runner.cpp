// Steps are parsed up front, so a misspelt step fails before anything runs;
// element names are looked up when their step comes, since screens change.
#include "app/script_runner.hpp"

#include <chrono>

#include "app/script_file.hpp"
#include "leaderboard/leaderboard_account.hpp"
#include "platform/scene_object.hpp"
#include "platform/texture.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

std::string_view WithoutLineEnd(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  return raw;
}

bool InsideScreen(const ScreenSize& screen, Vec2 point) {
  return point.x >= 0 && point.y >= 0 && point.x < static_cast<float>(screen.width) &&
         point.y < static_cast<float>(screen.height);
}

bool ServerAnswerAwaited() {
  return LeaderboardAccount::Instance && LeaderboardAccount::Instance->AwaitsServer();
}

}  // namespace

bool ScriptRunner::Load(const std::string& path, ScriptRunner& out, std::string* error) {
  std::string text;
  if (!ReadScriptFile(path, text, error)) return false;
  out = ScriptRunner();
  out.path_ = path;
  std::size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view raw(text.data() + start, end - start);
    start = end + 1;
    std::string_view stepText;
    std::string why;
    Step step{};
    step.line = number;
    if (!StepTextOf(raw, stepText, why) || (!stepText.empty() && !ParseScriptStep(stepText, step, why))) {
      *error = path + ":" + std::to_string(number) + ": " + why + ": " + QuoteForMessage(WithoutLineEnd(raw));
      return false;
    }
    if (!stepText.empty()) out.steps_.push_back(std::move(step));
  }
  return true;
}

bool ScriptRunner::Fail(const Step& step, const std::string& message, std::string* error) const {
  *error = path_ + ":" + std::to_string(step.line) + ": " + message;
  return false;
}

Vec2 ScriptRunner::ToScreen(const World& world, Vec2 reference) const {
  const float sx = static_cast<float>(world.screen.width) / 1080.0f;
  const float sy = static_cast<float>(world.screen.height) / 1920.0f;
  return {reference.x * sx, (1920.0f - reference.y) * sy};
}

bool ScriptRunner::ElementCenter(World& world, const std::string& name, Vec2& out) const {
  SceneObject* element = world.Ui().FindByName(name);
  const UIRect* rect = element ? element->GetComponent<UIRect>() : nullptr;
  if (!rect || !element->ActiveInHierarchy()) return false;
  const ScreenRect r = rect->ScreenRectPx();
  out = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  return true;
}

// As a player sees it: after a scene load nothing has started, and the scene
// shows itself as built until its start-up hides the screens it does not
// need; and an element under another one (a button under an ad) is not there
// for the finger.
bool ScriptRunner::OnScreen(World& world, const std::string& name) const {
  SceneObject* element = world.Ui().FindByName(name);
  const UIRect* rect = element ? element->GetComponent<UIRect>() : nullptr;
  if (!rect || !element->ActiveInHierarchy() || !rect->Started()) return false;
  const ScreenRect r = rect->ScreenRectPx();
  const Vec2 centre{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  return InsideScreen(world.screen, centre) && world.Ui().IsUncoveredAt(*element, centre);
}

bool ScriptRunner::KeepWaiting(const Step& step, std::string* error) {
  if (phase_++ == 0) {
    waitStarted_ = std::chrono::steady_clock::now();
    quietFrames_ = 0;
  }
  if (!ServerAnswerAwaited()) ++quietFrames_;
  // A server's answer takes real time however fast headless frames run, so
  // while one is on its way the wait also lasts FRAMES/60 seconds, as in the
  // window; every other wait is frames alone and runs at full speed.
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStarted_).count();
  if (quietFrames_ <= step.frames && (phase_ <= step.frames || waited * 60.0 < step.frames)) return true;
  return Fail(step, QuoteForMessage(step.text) + " did not appear within " + std::to_string(step.frames) + " frames",
              error);
}

void ScriptRunner::Advance() {
  ++next_;
  phase_ = 0;
}

bool ScriptRunner::Drive(World& world, InputSample& sample, std::string* error) {
  sample.pointerPressed = false;
  sample.typedText = {};
  // Text entry is the script's alone; the pause, back and focus events of a
  // window still reach the game, so a scripted run can be paused by hand.
  sample.enter = sample.backspace = false;
  while (next_ < steps_.size()) {
    const Step& step = steps_[next_];
    switch (step.kind) {
      case Kind::Tap:
      case Kind::TapAt:
        if (phase_ == 0) {
          if (step.kind == Kind::Tap && !ElementCenter(world, step.text, tapPoint_)) {
            return Fail(step, "no element named " + QuoteForMessage(step.text) + " on screen", error);
          }
          if (step.kind == Kind::TapAt) tapPoint_ = ToScreen(world, step.from);
          sample.pointerPressed = true;
          sample.pointerPosition = tapPoint_;
          ++phase_;
          return true;
        }
        sample.pointerPosition = tapPoint_;  // released over the same point
        Advance();
        return true;
      case Kind::Drag: {
        if (phase_ > step.frames) {
          sample.pointerPosition = ToScreen(world, step.to);
          Advance();
          return true;
        }
        const float t = static_cast<float>(phase_) / static_cast<float>(step.frames);
        sample.pointerPressed = true;
        sample.pointerPosition = ToScreen(world, step.from + (step.to - step.from) * t);
        ++phase_;
        return true;
      }
      case Kind::Wait:
        if (step.frames == 0) {
          Advance();
          continue;
        }
        if (++phase_ >= step.frames) Advance();
        return true;
      case Kind::WaitFor:
        if (OnScreen(world, step.text)) {
          Advance();
          continue;
        }
        return KeepWaiting(step, error);
      case Kind::Type:
        typed_ = step.text;
        sample.typedText = typed_;
        Advance();
        return true;
      case Kind::Key:
        sample.*step.key = true;
        Advance();
        return true;
      case Kind::FocusLost:
        sample.focusLost = true;
        Advance();
        return true;
      case Kind::Screenshot:
        // Saved once this frame has run, so the shot shows what the steps before did.
        screenshotDue_ = true;
        world.RequestDraw();
        return true;
    }
  }
  return true;
}

bool ScriptRunner::AfterFrame(World& world, std::string* error) {
  if (!screenshotDue_) return true;
  screenshotDue_ = false;
  const Step& step = steps_[next_];
  Advance();
  Texture2D shot(world.screen.width, world.screen.height);
  if (!world.ReadScreen(shot) || !shot.SavePng(step.text)) {
    return Fail(step, "could not save the screenshot to " + step.text, error);
  }
  return true;
}

}  // namespace nf
