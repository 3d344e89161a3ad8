// CoinWallet: the player's coin balance, kept in the preference store and
// written at once on every change.
#pragma once
#include <string_view>

namespace nf {

class PreferenceStore;

class CoinWallet {
 public:
  static constexpr std::string_view kBalanceKey = "SVC_COIN_BALANCE";

  struct Settings {
    int initialBalance = 0;  // the balance of a player who never had one stored
  };

  CoinWallet(PreferenceStore& prefs, const Settings& settings);

  int Balance() const { return balance_; }
  // Saturates at the largest int instead of wrapping to a negative balance.
  void Add(int amount);
  // Never lets the balance go below 0.
  void Remove(int amount);

 private:
  void Store(int balance);

  PreferenceStore& prefs_;
  int balance_;
};

}  // namespace nf
