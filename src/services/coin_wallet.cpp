// The coin balance: cached in memory for the HUD, stored on every change.
#include "services/coin_wallet.hpp"

#include <algorithm>
#include <cassert>
#include <climits>

#include "platform/preference_store.hpp"

namespace nf {

CoinWallet::CoinWallet(PreferenceStore& prefs, const Settings& settings)
    : prefs_(prefs), balance_(std::max(0, prefs.GetInt(kBalanceKey, settings.initialBalance))) {
  // A new player's first coin then writes without taking memory mid-game.
  prefs_.ReserveKey(kBalanceKey);
}

void CoinWallet::Add(int amount) {
  assert(amount >= 0 && "CoinWallet::Add: a negative amount is a Remove");
  amount = std::max(amount, 0);
  Store(amount > INT_MAX - balance_ ? INT_MAX : balance_ + amount);
}

void CoinWallet::Remove(int amount) {
  assert(amount >= 0 && "CoinWallet::Remove: a negative amount is an Add");
  amount = std::max(amount, 0);
  // balance_ is never negative, so balance_ - amount cannot overflow.
  Store(std::max(0, balance_ - amount));
}

void CoinWallet::Store(int balance) {
  balance_ = balance;
  prefs_.SetInt(kBalanceKey, balance_);
}

}  // namespace nf
