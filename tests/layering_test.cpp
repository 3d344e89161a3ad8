// The folders' one-way dependencies, read from the sources' own include lines:
// app -> scenes -> the game's folders -> services -> platform, and only app
// picks a backend. A file moved into the wrong folder, or an include that
// reaches up, fails here before it tangles the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nf {
namespace {

namespace fs = std::filesystem;

// The trailing slash keeps a prefix to whole folder names: "ui/" matches "ui/ui_manager.hpp" but
// would not match "ui_kit.hpp". The paths are compared as they are written between the quotes,
// which is relative to src/.
constexpr std::string_view kGameFolders[] = {"flow/", "field/", "progression/", "ui/", "ads/", "leaderboard/"};
// Only these two subfolders of platform/ are closed to the layers above; "platform/scene.hpp"
// matches neither prefix and so passes.
constexpr std::string_view kBackends[] = {"platform/sdl/", "platform/headless/"};

struct Rule {
  std::string_view folder;  // under src/
  std::vector<std::string_view> never;
};

// Copies the first list, then appends the shared lists in order: {"scenes/", "app/"} with
// {kBackends} gives four prefixes. The views point at literals and static arrays, so the result
// may outlive the call.
std::vector<std::string_view> Joined(std::initializer_list<std::string_view> first,
                                     std::initializer_list<std::span<const std::string_view>> rest = {}) {
  std::vector<std::string_view> out(first);
  for (std::span<const std::string_view> part : rest) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The platform row leaves kBackends out because the backends live inside platform/. The game's
// folders may include one another and protocol/, which platform and services may not. A new folder
// under src/ is checked only once it has a row here.
std::vector<Rule> Rules() {
  return {
      {"platform", Joined({"services/", "scenes/", "app/", "protocol/"}, {kGameFolders})},
      {"services", Joined({"scenes/", "app/", "protocol/"}, {kGameFolders, kBackends})},
      {"flow", Joined({"scenes/", "app/"}, {kBackends})},
      {"field", Joined({"scenes/", "app/"}, {kBackends})},
      {"progression", Joined({"scenes/", "app/"}, {kBackends})},
      {"ui", Joined({"scenes/", "app/"}, {kBackends})},
      {"ads", Joined({"scenes/", "app/"}, {kBackends})},
      {"leaderboard", Joined({"scenes/", "app/"}, {kBackends})},
      {"scenes", Joined({"app/"}, {kBackends})},
  };
}

// The quoted path of an include line, or empty.
std::string_view IncludedPath(std::string_view line) {
  // The match starts at the first column, so an indented include or one in angle brackets gives an
  // empty path.
  constexpr std::string_view kOpen = "#include \"";
  if (!line.starts_with(kOpen)) return {};
  line.remove_prefix(kOpen.size());
  // The returned view points into the caller's line and is good only until that line changes.
  return line.substr(0, line.find('"'));
}

// An empty path starts with none of the prefixes, so lines that are not includes fall through to
// false.
bool StartsWithAny(std::string_view path, const std::vector<std::string_view>& prefixes) {
  for (std::string_view prefix : prefixes) {
    if (path.starts_with(prefix)) return true;
  }
  return false;
}

struct Scan {
  int files = 0;
  std::vector<std::string> breaches;  // "file -> include"
};

Scan ScanFolder(const Rule& rule) {
  Scan scan;
  const fs::path root = fs::path(NUMFALL_SOURCE_DIR) / "src";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / rule.folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
    ++scan.files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      // `included` looks into `line`, which the next getline overwrites; a breach is therefore
      // copied into its own string.
      const std::string_view included = IncludedPath(line);
      if (StartsWithAny(included, rule.never)) {
        scan.breaches.push_back(fs::relative(entry.path(), root).string() + " -> " + std::string(included));
      }
    }
  }
  return scan;
}

TEST(Layering, EveryFolderIncludesOnlyTheFoldersBelowIt) {
  for (const Rule& rule : Rules()) {
    const Scan scan = ScanFolder(rule);
    // A folder without sources would have no breaches and pass, so the number of files read is
    // checked too. Breaches are reported without stopping, which lists them together in one run.
    EXPECT_GT(scan.files, 0) << "no sources read under src/" << rule.folder;
    for (const std::string& breach : scan.breaches) ADD_FAILURE() << "src/" << rule.folder << " reaches up: " << breach;
  }
}

}  // namespace
}  // namespace nf
