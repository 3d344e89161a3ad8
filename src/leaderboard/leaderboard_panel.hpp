// LeaderboardPanel: the leaderboard's screen. Show() asks the server whether
// it answers, then shows the name entry (no name saved yet), the board, or
// the no-connection view; every answer arrives in a later frame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "leaderboard/leaderboard_client.hpp"
#include "leaderboard/player_leaderboard_data.hpp"
#include "platform/component.hpp"
#include "platform/event.hpp"

namespace nf {

class SceneObject;
class UIButton;
class UIImage;
class UIText;

// One line of the board as the layout made it.
struct LeaderboardRowView {
  SceneObject* object = nullptr;
  UIText* rank = nullptr;
  UIText* name = nullptr;
  UIText* score = nullptr;
  UIImage* background = nullptr;  // tinted for the player's own row
};

class LeaderboardPanel : public Component {
 public:
  enum class View : std::uint8_t { Checking, NameEntry, Registering, Loading, Board, NoConnection };

  static constexpr int kTopRows = 10;
  static constexpr const char* kNoConnectionText = "No connection";

  // Set by the layout.
  UIText* statusText = nullptr;  // "Connecting..." while a request runs
  SceneObject* nameEntryView = nullptr;
  UIText* nameField = nullptr;
  UIText* nameMessage = nullptr;  // the prompt, or why a name was refused
  UIButton* submitButton = nullptr;
  SceneObject* boardView = nullptr;
  // kTopRows rows, then one more for the player's own row when it is below them.
  std::vector<LeaderboardRowView> rows;
  UIText* emptyBoardText = nullptr;
  SceneObject* noConnectionView = nullptr;
  UIButton* retryButton = nullptr;
  UIButton* closeButton = nullptr;

  // Shows the panel's object if it is hidden, and starts over: the health
  // check first, then whatever the saved name calls for.
  void Show();
  // Hides the panel's object; an answer still on its way is dropped.
  void Close();
  // Sends the typed name (the submit button and Enter).
  void SubmitName();

  View CurrentView() const { return view_; }
  // The board as shown: highest best first; the player's own entry is among
  // them (the last one when it ranks below the top rows).
  const std::vector<PlayerLeaderboardData>& Entries() const { return entries_; }
  // Index into Entries() of the player's own entry, or -1.
  int OwnEntry() const { return ownEntry_; }
  const std::string& TypedName() const { return typed_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  struct Ranked {
    PlayerLeaderboardData data;
    std::int64_t rank = 0;
  };

  void Await(View view, std::uint32_t ticket);
  void SetView(View view);
  void OnResult(const LeaderboardResult& result);
  void OnHealth(const LeaderboardResult& result);
  void OnRegistered(const LeaderboardResult& result);
  void OnBoard(const LeaderboardResult& result);
  void ShowNameEntry(const std::string& message);
  void TypeName();
  void FillRows();

  View view_ = View::Checking;
  std::uint32_t awaited_ = 0;
  std::string typed_;
  std::vector<Ranked> ranked_;
  std::vector<PlayerLeaderboardData> entries_;
  int ownEntry_ = -1;
  Subscription<const LeaderboardResult&> subscription_;
};

}  // namespace nf
