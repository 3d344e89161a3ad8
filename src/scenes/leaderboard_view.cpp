// The leaderboard panel's layout, on the 1080 x 1920 reference screen: one
// card; the views inside it are shown one at a time by the panel.
#include "scenes/leaderboard_view.hpp"

#include <string>

#include "leaderboard/leaderboard_account.hpp"
#include "leaderboard/leaderboard_panel.hpp"
#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/screen_kit.hpp"

namespace nf {
namespace {

// Between the coin counter at the top and the menu's services bar at the
// bottom (its tiles end 325 px up), so the card cuts neither.
constexpr Vec2 kCardSize{960, 1420};
// Measured up from the screen's bottom edge to the card's centre. Half of the 1420 height is 710,
// so the card runs from 345, which is 20 above the services bar, to 1765, which leaves 155 at the
// top.
constexpr float kCardCentreY = 1055;
constexpr Color kBackdrop{0, 0, 0, 0.6f};
constexpr Color kFieldColor = Color::Rgb(0x0b1030, 0.9f);
constexpr Color kRetryColor = Color::Rgb(0x4361ee);
constexpr Color kCloseColor = Color::Rgb(0xe05a47);

// The board's rows, from the card's top edge down.
constexpr float kHeaderY = -190;
constexpr float kFirstRowY = -270;
// Leaves 8 between rows that are 76 high; a taller row needs a larger step.
constexpr float kRowStep = 84;
constexpr float kRowHeight = 76;
// Added to the normal step, to set the player's own row apart from the top rows.
constexpr float kOwnRowGap = 16;
constexpr float kRowFont = 44;

// The columns of a row, as offsets from the card's centre line.
struct Column {
  const char* name;
  float x;
  float width;
  TextAlign align;
};
// A row is 880 wide, so a column has to stay within 440 of the centre line. Rank begins at -370 -
// 60 = -430 and Score ends at 300 + 120 = 420.
constexpr Column kRankColumn{"Rank", -370, 120, TextAlign::Center};
constexpr Column kNameColumn{"Name", -40, 500, TextAlign::Left};
constexpr Column kScoreColumn{"Score", 300, 240, TextAlign::Right};

// An empty object as large as the card, so anchors inside a view are fractions of the card and a
// whole view can be switched through one object.
SceneObject& View(Scene& scene, SceneObject& card, const char* name) {
  SceneObject& view = scene.CreateObject(name, &card);
  kit::Fill(view);
  return view;
}

// The header and the rows both place their texts through here with the same columns, which keeps
// headings and values lined up.
UIText& Cell(Scene& scene, SceneObject& row, const Column& column, const char* text, float fontSize, Color color) {
  UIText& label = kit::Label(scene, row, column.name, text, fontSize,
                             {{0.5f, 0.5f}, {column.width, kRowHeight}, {column.x, 0}}, color);
  label.align = column.align;
  return label;
}

// Makes one row with blank cells and returns pointers to its parts for the panel to fill. The y is
// an offset from the board's top edge, so lower rows have more negative values; index goes only
// into the object's name.
LeaderboardRowView Row(Scene& scene, SceneObject& board, int index, float y) {
  LeaderboardRowView row;
  row.object = &scene.CreateObject("Row" + std::to_string(index), &board);
  kit::Place(*row.object, {{0.5f, 1}, {kCardSize.x - 80, kRowHeight}, {0, y}});
  row.background = &row.object->AddComponent<UIImage>();
  row.background->raycastTarget = false;
  row.rank = &Cell(scene, *row.object, kRankColumn, "", kRowFont, kit::kMutedText);
  row.name = &Cell(scene, *row.object, kNameColumn, "", kRowFont, kit::kText);
  row.score = &Cell(scene, *row.object, kScoreColumn, "", kRowFont, kit::kGold);
  return row;
}

// Builds the view that asks for a name and gives the panel its message, field and button. The
// field is a plain label over a painted box, so its text has to be set from code.
void BuildNameEntry(Scene& scene, SceneObject& card, LeaderboardPanel& panel) {
  SceneObject& view = View(scene, card, "NameEntry");
  panel.nameEntryView = &view;
  panel.nameMessage = &kit::Label(scene, view, "Message", "", 44, {{0.5f, 0.66f}, {880, 90}, {}}, kit::kMutedText);
  SceneObject& box = scene.CreateObject("NameBox", &view);
  kit::Place(box, {{0.5f, 0.56f}, {760, 130}, {}});
  UIImage& boxImage = box.AddComponent<UIImage>();
  // Passes the painting function and the size instead of a finished face; the size must match the
  // box placed above.
  kit::PaintOnShow(boxImage, kit::ButtonFace, {760, 130});
  boxImage.color = kFieldColor;
  boxImage.raycastTarget = false;
  panel.nameField = &kit::Label(scene, box, "NameField", "", 64, {{0.5f, 0.5f}, {720, 120}, {}});
  panel.submitButton = &kit::Button(scene, view, "LeaderboardSubmitButton", "SAVE", {{0.5f, 0.43f}, {420, 140}, {}},
                                    kit::kBuyColor);
}

void BuildBoard(Scene& scene, SceneObject& card, LeaderboardPanel& panel) {
  SceneObject& view = View(scene, card, "Board");
  panel.boardView = &view;
  SceneObject& header = scene.CreateObject("Header", &view);
  kit::Place(header, {{0.5f, 1}, {kCardSize.x - 80, 70}, {0, kHeaderY}});
  Cell(scene, header, kRankColumn, "#", 40, kit::kMutedText);
  Cell(scene, header, kNameColumn, "NAME", 40, kit::kMutedText);
  Cell(scene, header, kScoreColumn, "BEST", 40, kit::kMutedText);
  for (int i = 0; i < LeaderboardPanel::kTopRows; ++i) {
    // Rows are added from the top down, so the entry at i is the row named i + 1. The third one, i
    // = 2, sits at -270 - 168 = -438.
    panel.rows.push_back(Row(scene, view, i + 1, kFirstRowY - kRowStep * static_cast<float>(i)));
  }
  // The player's own row, when they rank below the top rows.
  const float ownY = kFirstRowY - kRowStep * LeaderboardPanel::kTopRows - kOwnRowGap;
  // Must come after the loop: the own row is then the last entry, at index kTopRows, and the list
  // holds kTopRows + 1 rows.
  panel.rows.push_back(Row(scene, view, LeaderboardPanel::kTopRows + 1, ownY));
  // Lies in the same view as the rows, so hiding the board hides this text too.
  panel.emptyBoardText = &kit::Label(scene, view, "Empty", "", 52, {{0.5f, 0.6f}, {880, 100}, {}}, kit::kMutedText);
}

void BuildNoConnection(Scene& scene, SceneObject& card, LeaderboardPanel& panel) {
  SceneObject& view = View(scene, card, "NoConnection");
  panel.noConnectionView = &view;
  kit::Label(scene, view, "Message", LeaderboardPanel::kNoConnectionText, 72, {{0.5f, 0.58f}, {880, 110}, {}});
  panel.retryButton =
      &kit::Button(scene, view, "LeaderboardRetryButton", "RETRY", {{0.5f, 0.46f}, {420, 140}, {}}, kRetryColor);
}

}  // namespace

// Creates the backdrop and the card first, then the views, each helper storing its objects in the
// panel. The panel component has to exist before the helpers run, as they write straight into its
// fields.
LeaderboardPanel& BuildLeaderboardPanel(Scene& scene, SceneObject& parent) {
  SceneObject& object = scene.CreateObject("LeaderboardPanel", &parent);
  kit::Fill(object);
  object.AddComponent<UIImage>().color = kBackdrop;
  LeaderboardPanel& panel = object.AddComponent<LeaderboardPanel>();

  SceneObject& card = kit::Card(scene, object, "LeaderboardCard", {{0.5f, 0}, kCardSize, {0, kCardCentreY}});
  kit::Label(scene, card, "Title", "LEADERBOARD", 84, {{0.5f, 1}, {900, 120}, {0, -100}}, kit::kGold);
  // A child of the card rather than of a view, so it can show while all three views are hidden.
  panel.statusText = &kit::Label(scene, card, "Status", "", 60, {{0.5f, 0.55f}, {880, 100}, {}});
  BuildNameEntry(scene, card, panel);
  BuildBoard(scene, card, panel);
  BuildNoConnection(scene, card, panel);
  panel.closeButton =
      &kit::Button(scene, card, "LeaderboardCloseButton", "CLOSE", {{0.5f, 0}, {480, 140}, {0, 100}}, kCloseColor);
  // Switches off the backdrop, the card and everything under them in one step, once the panel's
  // fields are filled.
  object.SetActive(false);

  // Kept outside the panel's object, as a child of it would be inactive whenever the panel is
  // closed.
  scene.CreateObject("LeaderboardAccount").AddComponent<LeaderboardAccount>();
  return panel;
}

}  // namespace nf
