// The score keeper: the best score only rises, is stored in the frame it is
// beaten, and the leaderboard hook hears of each stored best once.
#include "services/score_keeper.hpp"

#include <vector>

#include "platform/scene.hpp"
#include "services/service_registry.hpp"
#include "services_fixture.hpp"

namespace nf {
namespace {

class Score : public testing::ServicesFixture {
 protected:
  // The values the hook was called with, in order, so a repeated or skipped report shows up as
  // well as a wrong one.
  std::vector<int> reported;
  // The hook writes into the fixture, so a test calls this before the scores whose reports it
  // wants to see.
  void Listen(ScoreKeeper& keeper) {
    keeper.onNewBest = [this](int best) { reported.push_back(best); };
  }
};

TEST_F(Score, BestOnlyRisesWhenTheScoreExceedsItAndIsStoredAtOnce) {
  // Stored before the keeper is made, so that it has a best to beat from the start.
  prefs->SetInt(ScoreKeeper::kBestScoreKey, 10);
  ScoreKeeper keeper(*prefs);
  Listen(keeper);
  keeper.Reset();
  EXPECT_EQ(keeper.Score(), 0);
  EXPECT_EQ(keeper.BestScore(), 10);

  keeper.Add(4);
  keeper.Add(6);
  EXPECT_EQ(keeper.Score(), 10);
  EXPECT_EQ(keeper.BestScore(), 10) << "equalling the best is not beating it";
  EXPECT_TRUE(reported.empty());

  // 10 + 1 is the first total above the stored 10. BestScore shows it straight away, while the
  // store is checked after Flush.
  keeper.Add(1);
  EXPECT_EQ(keeper.BestScore(), 11);
  keeper.Flush();
  EXPECT_EQ(prefs->GetInt(ScoreKeeper::kBestScoreKey), 11);
  keeper.Add(3);
  keeper.Flush();
  // Nothing has changed since the Flush before, so this one must not report 14 a second time.
  keeper.Flush();
  EXPECT_EQ(reported, (std::vector<int>{11, 14})) << "once per stored best, with the stored value";

  keeper.Reset();
  EXPECT_EQ(keeper.Score(), 0);
  EXPECT_EQ(keeper.BestScore(), 14);
  // A new game that ends at 5 stays under 14, so Flush has nothing to store or report.
  keeper.Add(5);
  keeper.Flush();
  EXPECT_EQ(keeper.BestScore(), 14);
  EXPECT_EQ(prefs->GetInt(ScoreKeeper::kBestScoreKey), 14) << "a lower game never lowers the stored best";
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(Score, HookSeesTheBestAlreadyStored) {
  ScoreKeeper keeper(*prefs);
  // Doubles as the sign that the hook has not run, since no score stored here is negative.
  int storedWhenCalled = -1;
  keeper.onNewBest = [&](int) { storedWhenCalled = prefs->GetInt(ScoreKeeper::kBestScoreKey); };
  keeper.Add(0);
  keeper.Flush();
  EXPECT_EQ(storedWhenCalled, -1) << "a score of 0 beats no empty store";
  keeper.Add(3);
  keeper.Flush();
  EXPECT_EQ(storedWhenCalled, 3);
}

TEST_F(Score, ABestBeatenInAFrameIsStoredOnceByTheEndOfThatFrame) {
  LoadScene([](Scene& s) { s.CreateObject("Services").AddComponent<ServiceRegistry>(); });
  ScoreKeeper& keeper = ServiceRegistry::Instance->Score();
  Listen(keeper);
  Step();
  // The best rises 40 times here, yet the expected report is a single 40: storing waits for the
  // frame, and the test calls no Flush itself.
  for (int i = 0; i < 40; ++i) keeper.Add(1);  // a bomb's worth of hits in one frame
  Step();
  EXPECT_EQ(prefs->GetInt(ScoreKeeper::kBestScoreKey), 40);
  EXPECT_EQ(reported, (std::vector<int>{40}));
  keeper.Add(2);
  // No Step follows the last Add, so taking the world down has to store 40 + 2 = 42. The store
  // belongs to the fixture and can still be read afterwards.
  world.reset();  // the app closing in the same frame still keeps it
  EXPECT_EQ(prefs->GetInt(ScoreKeeper::kBestScoreKey), 42);
}

TEST_F(Score, BestScoreSurvivesAReopenedStore) {
  {
    ScoreKeeper keeper(*prefs);
    EXPECT_EQ(keeper.BestScore(), 0);
    // No Flush is called: the 250 must have reached the store by the time the keeper's block ends.
    keeper.Add(250);
  }
  ReopenPrefs();
  ScoreKeeper keeper(*prefs);
  // Clears the running score and leaves the best, as the two checks below tell apart.
  keeper.Reset();
  EXPECT_EQ(keeper.BestScore(), 250);
  EXPECT_EQ(keeper.Score(), 0);
}

}  // namespace
}  // namespace nf
