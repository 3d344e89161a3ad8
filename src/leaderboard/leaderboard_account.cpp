// The leaderboard account: saving a registration, owing and paying the best
// score, and handing every result on to whoever listens (the panel).
#include "leaderboard/leaderboard_account.hpp"

#include <algorithm>

#include "platform/preference_store.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {

void LeaderboardAccount::OnCreate() {
  if (Instance && Instance != this) {
    // A copy that arrived with a reloaded scene: the first account keeps the
    // client and whatever it has in flight.
    Object().DestroyNow();
    return;
  }
  Instance = this;
  GetWorld().DontDestroyOnLoad(Object());
  const PreferenceStore& prefs = GetWorld().Prefs();
  name_ = prefs.GetString(kNameKey);
  token_ = prefs.GetString(kTokenKey);
  if (prefs.HasKey(kPendingKey)) pending_ = prefs.GetInt64(kPendingKey, -1);
  client_ = MakeLeaderboardClient(endpoint);
}

void LeaderboardAccount::OnStart() {
  if (ServiceRegistry::Instance) {
    ScoreKeeper& score = ServiceRegistry::Instance->Score();
    score.onNewBest = [this](int best) { OnNewBest(best); };
    hooked_ = true;
    // The stored best goes up once per run as well: it heals a board that
    // lost it (a server restored from an older copy) at the cost of one
    // request, and the server only ever keeps the higher of the two.
    if (HasName() && score.BestScore() > 0) pending_ = std::max<std::int64_t>(pending_, score.BestScore());
  }
  TrySubmit();
}

void LeaderboardAccount::OnFrame() {
  LeaderboardResult result;
  while (client_->Poll(result)) {
    Handle(result);
    onResult.Invoke(result);
  }
  TrySubmit();
}

void LeaderboardAccount::OnDestroy() {
  if (Instance != this) return;
  if (hooked_ && ServiceRegistry::Instance) {
    // A best beaten in the closing frame reaches the hook while it still
    // can, so it is owed in the store rather than forgotten.
    ScoreKeeper& score = ServiceRegistry::Instance->Score();
    score.Flush();
    score.onNewBest = nullptr;
  }
  client_.reset();
  Instance = nullptr;
}

namespace {

LeaderboardRequest Request(LeaderboardCall call) {
  LeaderboardRequest request;
  request.call = call;
  return request;
}

}  // namespace

std::uint32_t LeaderboardAccount::CheckHealth() { return client_->Send(Request(LeaderboardCall::Health)); }

std::uint32_t LeaderboardAccount::Register(std::string_view name) {
  LeaderboardRequest request = Request(LeaderboardCall::Register);
  request.name = std::string(name);
  return client_->Send(std::move(request));
}

std::uint32_t LeaderboardAccount::LoadBoard(int limit) {
  LeaderboardRequest request = Request(LeaderboardCall::Board);
  request.limit = limit;
  if (HasName()) request.name = name_;
  return client_->Send(std::move(request));
}

void LeaderboardAccount::OnNewBest(int best) {
  // Without a name there is nobody to send it for; registering sends the
  // best score of the time.
  if (!HasName()) return;
  RaisePending(best);
  TrySubmit();
}

void LeaderboardAccount::Handle(const LeaderboardResult& result) {
  // The server answers: whatever is owed need not wait out a retry pause.
  if (result.Ok() && result.call != LeaderboardCall::Submit) submitGate_ = std::min(submitGate_, Now());
  if (result.call == LeaderboardCall::Submit && result.ticket == submitTicket_) HandleSubmit(result);
  if (result.call == LeaderboardCall::Register && result.Ok()) {
    SaveAccount(result.name, result.token);
    if (ServiceRegistry::Instance) RaisePending(ServiceRegistry::Instance->Score().BestScore());
    // Queued before the listeners ask for the board, so the board they get
    // already lists the new player with their best.
    TrySubmit();
  }
}

void LeaderboardAccount::HandleSubmit(const LeaderboardResult& result) {
  submitTicket_ = 0;
  if (result.Ok()) {
    if (pending_ <= submitted_) ClearPending();
    return;
  }
  if (result.status == 401) {
    // The server no longer knows this name and token (its data was reset):
    // the player registers again, and the best still owed goes up then.
    ForgetAccount();
    return;
  }
  if (!result.Retryable()) {
    // A score the server refuses will be refused again; keeping it would
    // only block the ones after it.
    if (pending_ <= submitted_) ClearPending();
    return;
  }
  submitGate_ = Now() + kRetrySeconds;
}

void LeaderboardAccount::SaveAccount(const std::string& name, const std::string& token) {
  name_ = name;
  token_ = token;
  PreferenceStore& prefs = GetWorld().Prefs();
  prefs.SetString(kNameKey, name_);
  prefs.SetString(kTokenKey, token_);
}

void LeaderboardAccount::ForgetAccount() {
  name_.clear();
  token_.clear();
  PreferenceStore& prefs = GetWorld().Prefs();
  prefs.DeleteKey(kNameKey);
  prefs.DeleteKey(kTokenKey);
}

void LeaderboardAccount::RaisePending(std::int64_t best) {
  if (best <= 0 || best <= pending_) return;
  pending_ = best;
  GetWorld().Prefs().SetInt64(kPendingKey, pending_);
}

void LeaderboardAccount::ClearPending() {
  pending_ = -1;
  GetWorld().Prefs().DeleteKey(kPendingKey);
}

void LeaderboardAccount::TrySubmit() {
  if (pending_ < 0 || !HasName() || submitTicket_ != 0 || Now() < submitGate_) return;
  LeaderboardRequest request = Request(LeaderboardCall::Submit);
  request.name = name_;
  request.token = token_;
  request.score = pending_;
  submitted_ = pending_;
  submitTicket_ = client_->Send(std::move(request));
  submitGate_ = Now() + kSubmitGapSeconds;
}

double LeaderboardAccount::Now() const { return GetWorld().time.Now(); }

}  // namespace nf
