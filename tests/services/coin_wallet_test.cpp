// The coin wallet: the balance never goes below 0 nor wraps, and every change
// is in the store at once.
#include "services/coin_wallet.hpp"

#include <climits>
#include <vector>

#include "services_fixture.hpp"

namespace nf {
namespace {

using Wallet = testing::ServicesFixture;

// One step of a wallet case; amount is the size of the change, and kind alone gives its direction.
struct Op {
  enum Kind { Add, Remove } kind;
  int amount;
};

struct WalletCase {
  const char* name;
  int initialBalance;
  std::vector<Op> ops;
  int expected;
};

TEST_F(Wallet, BalanceFollowsAddsAndRemovesWithinItsBounds) {
  const std::vector<WalletCase> cases = {
      {"adds up", 0, {{Op::Add, 30}, {Op::Add, 12}}, 42},
      {"removes part", 100, {{Op::Remove, 40}}, 60},
      {"removes exactly all", 25, {{Op::Remove, 25}}, 0},
      {"stops at zero", 10, {{Op::Remove, 11}}, 0},
      {"stays at zero and then adds", 5, {{Op::Remove, 1000}, {Op::Remove, 3}, {Op::Add, 7}}, 7},
      {"removes the largest amount", 3, {{Op::Remove, INT_MAX}}, 0},
      {"saturates instead of wrapping", INT_MAX - 5, {{Op::Add, 10}}, INT_MAX},
      {"adds the largest amount", 1, {{Op::Add, INT_MAX}, {Op::Remove, 1}}, INT_MAX - 1},
  };
  for (const WalletCase& c : cases) {
    // The store is shared by the whole loop and a stored balance wins over the initial one, so
    // without this the second case would start from the 42 of the first instead of its own 100.
    prefs->DeleteKey(CoinWallet::kBalanceKey);
    CoinWallet wallet(*prefs, {c.initialBalance});
    // Order matters because the bound applies at each step: 5 less 1000 stops at 0, less 3 stays
    // there, plus 7 gives 7.
    for (const Op& op : c.ops) {
      if (op.kind == Op::Add) wallet.Add(op.amount);
      if (op.kind == Op::Remove) wallet.Remove(op.amount);
    }
    EXPECT_EQ(wallet.Balance(), c.expected) << c.name;
    // The fallback of -1 is no possible balance, so a missing key cannot pass for a stored 0.
    EXPECT_EQ(prefs->GetInt(CoinWallet::kBalanceKey, -1), c.expected) << c.name << ": stored at once";
  }
}

TEST_F(Wallet, BalanceSurvivesAReopenedStoreAndTheInitialBalanceOnlyFillsAnEmptyOne) {
  {
    CoinWallet wallet(*prefs, {50});
    EXPECT_EQ(wallet.Balance(), 50);
    wallet.Remove(50);
  }
  // The block above ends the wallet's life before its store is closed.
  ReopenPrefs();
  {
    CoinWallet wallet(*prefs, {50});
    EXPECT_EQ(wallet.Balance(), 0) << "a stored 0 is a balance, not an empty store";
    wallet.Add(120);
    wallet.Remove(20);
  }
  ReopenPrefs();
  CoinWallet wallet(*prefs, {50});
  // 0 + 120 - 20 is 100; filling in the initial balance again would have given 150.
  EXPECT_EQ(wallet.Balance(), 100);
}

}  // namespace
}  // namespace nf
