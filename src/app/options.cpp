// Parses the command line into Options; a bad option or value is one line of error.
#include "app/options.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "leaderboard/leaderboard_client_http.hpp"

namespace nf {
namespace {

// Turns the argument list into Options by way of one table, where each entry names an option, says
// whether it takes a value, and holds the function that checks and stores it. ParseOptions walks
// the arguments from left to right, finds the entry with FindFlag and runs its function. The first
// error ends the walk. When an option is repeated, the later value replaces the earlier one.
template <typename T>
bool ParseUnsigned(const std::string& text, T& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Both tests are needed: "12x" parses without an error but stops before the end, while a number
  // too big for T reaches the end with an error. After "12x" out already holds 12, so callers must
  // not use it on failure.
  return ec == std::errc() && ptr == end;
}

// "always", "never" or a fill rate from 0 to 1.
bool ParseAdFill(const std::string& text, float& out) {
  // Starts at the rate for "never", which therefore needs no branch of its own.
  float rate = 0;
  if (text == "always") {
    rate = 1;
  } else if (text != "never") {
    // strtof skips leading blanks; a value must be the number alone.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    rate = std::strtof(text.c_str(), &end);
    // The end pointer catches trailing text such as "0.5x". The range is written as a negated test
    // because strtof also accepts "nan", which fails every comparison and is refused this way.
    if (end != text.c_str() + text.size() || !(rate >= 0 && rate <= 1)) return false;
  }
  out = rate;
  return true;
}

// One row of the option table. When takesValue is false, apply still gets a string, but an empty
// one.
struct Flag {
  std::string_view name;
  bool takesValue;
  // Returns an error message, or empty on success.
  std::function<std::string(Options&, const std::string&)> apply;
};

// Built on the first call and kept until the program ends, so the pointers FindFlag returns into
// it stay valid. A new option needs a row here and a line in UsageText.
const std::vector<Flag>& Flags() {
  static const std::vector<Flag> flags = {
      {"--headless", false, [](Options& o, const std::string&) { o.headless = true; return std::string(); }},
      {"--autoplay", false, [](Options& o, const std::string&) { o.autoplay = true; return std::string(); }},
      {"--frames", true,
       [](Options& o, const std::string& v) {
         // Parsed into a local first, so a refused value leaves frames unset, which is different
         // from any number.
         std::uint64_t n = 0;
         if (!ParseUnsigned(v, n) || n == 0) return "--frames needs a whole number of frames above 0, not '" + v + "'";
         o.frames = n;
         return std::string();
       }},
      {"--seed", true,
       [](Options& o, const std::string& v) {
         // The range in the message follows from the 32-bit type of seed: 4294967296 overflows it
         // and is refused.
         if (!ParseUnsigned(v, o.seed)) return "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
         return std::string();
       }},
      {"--data-dir", true,
       [](Options& o, const std::string& v) {
         // Empty text can arrive as "--data-dir=". Stored, it would mean the default folder, so it
         // is an error instead.
         if (v.empty()) return std::string("--data-dir needs a folder");
         o.dataDir = v;
         return std::string();
       }},
      {"--report", true,
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("--report needs a file name, or - for standard output");
         o.reportPath = v;
         return std::string();
       }},
      {"--screenshot", true,
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("--screenshot needs a file name");
         o.screenshotPath = v;
         return std::string();
       }},
      {"--script", true,
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("--script needs a file name");
         o.scriptPath = v;
         return std::string();
       }},
      {"--leaderboard", true,
       [](Options& o, const std::string& v) {
         // Parsed only to check it: the result is dropped and the text is stored as given.
         HttpUrl url;
         std::string error;
         if (!ParseHttpUrl(v, url, &error)) return "--leaderboard: " + error;
         o.leaderboardUrl = v;
         return std::string();
       }},
      {"--ads", true,
       [](Options& o, const std::string& v) {
         if (!ParseAdFill(v, o.adFill)) return "--ads needs always, never or a fill rate from 0 to 1, not '" + v + "'";
         return std::string();
       }},
      {"--no-vsync", false, [](Options& o, const std::string&) { o.vsync = false; return std::string(); }},
      {"--frame-stats", true,
       [](Options& o, const std::string& v) {
         if (v.empty()) return std::string("--frame-stats needs a file name");
         o.frameStatsPath = v;
         return std::string();
       }},
      {"--help", false, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
      {"--version", false, [](Options& o, const std::string&) { o.version = true; return std::string(); }},
  };
  return flags;
}

// Matches whole names only, so a shortened "--head" is not found and gives null.
const Flag* FindFlag(std::string_view name) {
  for (const Flag& f : Flags()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

}  // namespace

// Expects the arguments without the program name. On an error the result still carries the options
// applied before it, so check error before using them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=' only: "--data-dir=a=b" gives the value "a=b". An argument without
    // leading dashes is left whole.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The value must be cut out before the next line shortens name, since both use the same
      // position in the full argument.
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    const Flag* flag = FindFlag(name);
    if (!flag) {
      // Quotes the argument as typed, because name may have lost its "=value" part by now.
      result.error = "unknown option '" + args[i] + "'";
      return result;
    }
    if (flag->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = std::string(flag->name) + " needs a value";
        return result;
      }
      // Takes the next argument whatever it looks like, so "--report --headless" names a file
      // "--headless". Advancing i keeps it from being read again as an option.
      value = args[++i];
    } else if (!flag->takesValue && inlineValue) {
      // Tests inlineValue rather than the text, so "--headless=" is refused too although its value
      // is empty.
      result.error = std::string(flag->name) + " takes no value";
      return result;
    }
    result.error = flag->apply(result.options, value);
    if (!result.error.empty()) return result;
  }
  return result;
}

// The returned text is a string literal: it lives as long as the program and is not to be freed.
// The defaults it quotes repeat the initial values in Options and have to be changed together with
// them.
const char* UsageText() {
  return "Usage: numfall [options]\n"
         "  --headless         run without a window or sound\n"
         "  --autoplay         let a built-in player play (and restart) the game\n"
         "  --frames N         stop after N frames\n"
         "  --seed S           seed of the random draws (default 1)\n"
         "  --data-dir DIR     where the preference store and screenshot live (default: the\n"
         "                     player's own folder; a fresh temporary one for --headless\n"
         "                     and --autoplay runs)\n"
         "  --report FILE      write a JSON summary at exit (- for standard output)\n"
         "  --screenshot FILE  save the last drawn frame as PNG\n"
         "  --script FILE      replay the player's steps in FILE, then stop: tap NAME,\n"
         "                     tap-at X Y, drag X1 Y1 X2 Y2 FRAMES, wait N, wait-for NAME [N],\n"
         "                     type TEXT, key enter|backspace|p|escape, focus lost,\n"
         "                     screenshot FILE ('#' starts a comment; see README)\n"
         "  --leaderboard URL  the leaderboard server (default http://127.0.0.1:8787)\n"
         "  --ads FILL         house ads: always (default), never, or the chance 0..1\n"
         "                     that an ad is there when asked for\n"
         "  --no-vsync         do not wait for the display: frames run back to back\n"
         "  --frame-stats FILE write frame times (median, p99, max in ms), allocations\n"
         "                     per frame and peak memory as JSON at exit\n"
         "  --help             show this text\n"
         "  --version          show the version\n";
}

}  // namespace nf
