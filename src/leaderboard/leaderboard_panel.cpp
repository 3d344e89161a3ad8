// The leaderboard panel's views and the answers that move it between them.
#include "leaderboard/leaderboard_panel.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "leaderboard/leaderboard_account.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "protocol/player_name.hpp"

namespace nf {
namespace {

// Runs the panel as a small state machine: a step sends a request, keeps its ticket in awaited_,
// and the answer bearing that ticket picks the next view. The usual path is a health check, then
// name entry and registration if no name is saved, then loading the board. An unreachable server
// leads to the no-connection view, where retry starts over. Answers are heard through a
// subscription made on enabling and released on disabling. OnBoard builds ranked_ and entries_ in
// the same order, so ownEntry_ is valid for both.
constexpr const char* kConnectingText = "Connecting...";
constexpr const char* kLoadingText = "Loading...";
constexpr const char* kNamePrompt = "Choose a name for the leaderboard";
constexpr const char* kNameRules = "Use 1 to 16 letters or digits";
constexpr const char* kEmptyBoardText = "No scores yet: be the first!";
constexpr Color kOwnRowColor = Color::Rgb(0xffd24d, 0.35f);
constexpr Color kRowColor = Color::Rgb(0xffffff, 0.06f);
// The caret blinks at this many seconds on, then as many off.
constexpr double kCaretHalfPeriod = 0.5;

// Which of the panel's parts each view shows.
struct ViewParts {
  LeaderboardPanel::View view;
  bool status, nameEntry, board, noConnection;
};
// SetView looks its view up here, so a view without a row would change view_ but leave the visible
// parts as they were. Registering keeps the name entry up, so the typed name and its message stay
// visible while the server decides.
constexpr ViewParts kViewParts[] = {
    {LeaderboardPanel::View::Checking, true, false, false, false},
    {LeaderboardPanel::View::NameEntry, false, true, false, false},
    {LeaderboardPanel::View::Registering, false, true, false, false},
    {LeaderboardPanel::View::Loading, true, false, false, false},
    {LeaderboardPanel::View::Board, false, false, true, false},
    {LeaderboardPanel::View::NoConnection, false, false, false, true},
};

void Reveal(SceneObject* object, bool shown) {
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

const std::string& EntryName(const PlayerLeaderboardData& entry) { return entry.Name; }
int EntryBest(const PlayerLeaderboardData& entry) { return entry.BestScore; }

// Fits the server's 64-bit score into the int that the entry stores: -5 becomes 0, and anything
// above INT_MAX becomes INT_MAX instead of wrapping.
int ClampScore(std::int64_t best) { return static_cast<int>(std::clamp<std::int64_t>(best, 0, INT_MAX)); }

// Compares the names' keys rather than their raw text. An empty first name matches nothing, so a
// player without a saved name owns no row.
bool SamePlayer(const std::string& a, const std::string& b) { return !a.empty() && lb::NameKey(a) == lb::NameKey(b); }

}  // namespace

void LeaderboardPanel::OnCreate() {
  if (submitButton) submitButton->onClick.Add([this] { SubmitName(); });
  if (retryButton) retryButton->onClick.Add([this] { Show(); });
  if (closeButton) closeButton->onClick.Add([this] { Close(); });
}

void LeaderboardPanel::OnEnable() {
  if (LeaderboardAccount::Instance) {
    subscription_ = Subscription<const LeaderboardResult&>(
        LeaderboardAccount::Instance->onResult, [this](const LeaderboardResult& result) { OnResult(result); });
  }
}

void LeaderboardPanel::OnDisable() {
  subscription_.Release();
  // Zero means that no answer is awaited; the browser client skips it when numbering tickets.
  awaited_ = 0;
}

void LeaderboardPanel::Show() {
  // Activation comes before the request because answers are heard only through the subscription
  // that OnEnable makes.
  if (!Object().ActiveSelf()) Object().SetActive(true);
  LeaderboardAccount* account = LeaderboardAccount::Instance;
  if (!account) {
    SetView(View::NoConnection);
    return;
  }
  Await(View::Checking, account->CheckHealth());
}

void LeaderboardPanel::Close() { Object().SetActive(false); }

void LeaderboardPanel::SubmitName() {
  // Ignores a second click or Enter while a registration is already running, since the view is
  // then Registering.
  if (view_ != View::NameEntry || !LeaderboardAccount::Instance) return;
  const std::optional<std::string> name = lb::CleanName(typed_);
  if (!name) {
    ShowNameEntry(kNameRules);
    return;
  }
  // SetView does not touch this message, so it stays up through the Registering view.
  if (nameMessage) nameMessage->text = kConnectingText;
  Await(View::Registering, LeaderboardAccount::Instance->Register(*name));
}

void LeaderboardPanel::OnFrame() {
  // Typing goes first: Enter can move the view to Registering, and the lines below then disable
  // the button in the same frame.
  if (view_ == View::NameEntry) TypeName();
  if (submitButton) submitButton->interactable = view_ == View::NameEntry;
  if (nameField && (view_ == View::NameEntry || view_ == View::Registering)) {
    // The remainder runs from 0 to 1 second: at 3.2 s it is 0.2 and the caret shows, at 3.7 s it
    // is 0.7 and a space takes its place.
    const bool caretOn = std::fmod(GetWorld().time.Now(), 2 * kCaretHalfPeriod) < kCaretHalfPeriod;
    nameField->text.assign(typed_);
    nameField->text.push_back(caretOn && view_ == View::NameEntry ? '|' : ' ');
  }
}

void LeaderboardPanel::TypeName() {
  const Input& input = GetWorld().input;
  for (const char c : input.TypedText()) {
    // Printable ASCII only, as the server takes it; the bytes of other
    // characters are dropped rather than half-typed.
    if (c >= ' ' && c <= '~' && typed_.size() < lb::kMaxNameLength) typed_.push_back(c);
  }
  // Handled after the typed characters, and Enter last, so a submit includes everything typed in
  // the same frame.
  if (input.Backspace() && !typed_.empty()) typed_.pop_back();
  if (input.Enter()) SubmitName();
}

void LeaderboardPanel::Await(View view, std::uint32_t ticket) {
  // The request has already been sent by now, which works because answers arrive in a later frame.
  // Overwriting the old ticket also abandons any earlier request: its answer no longer matches.
  awaited_ = ticket;
  SetView(view);
}

void LeaderboardPanel::SetView(View view) {
  view_ = view;
  for (const ViewParts& parts : kViewParts) {
    if (parts.view != view) continue;
    if (statusText) {
      Reveal(&statusText->Object(), parts.status);
      statusText->text = view == View::Loading ? kLoadingText : kConnectingText;
    }
    Reveal(nameEntryView, parts.nameEntry);
    Reveal(boardView, parts.board);
    Reveal(noConnectionView, parts.noConnection);
  }
}

void LeaderboardPanel::OnResult(const LeaderboardResult& result) {
  if (result.ticket != awaited_) return;
  // Cleared before the handlers run, because they may call Await; clearing afterwards would erase
  // the new ticket and its answer would be dropped.
  awaited_ = 0;
  switch (result.call) {
    case LeaderboardCall::Health: OnHealth(result); break;
    case LeaderboardCall::Register: OnRegistered(result); break;
    case LeaderboardCall::Board: OnBoard(result); break;
    case LeaderboardCall::Submit: break;
  }
}

void LeaderboardPanel::OnHealth(const LeaderboardResult& result) {
  LeaderboardAccount* account = LeaderboardAccount::Instance;
  if (!result.Ok() || !account) {
    SetView(View::NoConnection);
    return;
  }
  if (!account->HasName()) {
    ShowNameEntry(kNamePrompt);
    return;
  }
  Await(View::Loading, account->LoadBoard(kTopRows));
}

// Clears the typed name only on success, so a refused name stays in the field to be corrected.
// Failing to reach the server is told apart from a refusal, which returns to name entry.
void LeaderboardPanel::OnRegistered(const LeaderboardResult& result) {
  if (result.Ok() && LeaderboardAccount::Instance) {
    typed_.clear();
    Await(View::Loading, LeaderboardAccount::Instance->LoadBoard(kTopRows));
  } else if (!result.Reached()) {
    SetView(View::NoConnection);
  } else {
    // Taken, refused or busy: the server's own sentence says which.
    ShowNameEntry(result.error.message.empty() ? kNameRules : result.error.message);
  }
}

void LeaderboardPanel::ShowNameEntry(const std::string& message) {
  SetView(View::NameEntry);
  if (nameMessage) nameMessage->text = message;
}

void LeaderboardPanel::OnBoard(const LeaderboardResult& result) {
  if (!result.Ok()) {
    SetView(View::NoConnection);
    return;
  }
  const LeaderboardAccount* account = LeaderboardAccount::Instance;
  const std::string ownName = account && account->HasName() ? account->Name() : std::string();
  ranked_.clear();
  bool ownListed = false;
  for (const lb::BoardEntry& entry : result.entries) {
    Ranked row;
    row.data.SetName(entry.name);
    row.data.SetBestScore(ClampScore(entry.best));
    row.rank = entry.rank;
    ownListed = ownListed || SamePlayer(ownName, entry.name);
    ranked_.push_back(std::move(row));
  }
  if (!ownListed && !ownName.empty()) {
    // Below the top rows, or with no score yet (no rank): the player still
    // finds themselves on the board.
    Ranked own;
    // A player ranked 57th is added with the server's name, score and rank. Without a rank, the
    // saved name is added with score 0 and rank 0, which FillRows shows as "-".
    own.data.SetName(result.hasOwnRank ? result.own.name : ownName);
    own.data.SetBestScore(result.hasOwnRank ? ClampScore(result.own.best) : 0);
    own.rank = result.hasOwnRank ? result.own.rank : 0;
    // Added last, so the stable sort keeps this row below others with an equal score.
    ranked_.push_back(std::move(own));
  }
  // The board is shown by best score, highest first, whatever order it came in.
  std::stable_sort(ranked_.begin(), ranked_.end(),
                   [](const Ranked& a, const Ranked& b) { return EntryBest(a.data) > EntryBest(b.data); });
  entries_.clear();
  ownEntry_ = -1;
  for (const Ranked& row : ranked_) {
    // The size is read before the push, so it is this row's own index: the third row gives 2. The
    // first match wins.
    if (ownEntry_ < 0 && SamePlayer(ownName, EntryName(row.data))) ownEntry_ = static_cast<int>(entries_.size());
    entries_.push_back(row.data);
  }
  FillRows();
  SetView(View::Board);
}

// Fills the layout's fixed rows and hides those left over; entries beyond the last row are not
// drawn. The number shown is the server's rank, not the row's position.
void LeaderboardPanel::FillRows() {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LeaderboardRowView& row = rows[i];
    const bool used = i < ranked_.size();
    Reveal(row.object, used);
    if (!used) continue;
    const Ranked& entry = ranked_[i];
    if (row.rank) row.rank->text = entry.rank > 0 ? std::to_string(entry.rank) : std::string("-");
    if (row.name) row.name->text = EntryName(entry.data);
    if (row.score) row.score->text = std::to_string(EntryBest(entry.data));
    if (row.background) row.background->color = static_cast<int>(i) == ownEntry_ ? kOwnRowColor : kRowColor;
  }
  if (emptyBoardText) {
    emptyBoardText->text = kEmptyBoardText;
    Reveal(&emptyBoardText->Object(), ranked_.empty());
  }
}

}  // namespace nf
