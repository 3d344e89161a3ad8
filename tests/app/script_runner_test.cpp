// The script grammar as ScriptRunner::Load reads it: strict words and
// numbers, bounded files and lines, and messages that stay one short line.
#include "app/script_runner.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/file_writer.hpp"

namespace nf {
namespace {

namespace fs = std::filesystem;

// Each test writes a script into a temporary folder of its own, loads it and judges the error
// text; no script is played. SetUp makes the folder before a file can be written, and TearDown
// removes it with its contents. LoadError folds the outcome into one string, so an empty one
// stands for a script that loaded. The folder's path is part of the messages, so the tests either
// expect it at the front or cut it off before measuring.
class ScriptLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/script-load-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer, and dir
    // can be taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // The error_code overload reports a failed removal without throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    return nf::testing::WriteBytes(dir + "/" + name, text);
  }
  // The load error of a file, empty when it loads.
  std::string LoadError(const std::string& path) {
    ScriptRunner runner;
    std::string error;
    return ScriptRunner::Load(path, runner, &error) ? std::string() : error;
  }
  std::string dir;
};

bool OneShortPrintableLine(const std::string& text) {
  // Bytes from 0x80 up fail either way: negative where char is signed, above 0x7e where it is not.
  // A newline fails too, which is what keeps the text to one line.
  return text.size() < 200 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Every step takes exactly its words, and its numbers are finite and in range
// (a NaN drag would leave the ship where nothing can ever hit it).
TEST_F(ScriptLoad, AStepWithAWordTooManyOrANumberOutOfRangeIsRefused) {
  for (const char* line : {"wait 2 3", "wait -1", "wait 216001", "wait 2.5", "wait 0x10", "tap-at 540 1500 extra",
                           "tap-at nan inf", "tap-at 540 inf", "tap-at 1e400 5", "tap-at -1 100", "tap-at 1081 100",
                           "tap-at 100 1921", "tap-at 100", "drag 0 0 nan 10 5", "drag 0 0 10 10 0",
                           "drag 0 0 10 10 99999999999", "drag 0 0 10 10 5 5", "wait-for PlayButton 5 6",
                           "wait-for PlayButton -5", "wait-for", "tap Play Button", "tap", "key enter now", "key",
                           "focus lost now", "screenshot a.png b.png", "screenshot", "type", "jump 3"}) {
    SCOPED_TRACE(line);
    // The bad line comes second, after a good one, so the ":2:" expected below shows that lines
    // count from 1 and that the first was accepted.
    const std::string error = LoadError(Write("bad.txt", std::string("wait 1\n") + line + "\n"));
    EXPECT_EQ(error.rfind(dir + "/bad.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(std::string("\"") + line + "\""), std::string::npos) << "the line is quoted: " << error;
  }
}

TEST_F(ScriptLoad, EveryStepInItsRangeLoads) {
  // The limits themselves load: 1080, 1920, 216000 and a drag of 1, where 1081, 1921, 216001 and 0
  // are refused above.
  const std::string script = Write("good.txt",
                                   "tap-at 0 0\ntap-at 1080 1920\ntap-at 540.5 960\nwait 216000\nwait 0\n"
                                   "drag 0 0 1080 1920 1\nwait-for PlayButton\nwait-for PlayButton 0\n"
                                   "type two  words\nkey p\nkey escape\nfocus lost\nscreenshot shot.png\n");
  EXPECT_EQ(LoadError(script), "");
}

// Whatever file is given, the load ends with one short, printable line.
TEST_F(ScriptLoad, AFolderAHugeFileOrALongOrBinaryLineIsRefusedInOneShortLine) {
  fs::create_directories(dir + "/folder");
  struct Case {
    std::string path;
    std::string mentions;
  };
  // /dev/zero never ends, so the load must stop at its limit. The binary text is built with a
  // length because a plain C string would end at its zero byte.
  const Case cases[] = {
      {dir + "/folder", "is a folder"},
      {dir + "/missing.txt", "cannot read the script"},
      {"/dev/zero", "larger than 1 MiB"},
      {Write("huge.txt", std::string(2 << 20, '#')), "larger than 1 MiB"},
      {Write("long.txt", "wait 1\ntap " + std::string(10000, 'A') + "\n"), "long.txt:2: the line is longer than 4096"},
      {Write("binary.txt", std::string("wait 1\nwait \0\x01\x1b[2J\xff 3\n", 23)),
       "binary.txt:2: the line holds a control character: \"wait ???[2J? 3\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string error = LoadError(c.path);
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // Cutting dir's length keeps a long temporary path from counting against the 200. The min
    // matters for an error shorter than dir, where substr would throw.
    EXPECT_TRUE(OneShortPrintableLine(error.substr(std::min(error.size(), dir.size())))) << error;
  }
}

TEST_F(ScriptLoad, AMessageQuotesAtMostEightyCharactersOfTheLine) {
  // At 4006 characters the line is within the 4096 limit, so it is the extra word that refuses it.
  // The quote keeps "tap " and 76 x's, 80 in all, then the dots.
  const std::string error = LoadError(Write("s.txt", "tap " + std::string(4000, 'x') + " y\n"));
  EXPECT_NE(error.find("\"tap " + std::string(76, 'x') + "...\""), std::string::npos) << error;
  EXPECT_TRUE(OneShortPrintableLine(error.substr(dir.size()))) << error;
}

}  // namespace
}  // namespace nf
