// The leaderboard as a player meets it, against a real server: the name entry
// typed and sent, the board in order with the own row marked, the
// no-connection view, a best score beaten offline that reaches the server
// once it is back, and frames that keep running while the server hangs.
#include "leaderboard/leaderboard_panel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "leaderboard/leaderboard_account.hpp"
#include "leaderboard_server.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/ui_text.hpp"
#include "protocol/error_code.hpp"
#include "scenes/leaderboard_view.hpp"
#include "scenes/screen_kit.hpp"
#include "services/service_registry.hpp"
#include "services/services_fixture.hpp"

namespace nf {
namespace {

using Clock = std::chrono::steady_clock;
using View = LeaderboardPanel::View;

// Plays the leaderboard through frames of a real scene while the server answers in wall time. A
// test starts a server, prepares the store, then calls Boot, which builds the services and the
// panel; Type, Key and Click feed the input, and StepUntil runs frames until the awaited state
// shows. Call goes to the server directly, past the panel and the account, to set up other players
// and to check what really arrived. The store and the database file outlast Restart and a stopped
// server, which the offline cases depend on.
class Leaderboard : public testing::ServicesFixture {
 protected:
  testing::LeaderboardServer server;
  LeaderboardPanel* panel = nullptr;
  int builds = 0;
  std::string typed;  // what the typed-text view of the input points at

  void SetUp() override {
    ServicesFixture::SetUp();
    LeaderboardAccount::ResetStatics();
  }
  void TearDown() override {
    // The base class takes its world down first, so the account's statics are reset and the server
    // stopped only after the scene has gone.
    ServicesFixture::TearDown();
    LeaderboardAccount::ResetStatics();
    server.Stop();
  }

  // The database file is the same on every call, so a server started again within a test still
  // knows its players. Passing the earlier port also brings it back at the same address.
  void StartServer(int port = 0) {
    server.Start(folder + "/leaderboard.db", port);
    LeaderboardAccount::endpoint.url = server.Url();
  }

  // The game as far as the leaderboard goes: the services, a UI root and
  // the panel with its account.
  void Boot() {
    // The builder runs again whenever the scene is reloaded, so `panel` then points at the new
    // panel and `builds` counts how often that happened.
    LoadScene([this](Scene& scene) {
      ++builds;
      scene.CreateObject("ServiceRegistry").AddComponent<ServiceRegistry>();
      SceneObject& canvas = scene.CreateObject("Canvas");
      kit::Fill(canvas);
      panel = &BuildLeaderboardPanel(scene, canvas);
    });
    Step();
  }

  // The app closing and starting again on the same store.
  void Restart() {
    world.reset();
    ServiceRegistry::ResetStatics();
    // Only the pointer is cleared, not the account's other statics: `endpoint` has to keep the
    // address the test has set.
    LeaderboardAccount::Instance = nullptr;
    world = std::make_unique<World>(7);
    world->SetPrefs(prefs.get());
    Boot();
  }

  LeaderboardAccount& Account() { return *LeaderboardAccount::Instance; }
  ScoreKeeper& Score() { return ServiceRegistry::Instance->Score(); }

  // Steps frames until `done`, for at most `seconds` of wall time and
  // `maxFrames` frames; returns how many frames ran, or -1 when `done` never came.
  int StepUntil(const std::function<bool()>& done, double seconds = 10, int maxFrames = 1 << 30) {
    // `done` is asked before a frame is run, so a state already reached returns 0 without a step.
    // The short sleep between frames lets the server and the worker get on, because frames by
    // themselves take almost no wall time.
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (int frames = 0;; ++frames) {
      if (done()) return frames;
      if (Clock::now() > deadline || frames >= maxFrames) return -1;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool ReachesView(View view) {
    return StepUntil([&] { return panel->CurrentView() == view; }) >= 0;
  }

  // The text is there for one frame and then cleared, or the next Step would type it again. It is
  // kept in `typed` because the input only points at it.
  void Type(const std::string& text) {
    typed = text;
    input.typedText = typed;
    Step();
    input.typedText = {};
  }
  // The key is named by a pointer to a member of InputSample, for example &InputSample::enter, and
  // is held for exactly one frame.
  void Key(bool InputSample::*key) {
    input.*key = true;
    Step();
    input.*key = false;
  }
  // Press and release get a frame each, so the UI sees both ends of the click. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void Click(std::string_view name) {
    SceneObject* object = world->Ui().FindByName(name);
    ASSERT_NE(object, nullptr) << name << " is not on the screen";
    const Vec2 at = object->GetComponent<UIRect>()->ScreenPosition();
    PressAt(at.x, at.y);
    Step();
    Release();
    Step();
  }

  // A player made straight through the protocol, as another phone would.
  LeaderboardResult Call(LeaderboardCall call, const std::string& name, const std::string& token = {},
                         std::int64_t score = 0) {
    LeaderboardRequest request;
    request.call = call;
    request.name = name;
    request.token = token;
    request.score = score;
    request.limit = 20;
    return PerformLeaderboardCall(LeaderboardAccount::endpoint, request, -1);
  }
  // A best of 0 registers the player without sending a score, which leaves them without a rank.
  // The token returned is what SaveAccount needs to make that player the game's own.
  std::string AddPlayer(const std::string& name, std::int64_t best) {
    const LeaderboardResult reg = Call(LeaderboardCall::Register, name);
    EXPECT_EQ(reg.status, 201) << name;
    if (best > 0) {
      EXPECT_EQ(Call(LeaderboardCall::Submit, name, reg.token, best).status, 200);
    }
    return reg.token;
  }
  // Writes only to the store, so call it before Boot or Restart, when the account starts up from
  // what is saved.
  void SaveAccount(const std::string& name, const std::string& token) {
    prefs->SetString(LeaderboardAccount::kNameKey, name);
    prefs->SetString(LeaderboardAccount::kTokenKey, token);
  }
  // Returns -1 when the server has no rank for the name, which cannot be confused with a real
  // best.
  std::int64_t ServerBest(const std::string& name) {
    const LeaderboardResult board = Call(LeaderboardCall::Board, name);
    return board.hasOwnRank ? board.own.best : -1;
  }

  // Looks through the labels of the whole scene without asking whether they are active, so the
  // check that the token is never shown covers hidden labels too.
  bool AnyLabelContains(const std::string& needle) {
    std::vector<UIText*> labels;
    for (const auto& object : world->ActiveScene().Objects()) {
      if (UIText* text = object->GetComponent<UIText>()) labels.push_back(text);
    }
    for (const UIText* label : labels) {
      if (label->text.find(needle) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(Leaderboard, ANewPlayerTypesANameAndSeesTheirBestOnTheBoard) {
  StartServer();
  prefs->SetInt(ScoreKeeper::kBestScoreKey, 42);  // played before ever registering
  Boot();
  panel->Show();
  EXPECT_EQ(panel->CurrentView(), View::Checking);
  ASSERT_TRUE(ReachesView(View::NameEntry));
  EXPECT_TRUE(panel->nameEntryView->ActiveInHierarchy());
  EXPECT_FALSE(panel->boardView->ActiveInHierarchy());

  Type("  Annx\xc3\xa9");  // the bytes of a non-ASCII letter are dropped
  // The backspace takes the x, which shows that the bytes after it were dropped: had they been
  // kept, one of them would have gone instead.
  Key(&InputSample::backspace);
  EXPECT_EQ(panel->TypedName(), "  Ann");
  EXPECT_EQ(panel->nameField->text.substr(0, 5), "  Ann") << "the field shows what was typed, then the caret";
  Click("LeaderboardSubmitButton");
  ASSERT_TRUE(ReachesView(View::Board));

  EXPECT_EQ(prefs->GetString(LeaderboardAccount::kNameKey), "Ann") << "saved as the server stores it";
  const std::string token = prefs->GetString(LeaderboardAccount::kTokenKey);
  EXPECT_EQ(token.size(), 64u);
  // The first 8 of the 64 characters are enough to search for, so a token cut short on the screen
  // would be found as well.
  EXPECT_FALSE(AnyLabelContains(token.substr(0, 8))) << "the token is never shown";
  ASSERT_EQ(panel->Entries().size(), 1u);
  EXPECT_EQ(panel->Entries()[0].Name, "Ann");
  EXPECT_EQ(panel->Entries()[0].BestScore, 42) << "registering sends the best made before it";
  // The index into the entries, counted from 0, not the rank.
  EXPECT_EQ(panel->OwnEntry(), 0);
  EXPECT_EQ(panel->rows[0].name->text, "Ann");
  EXPECT_EQ(panel->rows[0].score->text, "42");
  EXPECT_EQ(ServerBest("Ann"), 42);
  EXPECT_EQ(Account().PendingBest(), -1);

  Click("LeaderboardCloseButton");
  EXPECT_FALSE(panel->Object().ActiveSelf());
}

TEST_F(Leaderboard, ATakenOrBlankNameIsRefusedAndNothingIsSaved) {
  StartServer();
  AddPlayer("ann", 0);
  Boot();
  panel->Show();
  ASSERT_TRUE(ReachesView(View::NameEntry));

  Type("   ");
  Key(&InputSample::enter);
  EXPECT_EQ(panel->CurrentView(), View::NameEntry) << "a blank name is not sent";
  // One backspace for each of the three spaces, so the next name starts from an empty field.
  for (int i = 0; i < 3; ++i) Key(&InputSample::backspace);
  EXPECT_EQ(panel->TypedName(), "");

  Type("ANN");
  // Frozen before the send, so no answer can arrive during the next three frames and the
  // Registering view is sure to be there to look at.
  server.Freeze();
  Key(&InputSample::enter);
  Step(3);
  EXPECT_EQ(panel->CurrentView(), View::Registering);
  EXPECT_FALSE(panel->submitButton->interactable) << "no second send while one is out";
  server.Thaw();
  ASSERT_TRUE(ReachesView(View::NameEntry));
  EXPECT_EQ(panel->nameMessage->text, lb::InfoOf(lb::ErrorCode::kNameTaken).message);
  EXPECT_EQ(panel->TypedName(), "ANN") << "the player can edit what they typed";
  EXPECT_FALSE(prefs->HasKey(LeaderboardAccount::kNameKey));
  EXPECT_FALSE(prefs->HasKey(LeaderboardAccount::kTokenKey));
  EXPECT_FALSE(Account().HasName());
}

// `ownEntry` is the index of the own row, counted from 0, while `ownRank` is the text that row
// shows.
struct BoardCase {
  const char* what;
  const char* name;
  std::int64_t ownBest;
  std::size_t entries;
  int ownEntry;
  const char* ownRank;
};

TEST_F(Leaderboard, TheBoardIsHighestFirstWithTheOwnRowMarked) {
  StartServer();
  // Twelve others, with a tie, sent in no particular order.
  const std::int64_t bests[] = {300, 120, 900, 450, 120, 75, 610, 30, 205, 880, 15, 1000};
  for (std::size_t i = 0; i < std::size(bests); ++i) AddPlayer("p" + std::to_string(i), bests[i]);
  // The cases share one server and earlier players stay on it, so the order matters: Low's rank of
  // 12 holds because Top has not joined yet.
  const BoardCase cases[] = {
      {"below the top rows: listed last, with its server rank", "Low", 20, 11, 10, "12"},
      {"no score yet: listed last, with no rank", "New", 0, 11, 10, "-"},
      {"at the top", "Top", 5000, 10, 0, "1"},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.name;
    SaveAccount(name, AddPlayer(name, c.ownBest));
    Restart();
    panel->Show();
    ASSERT_TRUE(ReachesView(View::Board));

    const auto& entries = panel->Entries();
    ASSERT_EQ(entries.size(), c.entries);
    for (std::size_t i = 1; i < entries.size(); ++i) {
      // Not strictly greater, because two players tie at 120.
      EXPECT_GE(entries[i - 1].BestScore, entries[i].BestScore) << "row " << i;
    }
    // Fatal when wrong, because the index is used on the entries and the rows right below.
    ASSERT_EQ(panel->OwnEntry(), c.ownEntry);
    EXPECT_EQ(entries[c.ownEntry].Name, name);
    const LeaderboardRowView& own = panel->rows[c.ownEntry];
    EXPECT_TRUE(own.object->ActiveInHierarchy());
    EXPECT_EQ(own.rank->text, c.ownRank);
    // Row 0 serves for comparison unless it is the own row, as it is for Top; then row 1 does.
    const LeaderboardRowView& other = panel->rows[c.ownEntry == 0 ? 1 : 0];
    EXPECT_NE(own.background->color.a, other.background->color.a) << "the own row stands out";
    for (std::size_t i = entries.size(); i < panel->rows.size(); ++i) {
      EXPECT_FALSE(panel->rows[i].object->ActiveInHierarchy()) << "unused row " << i;
    }
  }
}

TEST_F(Leaderboard, SortsABoardThatArrivesOutOfOrderAndFindsTheOwnRowIgnoringCase) {
  // The scripted list arrives as 10, 90, 50 and must be shown as 90, 50, 10. The saved name is
  // "Me" and the server's is "me", so the own row is found only if case is ignored; otherwise it
  // would be added as a fourth entry.
  testing::ScriptedPeer peer({
      {"GET /v1/health", R"({"status":"ok","store":"sqlite"})"},
      {"GET /v1/top", R"({"entries":[{"rank":3,"name":"cy","best":10},{"rank":1,"name":"al","best":90},)"
                      R"({"rank":2,"name":"me","best":50}]})"},
      {"GET /v1/rank", R"({"name":"me","rank":2,"best":50})"},
  });
  LeaderboardAccount::endpoint.url = peer.Url();
  SaveAccount("Me", std::string(64, 'b'));
  Boot();
  panel->Show();
  ASSERT_TRUE(ReachesView(View::Board));
  const auto& entries = panel->Entries();
  ASSERT_EQ(entries.size(), 3u) << "the own row is not listed twice";
  EXPECT_EQ(entries[0].Name, "al");
  EXPECT_EQ(entries[1].Name, "me");
  EXPECT_EQ(entries[2].Name, "cy");
  EXPECT_EQ(panel->OwnEntry(), 1);
  EXPECT_EQ(panel->rows[0].rank->text, "1");
  EXPECT_EQ(panel->rows[2].score->text, "10");
}

TEST_F(Leaderboard, ShowsNoConnectionWhileTheServerIsDownAndRecoversOnRetry) {
  StartServer();
  // Noted while the server is still running, so that it can come back at the address the account
  // already holds.
  const int port = server.Port();
  server.Stop();
  Boot();
  panel->Show();
  ASSERT_TRUE(ReachesView(View::NoConnection));
  EXPECT_TRUE(panel->noConnectionView->ActiveInHierarchy());
  EXPECT_FALSE(panel->nameEntryView->ActiveInHierarchy());
  EXPECT_TRUE(AnyLabelContains(LeaderboardPanel::kNoConnectionText));

  StartServer(port);
  Click("LeaderboardRetryButton");
  ASSERT_TRUE(ReachesView(View::NameEntry));
}

enum class Reconnect { ShowPanel, RestartApp, WaitForRetry };

TEST_F(Leaderboard, ABestBeatenWhileOfflineIsKeptAndArrivesWhenTheServerIsBack) {
  const struct {
    const char* what;
    Reconnect how;
  } cases[] = {
      {"the panel is opened", Reconnect::ShowPanel},
      {"the game starts again", Reconnect::RestartApp},
      {"the retry pause ends", Reconnect::WaitForRetry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartServer();
    const int port = server.Port();
    // The value of the enum makes the names Off0, Off1 and Off2. Every turn needs its own, because
    // players of earlier turns are still in the database and a second registration would be
    // refused.
    const std::string name = "Off" + std::to_string(static_cast<int>(c.how));
    SaveAccount(name, AddPlayer(name, 5));
    prefs->SetInt(ScoreKeeper::kBestScoreKey, 5);
    Restart();
    // Any send from the start-up has to be over before the server stops, or it could fail halfway
    // and blur what is owed afterwards.
    ASSERT_GE(StepUntil([&] { return !Account().SubmitInFlight(); }), 0);
    server.Stop();

    Score().Reset();
    // 30 beats the stored best of 5, so it becomes owed; the 10 added later lifts the same run to
    // 40, which replaces the 30.
    Score().Add(30);
    Step();
    EXPECT_EQ(prefs->GetInt64(LeaderboardAccount::kPendingKey), 30) << "owed in the store at once";
    // Once the pause after the start-up send is over, it goes out, and fails.
    ASSERT_GE(StepUntil([&] { return Account().SubmitInFlight(); }), 0);
    ASSERT_GE(StepUntil([&] { return !Account().SubmitInFlight(); }), 0);
    EXPECT_EQ(Account().PendingBest(), 30) << "a send that found no server keeps it owed";
    Score().Add(10);
    Step();
    EXPECT_EQ(prefs->GetInt64(LeaderboardAccount::kPendingKey), 40) << "only the highest owed best is kept";

    StartServer(port);
    switch (c.how) {
      case Reconnect::ShowPanel: panel->Show(); break;
      case Reconnect::RestartApp: Restart(); break;
      case Reconnect::WaitForRetry:
        EXPECT_EQ(Account().PendingBest(), 40);
        // The pause is counted in frames at 60 a second, with one more to step past its end; no
        // wall time has to be waited out.
        Step(static_cast<int>(LeaderboardAccount::kRetrySeconds * 60) + 1);
        break;
    }
    // Well inside the retry pause: only the reconnect itself can have sent it.
    const int maxFrames = static_cast<int>(LeaderboardAccount::kRetrySeconds * 60 / 3);
    ASSERT_GE(StepUntil([&] { return Account().PendingBest() < 0; }, 10, maxFrames), 0);
    // Once the best has arrived the key is removed altogether, so a later start finds nothing
    // owed.
    EXPECT_FALSE(prefs->HasKey(LeaderboardAccount::kPendingKey));
    EXPECT_EQ(ServerBest(name), 40);
    // The next turn starts a server of its own, so this one must be stopped first.
    server.Stop();
  }
}

TEST_F(Leaderboard, ATokenTheServerNoLongerKnowsSendsThePlayerBackToTheNameEntry) {
  StartServer();
  // This name and token were never registered with the server, which therefore refuses them just
  // as it would an account it had lost.
  SaveAccount("Ghost", std::string(64, 'a'));
  // A best in the store gives the account something to send at start-up, and that send is what
  // brings out the refusal before the panel is opened.
  prefs->SetInt(ScoreKeeper::kBestScoreKey, 12);
  Boot();
  ASSERT_GE(StepUntil([&] { return !Account().HasName(); }), 0) << "the start-up send is refused";
  EXPECT_FALSE(prefs->HasKey(LeaderboardAccount::kTokenKey));
  panel->Show();
  ASSERT_TRUE(ReachesView(View::NameEntry));
  // The name is still free on the server, so the same one can be registered now.
  Type("Ghost");
  Key(&InputSample::enter);
  ASSERT_TRUE(ReachesView(View::Board));
  EXPECT_EQ(ServerBest("Ghost"), 12) << "the best still owed went up under the new registration";
}

TEST_F(Leaderboard, OneAccountServesTheRunAcrossSceneReloads) {
  StartServer();
  Boot();
  LeaderboardAccount* first = LeaderboardAccount::Instance;
  ASSERT_NE(first, nullptr);
  world->LoadScene("Test");  // a restart reloads the main scene
  Step();
  // Checked first, because without a rebuilt scene the two checks below would hold without showing
  // anything.
  ASSERT_EQ(builds, 2) << "the scene was built anew";
  EXPECT_EQ(LeaderboardAccount::Instance, first);
  EXPECT_EQ(world->FindAll<LeaderboardAccount>().size(), 1u) << "the copy that came with the scene removed itself";
  panel->Show();
  ASSERT_TRUE(ReachesView(View::NameEntry)) << "the new panel hears the surviving account";
}

TEST_F(Leaderboard, FramesKeepRunningWhileTheServerHangs) {
  testing::SilentListener silent;
  LeaderboardAccount::endpoint.url = silent.Url();
  Boot();
  const auto before = Clock::now();
  panel->Show();
  // The full two-second read timeout would show here if Show() waited.
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(panel->CurrentView(), View::Checking);
  EXPECT_TRUE(panel->statusText->Object().ActiveInHierarchy());

  const std::uint64_t frameBefore = world->time.FrameCount();
  // Ends when the read timeout turns the wait into the no-connection view, well inside the ten
  // seconds StepUntil allows.
  const int frames = StepUntil([&] { return panel->CurrentView() == View::NoConnection; });
  ASSERT_GE(frames, 0) << "the read timeout ends the wait";
  // With a 1 ms sleep per frame, two seconds leave room for many hundreds of frames; 100 is a low
  // bar that a slow machine can still clear.
  EXPECT_GT(frames, 100) << "frames ran all the while the request was out";
  // The world counted exactly the frames that were stepped, so none was skipped or run twice
  // during the wait.
  EXPECT_EQ(world->time.FrameCount() - frameBefore, static_cast<std::uint64_t>(frames));
}

}  // namespace
}  // namespace nf
