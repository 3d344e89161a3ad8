// The line that says progress is not being saved: shown over the screen from
// the first frame a write fails, gone once writes are stored again, and
// nothing the game wrote meanwhile lost.
#include "services/save_notice.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/input.hpp"
#include "platform/preference_store.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"
#include "services/coin_wallet.hpp"
#include "services/service_registry.hpp"
#include "full_disk.hpp"

namespace nf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool NoticeShown(World& world) { return world.Ui().FindByName("SaveNotice") != nullptr; }

// In a child process, so the file-size limit that plays the full disk stays
// there. Each code above 0 names the step that went wrong.
int PlayOnAFullDisk(const std::string& folder) {
  auto prefs = PreferenceStore::Open(folder + "/prefs.db", nullptr);
  if (!prefs) return 10;
  ServiceRegistry::ResetStatics();
  World world(7);
  world.SetPrefs(prefs.get());
  world.RegisterScene("Main", 0, [](Scene& s) { s.CreateObject("Services").AddComponent<ServiceRegistry>(); });
  world.LoadSceneNow("Main");
  InputSample input;
  world.RunFrame(input, kFrame);
  if (NoticeShown(world)) return 11;
  faults::FullDisk disk(64 * 1024);
  CoinWallet& coins = ServiceRegistry::Instance->Coins();
  for (int frame = 0; frame < 2000 && !prefs->SavingFails(); ++frame) {
    prefs->SetString("PAD", std::string(900 + frame % 7, 'x'));
    coins.Add(1);
    world.RunFrame(input, kFrame);
  }
  if (!prefs->SavingFails()) return 12;
  world.RunFrame(input, kFrame);
  if (!NoticeShown(world)) return 13;
  const int shown = coins.Balance();
  disk.Lift();
  // The frame stores what was pending at its end; the next one shows it.
  world.RunFrame(input, kFrame);
  if (prefs->SavingFails() || prefs->PendingWrites() != 0) return 14;
  world.RunFrame(input, kFrame);
  if (NoticeShown(world)) return 16;
  if (prefs->GetInt(CoinWallet::kBalanceKey) != shown) return 15;
  return 0;
}

TEST(SaveNotice, ShowsWhileWritesFailAndGoesWhenTheyAreStoredAgain) {
  std::string pattern = ::testing::TempDir() + "/save-notice-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  EXPECT_EQ(faults::ExitCodeInAChild([&] { return PlayOnAFullDisk(pattern); }), 0)
      << "the step that failed, see PlayOnAFullDisk";
  // What the child showed is what it stored.
  auto prefs = PreferenceStore::Open(pattern + "/prefs.db", nullptr);
  ASSERT_NE(prefs, nullptr);
  EXPECT_GT(prefs->GetInt(CoinWallet::kBalanceKey), 0);
  prefs.reset();
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
}

}  // namespace
}  // namespace nf
