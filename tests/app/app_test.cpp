// The numfall program end to end: what a user sees on the command line.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>
#include <string>

#include "app/file_writer.hpp"
#include "platform/file_io.hpp"
#include "platform/texture.hpp"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;  // stdout and stderr together
};

RunResult RunNumfall(const std::string& args, const std::string& env = "") {
  const char* bin = std::getenv("NUMFALL_BIN");
  RunResult result;
  if (!bin) return result;
  const std::string command = env + " '" + std::string(bin) + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) result.out += buffer.data();
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("NUMFALL_BIN")) GTEST_SKIP() << "NUMFALL_BIN is set by CTest";
    std::string pattern = ::testing::TempDir() + "/app-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};

TEST_F(AppTest, HeadlessRunWritesTheReportAndTheScreenshot) {
  const RunResult r = RunNumfall("--headless --frames 30 --report - --screenshot " + dir + "/shot.png --data-dir " + dir + "/data");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"frames\":30"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"scene\":"), std::string::npos) << r.out;
  EXPECT_GT(fs::file_size(dir + "/shot.png"), 100u);
  EXPECT_TRUE(fs::exists(dir + "/data/preferences.db"));
}

// A bot's or a test's run never changes the player's coins and best: without
// --data-dir it plays on a fresh folder of its own and leaves nothing behind.
TEST_F(AppTest, RunsNobodyPlaysKeepOutOfThePlayersSave) {
  for (const char* args : {"--headless --frames 600", "--headless --autoplay --frames 1500"}) {
    SCOPED_TRACE(args);
    for (const char* sub : {"/home", "/share", "/tmp"}) fs::create_directories(dir + sub);
    const std::string env = "HOME=" + dir + "/home XDG_DATA_HOME=" + dir + "/share TMPDIR=" + dir + "/tmp";
    const RunResult first = RunNumfall(std::string(args) + " --report -", env);
    const RunResult second = RunNumfall(std::string(args) + " --report -", env);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(first.out, second.out) << "the second run starts as fresh as the first";
    for (const char* sub : {"/home", "/share", "/tmp"}) {
      EXPECT_TRUE(fs::is_empty(dir + sub)) << sub << " was written";
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

// With no home folder the progress goes beside where the game was started,
// and the game says where, so that it can be found again.
TEST_F(AppTest, WithoutAHomeFolderTheGameSaysWhereProgressIsKept) {
  const std::string env = "cd '" + dir + "' && env -u HOME -u XDG_DATA_HOME SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";
  const RunResult r = RunNumfall("--frames 3", env);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("HOME is not set"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(fs::weakly_canonical(dir).string() + "/numfall-data"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir + "/numfall-data/preferences.db"));
}

// Two games on one data folder: the last writer would win and coins would be
// lost. The second is refused with one sentence while the first plays on.
TEST_F(AppTest, ASecondGameOnTheSameDataFolderIsRefused) {
  const char* bin = std::getenv("NUMFALL_BIN");
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const std::string data = dir + "/data";
    execl(bin, bin, "--headless", "--frames", "100000000", "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Until the first one holds the store.
  for (int i = 0; i < 200 && !fs::exists(dir + "/data/preferences.db-wal"); ++i) usleep(10000);
  const RunResult second = RunNumfall("--headless --frames 5 --data-dir " + dir + "/data");
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_NE(second.out.find("Another game is already using the data folder"), std::string::npos) << second.out;
  EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;
}

// Run as root, --screenshot /dev/full once replaced the device with a file.
TEST_F(AppTest, AScreenshotNeverReplacesWhatIsNotARegularFile) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const RunResult r = RunNumfall("--headless --frames 3 --data-dir " + dir + "/data --screenshot " + fifo);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("could not save the screenshot to " + fifo + ": it is not a regular file"), std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// The game's own counter sees the allocations; the warm-up second is left out.
TEST_F(AppTest, FrameStatsFileHoldsTheSteadyFramesFigures) {
  const std::string stats = dir + "/stats.json";
  const RunResult r = RunNumfall("--headless --autoplay --frames 160 --frame-stats " + stats + " --data-dir " + dir + "/data");
  ASSERT_EQ(r.status, 0) << r.out;
  std::FILE* f = std::fopen(stats.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::array<char, 1024> text{};
  const std::size_t read = std::fread(text.data(), 1, text.size() - 1, f);
  std::fclose(f);
  const std::string json(text.data(), read);
  for (const char* field : {"{\"frames\":100,", "\"frame_ms_median\":", "\"frame_ms_p99\":", "\"frame_ms_max\":",
                            "\"allocations_counted\":true,\"allocations_per_frame\":", "\"peak_rss_mb\":",
                            "\"startup_ms\":"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
  const RunResult bad = RunNumfall("--headless --frames 1 --frame-stats " + dir + "/missing/stats.json --data-dir " + dir + "/data");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("frame statistics"), std::string::npos) << bad.out;
}

TEST_F(AppTest, BadOptionsEndWithOneLineAndStatusTwo) {
  for (const char* args : {"--frames abc", "--frames -3", "--nope"}) {
    const RunResult r = RunNumfall(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

TEST_F(AppTest, NoDisplaySuggestsHeadlessAndWritesNothing) {
  const RunResult r = RunNumfall("--data-dir " + dir + "/data", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir + "/data")) << "nothing is written";
}

TEST_F(AppTest, AnUnwritableDataFolderIsNamed) {
  std::FILE* f = std::fopen((dir + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  const RunResult r = RunNumfall("--headless --frames 1 --data-dir " + dir + "/file/sub");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(dir + "/file/sub"), std::string::npos) << r.out;
}

TEST_F(AppTest, AMissingFontNamesItsPackage) {
  const RunResult r = RunNumfall("--headless --frames 1 --data-dir " + dir + "/data", "NUMFALL_FONT=/nonexistent/font.ttf");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("fonts-dejavu-core"), std::string::npos) << r.out;
}

// No sound device: the game's own one-line notice, and nothing from ALSA.
// AUDIODEV names a card that no machine has; the window is a virtual display.
TEST_F(AppTest, NoSoundDeviceGivesOnlyTheGamesOwnNotice) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xvfb-run";
  const RunResult r = RunNumfall("--frames 10 --data-dir " + dir + "/data",
                                 // The window's X11 and D-Bus libraries keep a few blocks to the end,
                                 // which a sanitizer build would report as lines of its own.
                                 "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=alsa AUDIODEV=hw:97 xvfb-run -a");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("ALSA lib"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("numfall: Sound is off"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

// `make play` without a display: a short summary for a person, not JSON. The
// game is reached through a link in the test's folder, so the shot and the
// report land there and no leaderboard server is started beside it.
// The start screen in a window, drawn the way NUMFALL_DRAW_PATH names.
nf::Texture2D StartScreenDrawnBy(const std::string& path, const std::string& dir) {
  const std::string shot = dir + "/" + path + ".png", stats = dir + "/" + path + ".json";
  const RunResult r = RunNumfall("--frames 90 --data-dir " + dir + "/" + path + " --screenshot " + shot +
                                     " --frame-stats " + stats,
                                 "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy NUMFALL_DRAW_PATH=" + path +
                                     " xvfb-run -a -s '-screen 0 1200x2000x24'");
  EXPECT_EQ(r.status, 0) << r.out;
  std::ifstream in(stats);
  const std::string figures((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(figures.find("\"draw_path\":\"" + path + "\""), std::string::npos) << figures;
  const std::optional<std::vector<std::uint8_t>> bytes = nf::ReadAllBytes(shot);
  nf::Texture2D image(1, 1);
  EXPECT_TRUE(bytes && image.LoadImage(*bytes)) << shot;
  return image;
}

// Where a GPU draws, the frame goes down as batched geometry; Mesa's GL
// stands in for one here. Filtering and the stars' moment differ a little,
// nothing a player would tell apart: no sprite, letter or colour differs.
TEST_F(AppTest, GeometryAndCanvasDrawTheSameStartScreen) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xvfb-run";
  const nf::Texture2D canvas = StartScreenDrawnBy("canvas", dir);
  const nf::Texture2D geometry = StartScreenDrawnBy("geometry", dir);
  ASSERT_EQ(canvas.Width(), geometry.Width());
  ASSERT_EQ(canvas.Height(), geometry.Height());
  const std::vector<std::uint8_t>& a = canvas.Pixels();
  const std::vector<std::uint8_t>& b = geometry.Pixels();
  std::size_t far = 0, total = 0;
  const std::size_t pixels = a.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[i * 4 + c] - b[i * 4 + c]));
    total += static_cast<std::size_t>(most);
    far += most > 32;
  }
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(pixels), 3.0) << "mean difference per pixel";
  EXPECT_LT(static_cast<double>(far) / static_cast<double>(pixels), 0.02) << far << " pixels far apart";
}

TEST_F(AppTest, PlayWithoutADisplayPrintsAShortSummary) {
  const fs::path script = fs::path(__FILE__).parent_path().parent_path().parent_path() / "scripts" / "play.sh";
  fs::create_symlink(std::getenv("NUMFALL_BIN"), dir + "/numfall");
  for (const char* sub : {"/home", "/share"}) fs::create_directories(dir + sub);
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + dir + "/home XDG_DATA_HOME=" + dir +
                              "/share '" + script.string() + "' '" + dir + "/numfall' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  ASSERT_EQ(pclose(pipe), 0) << out;
  EXPECT_EQ(out.find('{'), std::string::npos) << "no JSON: " << out;
  EXPECT_NE(out.find("Games played: 1. Score: "), std::string::npos) << out;
  EXPECT_NE(out.find(dir + "/numfall-screenshot.png"), std::string::npos) << out;
  EXPECT_GT(fs::file_size(dir + "/numfall-screenshot.png"), 100u);
}

}  // namespace

namespace {

// The built-in player plays real games, the same way every time for a seed.
TEST_F(AppTest, AutoplayPlaysWholeGamesAndRepeatsItselfForASeed) {
  // Long enough for the built-in player to lose a whole game, revive taken.
  const std::string args = "--headless --autoplay --seed 3 --frames 20000 --report - --data-dir ";
  const RunResult first = RunNumfall(args + dir + "/a");
  const RunResult second = RunNumfall(args + dir + "/b");
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out, second.out) << "same seed, same games";
  auto number = [&](const std::string& key) {
    const std::size_t at = first.out.find("\"" + key + "\":");
    return at == std::string::npos ? -1 : std::stoi(first.out.substr(at + key.size() + 3));
  };
  EXPECT_GE(number("games"), 2) << first.out;
  EXPECT_GT(number("best_score"), 0);
  EXPECT_GT(number("bullets_fired"), 0);
  EXPECT_GT(number("balls_destroyed"), 0);
}

}  // namespace

namespace {

class ScriptTest : public AppTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    return nf::testing::WriteBytes(dir + "/" + name, text);
  }
  // The run's output, from a script of `text`.
  RunResult RunScript(const std::string& text, const std::string& more = "") {
    return RunNumfall("--headless --script " + Write("bad.txt", text) + " --data-dir " + dir + "/d " + more);
  }
};

TEST_F(ScriptTest, TappingPlayStartsAGameAndAScreenshotStepSavesTheScreen) {
  const std::string script = Write("play.txt", "# start a game\nwait 5\ntap PlayButton\nwait 120\nscreenshot " + dir +
                                                   "/mid.png\nwait 3\n");
  const RunResult r = RunNumfall("--headless --script " + script + " --report - --data-dir " + dir + "/data");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"game_state\":\"Playing\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"frames\":131"), std::string::npos) << "the run ends with the script: " << r.out;
  EXPECT_GT(fs::file_size(dir + "/mid.png"), 100u);
}

// A player's whole first game: play, lose, revive through a video, lose again,
// restart. The report shows both losses in the first game and a second game.
TEST_F(ScriptTest, ARevivedGameLosesTwiceAndRestartStartsTheNext) {
  const std::string script = Write("revive.txt",
                                   "tap PlayButton\n"
                                   "wait-for ReviveButton 20000\n"
                                   "tap ReviveButton\n"
                                   "wait-for RewardedVideoAd 120\n"
                                   "wait 330\n"
                                   "wait-for RestartButton 20000\n"
                                   "tap RestartButton\n"
                                   "wait 30\n");
  const RunResult r =
      RunNumfall("--headless --ads always --script " + script + " --report - --data-dir " + dir + "/data");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"losses_per_game\":[2,0]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"game_state\":\"Playing\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"games\":2"), std::string::npos) << r.out;
}

// Leaving the window pauses the game: four seconds later the score is what
// it was a frame after the focus went, and the pause panel is up.
TEST_F(ScriptTest, AFocusLostStepPausesTheGameUntilThePlayerResumes) {
  auto scoreAfter = [&](const std::string& name, const std::string& end) {
    const std::string script = Write(name, "tap PlayButton\nwait 240\nfocus lost\n" + end);
    const RunResult r = RunNumfall("--headless --script " + script + " --report - --data-dir " + dir + "/data");
    EXPECT_EQ(r.status, 0) << r.out;
    const std::size_t at = r.out.find("\"score\":");
    return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 8));
  };
  const int atPause = scoreAfter("short.txt", "wait 1\n");
  ASSERT_GT(atPause, 0);
  EXPECT_EQ(scoreAfter("long.txt", "wait 240\nwait-for PauseUI 1\n"), atPause);
  // Ten seconds after resuming: a ship that is never steered scores in bursts.
  EXPECT_GT(scoreAfter("resumed.txt", "wait 240\ntap ResumeButton\nwait 600\n"), atPause);
}

// Escape on the start screen ends the run at once; in play it opens the pause
// panel and closes it again.
TEST_F(ScriptTest, EscapeLeavesFromTheStartScreenAndPausesInPlay) {
  const RunResult start = RunNumfall("--headless --script " + Write("leave.txt", "wait 5\nkey escape\nwait 100\n") +
                                     " --report - --data-dir " + dir + "/data");
  ASSERT_EQ(start.status, 0) << start.out;
  EXPECT_NE(start.out.find("\"frames\":6"), std::string::npos) << start.out;

  const std::string script = Write("play.txt",
                                   "tap PlayButton\nwait 10\nkey escape\nwait-for PauseUI 2\nkey escape\nwait 10\n");
  const RunResult play = RunNumfall("--headless --script " + script + " --report - --data-dir " + dir + "/data");
  ASSERT_EQ(play.status, 0) << play.out;
  EXPECT_NE(play.out.find("\"game_state\":\"Playing\""), std::string::npos) << play.out;
  // The panel opens in the frame of the key and is on screen from the next,
  // once it has started.
  EXPECT_NE(play.out.find("\"frames\":25"), std::string::npos) << "the run ends with the script: " << play.out;
}

TEST_F(ScriptTest, AnUnknownStepOrElementNamesTheLineAndEndsWithStatusTwo) {
  struct Case {
    std::string text;
    std::string mentions;
  };
  const Case cases[] = {
      {"wait 2\njump 3\n", "bad.txt:2: unknown step: \"jump 3\""},
      {"wait 1\n\ntap NoSuchButton\n", "bad.txt:3: no element named \"NoSuchButton\""},
      {"drag 1 2 3\n", "bad.txt:1: drag needs"},
      {"wait-for NeverThere 5\n", "bad.txt:1: \"NeverThere\" did not appear"},
      {"key q\n", "bad.txt:1: key needs"},
      {"focus gained\n", "bad.txt:1: focus needs"},
  };
  for (const Case& c : cases) {
    const RunResult r = RunScript(c.text);
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
  }
}

// A blank after a name, a Windows line end or a comment after the step is
// no part of the step: every tap finds its button.
TEST_F(ScriptTest, BlanksCommentsAndWindowsLineEndsAreNotPartOfAStep) {
  const RunResult r = RunScript(
      "tap SettingsButton \nwait 40\r\n"
      "tap CloseSettingsButton\r\nwait 40 # let it close\n"
      "tap SettingsButton# open again\nwait 40\n"
      "tap CloseSettingsButton\t\n  # a whole-line comment\r\n\r\nwait 40\n"
      "\t tap PlayButton  # start a game\r\nwait 120\n",
      "--report -");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"game_state\":\"Playing\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"frames\":290"), std::string::npos) << r.out;
}

// Three games lost with the revive offer skipped; the third loss brings an
// interstitial (every third game over, --ads always).
constexpr const char* kThirdLoss =
    "tap PlayButton\nwait-for SkipButton 20000\ntap SkipButton\n"
    "wait-for RestartButton 20000\ntap RestartButton\nwait 5\n"
    "wait-for SkipButton 20000\ntap SkipButton\n"
    "wait-for RestartButton 20000\ntap RestartButton\nwait 5\n"
    "wait-for SkipButton 20000\ntap SkipButton\n"
    "wait-for InterstitialAd 20000\n";

// On screen is what a player sees: not a scene as built before its start-up
// hides what it does not need, nor a button under an ad.
TEST_F(ScriptTest, WaitForSeesNeitherAFreshSceneBeforeItStartsNorAButtonUnderAnAd) {
  struct Case {
    std::string text;
    std::string mentions;
  };
  const Case cases[] = {
      {"wait-for RestartButton 0\n", "bad.txt:1: \"RestartButton\" did not appear"},
      {"tap UpgradeButton\nwait-for BackButton 600\ntap BackButton\nwait-for RestartButton 0\n",
       "bad.txt:4: \"RestartButton\" did not appear"},
      {std::string(kThirdLoss) + "wait-for PauseButton 0\n", "bad.txt:15: \"PauseButton\" did not appear"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RunResult r = RunScript(c.text, "--ads always");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << r.out;
  }
}

TEST_F(ScriptTest, WaitForFindsTheButtonOnceTheAdOverItIsClosed) {
  const RunResult r = RunScript(std::string(kThirdLoss) +
                                    "wait-for AdCloseButton 600\ntap AdCloseButton\n"
                                    "wait-for RestartButton 120\ntap RestartButton\nwait 30\n",
                                "--ads always --report -");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"games\":4"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"game_state\":\"Playing\""), std::string::npos) << r.out;
}

// Nothing is awaited from a server here, so the wait is frames alone: 1,800
// of them, not the 30 seconds they would take in the window.
TEST_F(ScriptTest, AWaitForThatFailsHeadlessRunsAtFullSpeed) {
  const std::string report = dir + "/report.json";
  const RunResult r = RunScript("wait-for NeverThere 1800\n", "--report " + report);
  EXPECT_EQ(r.status, 2) << r.out;
  std::ifstream in(report);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"frames\":1800,"), std::string::npos) << json;
}

// The report describes the run a bad script stopped, at load or on the way.
TEST_F(ScriptTest, AFailingScriptStillWritesTheReport) {
  for (const char* text : {"jump\n", "wait 3\ntap NoSuchButton\n"}) {
    SCOPED_TRACE(text);
    const std::string report = dir + "/report.json";
    fs::remove(report);
    const RunResult r = RunScript(text, "--report " + report);
    EXPECT_EQ(r.status, 2) << r.out;
    std::ifstream in(report);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find(text[0] == 'j' ? "\"frames\":0" : "\"frames\":3"), std::string::npos) << json;
  }
}

}  // namespace
