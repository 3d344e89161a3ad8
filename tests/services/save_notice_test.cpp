// The line that says progress is not being saved: shown over the screen from
// the first frame a write fails, gone once writes are stored again, and
// nothing the game wrote meanwhile lost.
#include "services/save_notice.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace nf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool NoticeShown(World& world) { return world.Ui().FindByName("SaveNotice") != nullptr; }

// In a child process, so the file-size limit that plays the full disk stays
// there. Each exit code above 0 names the step that went wrong.
[[noreturn]] void PlayOnAFullDisk(const std::string& folder) {
  auto prefs = PreferenceStore::Open(folder + "/prefs.db", nullptr);
  if (!prefs) _exit(10);
  ServiceRegistry::ResetStatics();
  {
    World world(7);
    world.SetPrefs(prefs.get());
    world.RegisterScene("Main", 0, [](Scene& s) { s.CreateObject("Services").AddComponent<ServiceRegistry>(); });
    world.LoadSceneNow("Main");
    InputSample input;
    world.RunFrame(input, kFrame);
    if (NoticeShown(world)) _exit(11);
    signal(SIGXFSZ, SIG_IGN);
    rlimit full{};
    getrlimit(RLIMIT_FSIZE, &full);
    rlimit tight = full;
    tight.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &tight);
    CoinWallet& coins = ServiceRegistry::Instance->Coins();
    for (int frame = 0; frame < 2000 && !prefs->SavingFails(); ++frame) {
      prefs->SetString("PAD", std::string(900 + frame % 7, 'x'));
      coins.Add(1);
      world.RunFrame(input, kFrame);
    }
    if (!prefs->SavingFails()) _exit(12);
    world.RunFrame(input, kFrame);
    if (!NoticeShown(world)) _exit(13);
    const int shown = coins.Balance();
    setrlimit(RLIMIT_FSIZE, &full);
    // The frame stores what was pending at its end; the next one shows it.
    world.RunFrame(input, kFrame);
    if (prefs->SavingFails() || prefs->PendingWrites() != 0) _exit(14);
    world.RunFrame(input, kFrame);
    if (NoticeShown(world)) _exit(16);
    if (prefs->GetInt(CoinWallet::kBalanceKey) != shown) _exit(15);
  }
  prefs.reset();
  _exit(0);
}

TEST(SaveNotice, ShowsWhileWritesFailAndGoesWhenTheyAreStoredAgain) {
  std::string pattern = ::testing::TempDir() + "/save-notice-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) PlayOnAFullDisk(pattern);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed, see PlayOnAFullDisk";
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
