// One table row per step: its words, what it needs and how its words are read.
#include "app/script_grammar.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui_rect.hpp"

namespace nf {
namespace {

using Words = std::vector<std::string_view>;

struct ScriptKey {
  std::string_view name;
  bool InputSample::*press;
};
constexpr ScriptKey kScriptKeys[] = {
    {"enter", &InputSample::enter},
    {"backspace", &InputSample::backspace},
    {"p", &InputSample::pause},
    {"escape", &InputSample::back},
};

Words SplitWords(std::string_view text) {
  Words words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// A coordinate of the reference screen: NaN or infinity would reach the ship
// as a position that no collider can ever meet again.
// Read by strtof, as the browser build's C++ library has no floating-point
// from_chars; what strtof takes beyond a plain decimal (a sign, blanks, hex)
// is refused, as from_chars would.
bool ReadCoordinate(std::string_view word, float limit, float& out) {
  if (word.empty() || word[0] == '+' || word.find_first_not_of("0123456789.+-eE") != std::string_view::npos) {
    return false;
  }
  const std::string text(word);
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0 && out <= limit;
}

bool ReadPoint(std::string_view x, std::string_view y, Vec2& out) {
  return ReadCoordinate(x, kUiReferenceSize.x, out.x) && ReadCoordinate(y, kUiReferenceSize.y, out.y);
}

bool ReadFrames(std::string_view word, int least, int& out) {
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, out);
  return ec == std::errc() && ptr == end && out >= least && out <= kMaxScriptFrames;
}

// Each reader gets the words after the step's name, already counted, and
// the text after the name for the one step that takes free text.
using Reader = bool (*)(const Words& args, std::string_view rest, ScriptStep& out);

bool ReadName(const Words& args, std::string_view, ScriptStep& out) {
  out.text = args[0];
  return true;
}

bool ReadTapAt(const Words& args, std::string_view, ScriptStep& out) { return ReadPoint(args[0], args[1], out.from); }

bool ReadDrag(const Words& args, std::string_view, ScriptStep& out) {
  return ReadPoint(args[0], args[1], out.from) && ReadPoint(args[2], args[3], out.to) &&
         ReadFrames(args[4], 1, out.frames);
}

bool ReadWait(const Words& args, std::string_view, ScriptStep& out) { return ReadFrames(args[0], 0, out.frames); }

bool ReadWaitFor(const Words& args, std::string_view, ScriptStep& out) {
  out.text = args[0];
  out.frames = kDefaultWaitForFrames;
  return args.size() == 1 || ReadFrames(args[1], 0, out.frames);
}

bool ReadType(const Words&, std::string_view rest, ScriptStep& out) {
  out.text = rest;
  return true;
}

bool ReadKey(const Words& args, std::string_view, ScriptStep& out) {
  for (const ScriptKey& key : kScriptKeys) {
    if (args[0] == key.name) out.key = key.press;
  }
  return out.key != nullptr;
}

bool ReadFocus(const Words& args, std::string_view, ScriptStep&) { return args[0] == "lost"; }

struct Verb {
  std::string_view name;
  ScriptKind kind;
  std::size_t minArgs;
  std::size_t maxArgs;
  Reader read;
  const char* needs;
};

// The messages quote the bounds.
static_assert(kMaxScriptFrames == 216000 && kUiReferenceSize.x == 1080 && kUiReferenceSize.y == 1920);
constexpr std::size_t kAnyNumber = ~std::size_t{0};
const Verb kVerbs[] = {
    {"tap", ScriptKind::Tap, 1, 1, ReadName, "tap needs one element name"},
    {"tap-at", ScriptKind::TapAt, 2, 2, ReadTapAt, "tap-at needs X Y, 0..1080 and 0..1920"},
    {"drag", ScriptKind::Drag, 5, 5, ReadDrag,
     "drag needs X1 Y1 X2 Y2 FRAMES: points within 0..1080 and 0..1920, 1..216000 frames"},
    {"wait", ScriptKind::Wait, 1, 1, ReadWait, "wait needs a number of frames, 0..216000"},
    {"wait-for", ScriptKind::WaitFor, 1, 2, ReadWaitFor, "wait-for needs NAME [FRAMES], 0..216000 frames"},
    {"type", ScriptKind::Type, 1, kAnyNumber, ReadType, "type needs the text to type"},
    {"key", ScriptKind::Key, 1, 1, ReadKey, "key needs one of enter, backspace, p or escape"},
    {"focus", ScriptKind::FocusLost, 1, 1, ReadFocus, "focus needs 'lost'"},
    {"screenshot", ScriptKind::Screenshot, 1, 1, ReadName, "screenshot needs one file name"},
};

}  // namespace

bool ParseScriptStep(std::string_view text, ScriptStep& out, std::string& why) {
  const Words words = SplitWords(text);
  const std::string_view name = words.front();
  for (const Verb& verb : kVerbs) {
    if (verb.name != name) continue;
    const Words args(words.begin() + 1, words.end());
    const std::string_view rest = args.empty() ? std::string_view() : text.substr(args.front().data() - text.data());
    out.kind = verb.kind;
    if (args.size() < verb.minArgs || args.size() > verb.maxArgs || !verb.read(args, rest, out)) {
      why = verb.needs;
      return false;
    }
    return true;
  }
  why = "unknown step";
  return false;
}

}  // namespace nf
