// LeaderboardAccount: the player's leaderboard name and token, the best score
// still owed to the server, and the one client that talks to it. A singleton
// that survives scene loads; it acts on the client's results in its frame step.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "leaderboard/leaderboard_client.hpp"
#include "platform/component.hpp"
#include "platform/event.hpp"

namespace nf {

class LeaderboardAccount : public Component {
 public:
  static inline LeaderboardAccount* Instance = nullptr;
  // Where the server is and how long to wait for it; the app sets it from the
  // command line before the first scene loads.
  static inline LeaderboardEndpoint endpoint;
  static void ResetStatics() {
    Instance = nullptr;
    endpoint = LeaderboardEndpoint{};
  }

  static constexpr std::string_view kNameKey = "SVC_LB_NAME";
  static constexpr std::string_view kTokenKey = "SVC_LB_TOKEN";
  // The highest best score the server has not confirmed yet.
  static constexpr std::string_view kPendingKey = "SVC_LB_PENDING";

  // A new best within this many seconds of the last submission waits for the
  // gap to end: a record run beats the best every frame, and one submission
  // of its latest value is all the board needs.
  static constexpr double kSubmitGapSeconds = 3;
  // After a submission that found no server, the next try waits this long
  // (unless another request reaches the server first).
  static constexpr double kRetrySeconds = 30;

  bool HasName() const { return !name_.empty() && !token_.empty(); }
  const std::string& Name() const { return name_; }
  // -1 when nothing is owed.
  std::int64_t PendingBest() const { return pending_; }
  bool SubmitInFlight() const { return submitTicket_ != 0; }
  // A request has gone to the server and its answer has not been acted on.
  bool AwaitsServer() const { return client_ && client_->Outstanding() > 0; }

  // Each returns the ticket that its result will carry through onResult.
  std::uint32_t CheckHealth();
  std::uint32_t Register(std::string_view name);
  // The top `limit` rows, with the player's own row when a name is saved.
  std::uint32_t LoadBoard(int limit);

  // Every result, after the account has acted on it (a registration is saved
  // before its listeners hear of it).
  Event<const LeaderboardResult&> onResult;

  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void OnNewBest(int best);
  void Handle(const LeaderboardResult& result);
  void HandleSubmit(const LeaderboardResult& result);
  void SaveAccount(const std::string& name, const std::string& token);
  void ForgetAccount();
  void RaisePending(std::int64_t best);
  void ClearPending();
  void TrySubmit();
  double Now() const;

  std::unique_ptr<LeaderboardClient> client_;
  std::string name_;
  std::string token_;
  std::int64_t pending_ = -1;
  std::uint32_t submitTicket_ = 0;
  std::int64_t submitted_ = -1;
  // No submission goes before this moment of the world clock.
  double submitGate_ = 0;
  bool hooked_ = false;
};

}  // namespace nf
