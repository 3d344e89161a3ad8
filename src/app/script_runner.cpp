// Steps are parsed up front, so a misspelt step fails before anything runs;
// element names are looked up when their step comes, since screens change.
#include "app/script_runner.hpp"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/scene_object.hpp"
#include "platform/texture.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

constexpr int kDefaultWaitForFrames = 600;

// The keys a script can press, and the press each one is in a frame's sample.
struct ScriptKey {
  const char* name;
  bool InputSample::*press;
};
constexpr ScriptKey kScriptKeys[] = {
    {"enter", &InputSample::enter},
    {"backspace", &InputSample::backspace},
    {"p", &InputSample::pause},
    {"escape", &InputSample::back},
};

const ScriptKey* FindScriptKey(const std::string& name) {
  for (const ScriptKey& key : kScriptKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

bool ParseNumber(const std::string& word, float& out) {
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseCount(const std::string& word, int& out) {
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end && out >= 0;
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const std::size_t start = rest.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : rest.substr(start);
}

}  // namespace

bool ScriptRunner::Load(const std::string& path, ScriptRunner& out, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = "cannot read the script " + path;
    return false;
  }
  out = ScriptRunner();
  out.path_ = path;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Step step{};
    if (!ParseLine(line, number, path, step, error)) return false;
    out.steps_.push_back(std::move(step));
  }
  return true;
}

bool ScriptRunner::ParseLine(const std::string& line, int number, const std::string& path, Step& out,
                             std::string* error) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  out.line = number;
  const std::string where = path + ":" + std::to_string(number) + ": ";
  auto bad = [&](const std::string& why) {
    *error = where + why;
    return false;
  };
  std::string a, b, c, d, e;
  if (verb == "tap") {
    out.kind = Kind::Tap;
    out.text = Rest(in);
    return out.text.empty() ? bad("tap needs an element name") : true;
  }
  if (verb == "tap-at") {
    out.kind = Kind::TapAt;
    in >> a >> b;
    if (!ParseNumber(a, out.from.x) || !ParseNumber(b, out.from.y)) return bad("tap-at needs X Y");
    return true;
  }
  if (verb == "drag") {
    out.kind = Kind::Drag;
    in >> a >> b >> c >> d >> e;
    if (!ParseNumber(a, out.from.x) || !ParseNumber(b, out.from.y) || !ParseNumber(c, out.to.x) ||
        !ParseNumber(d, out.to.y) || !ParseCount(e, out.frames) || out.frames < 1) {
      return bad("drag needs X1 Y1 X2 Y2 FRAMES");
    }
    return true;
  }
  if (verb == "wait") {
    out.kind = Kind::Wait;
    in >> a;
    return ParseCount(a, out.frames) ? true : bad("wait needs a number of frames");
  }
  if (verb == "wait-for") {
    out.kind = Kind::WaitFor;
    in >> out.text >> a;
    out.frames = kDefaultWaitForFrames;
    if (out.text.empty() || (!a.empty() && !ParseCount(a, out.frames))) return bad("wait-for needs NAME [FRAMES]");
    return true;
  }
  if (verb == "type") {
    out.kind = Kind::Type;
    out.text = Rest(in);
    return true;
  }
  if (verb == "key") {
    out.kind = Kind::Key;
    in >> out.text;
    return FindScriptKey(out.text) ? true : bad("key needs enter, backspace, p or escape");
  }
  if (verb == "focus") {
    out.kind = Kind::FocusLost;
    in >> a;
    return a == "lost" ? true : bad("focus needs 'lost'");
  }
  if (verb == "screenshot") {
    out.kind = Kind::Screenshot;
    out.text = Rest(in);
    return out.text.empty() ? bad("screenshot needs a file name") : true;
  }
  return bad("unknown step '" + verb + "'");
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
            return Fail(step, "no element named '" + step.text + "' on screen", error);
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
      case Kind::WaitFor: {
        Vec2 ignored;
        if (ElementCenter(world, step.text, ignored)) {
          Advance();
          continue;
        }
        if (phase_++ == 0) waitStarted_ = std::chrono::steady_clock::now();
        // Headless frames take microseconds, so the limit is also a real time
        // (FRAMES at 60 per second): a wait on the network behaves as in the window.
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStarted_).count();
        if (phase_ > step.frames && waited * 60.0 >= step.frames) {
          return Fail(step, "'" + step.text + "' did not appear within " + std::to_string(step.frames) + " frames",
                      error);
        }
        return true;
      }
      case Kind::Type:
        typed_ = step.text;
        sample.typedText = typed_;
        Advance();
        return true;
      case Kind::Key:
        sample.*FindScriptKey(step.text)->press = true;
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
