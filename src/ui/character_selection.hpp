// CharacterSelection: the character (ship skin) selection screen. One card
// per skin of the roster, side by side; a tap on a card stores that skin as
// the player's choice, and the card of the stored choice carries the mark.
#pragma once
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace nf {

class SceneObject;
class UIButton;
class UIImage;
class UIText;
struct ShipSkin;

class CharacterSelection : public Component {
 public:
  // The children a card template's recipe makes, found by these names.
  static constexpr std::string_view kShipPart = "Ship";  // UIImage: shows the skin's sprite
  static constexpr std::string_view kNamePart = "Name";  // UIText: the skin's name
  static constexpr std::string_view kMarkPart = "Mark";  // active on the chosen card only

  // A template whose object holds a UIRect and a UIButton and the parts
  // above; cloned once per skin when the screen starts.
  SceneObject* cardTemplate = nullptr;
  // The cards share this UIRect's width evenly, in roster order.
  SceneObject* cardRow = nullptr;
  // Optional: the chosen skin shown large, with its name.
  UIImage* preview = nullptr;
  UIText* previewName = nullptr;

  struct Card {
    SceneObject* object;
    UIButton* button;
    UIImage* ship;
    SceneObject* mark;
  };
  const std::vector<Card>& Cards() const { return cards_; }

  // Bound to each card: stores the skin as the roster's choice.
  void SelectSkin(int index);
  // Back to the main scene at the end of this frame.
  void BackBtn();

  void OnStart() override;
  void OnFrame() override;

 private:
  void MakeCard(int index, int count, const ShipSkin& skin);
  void Show(int selected);

  std::vector<Card> cards_;
  int shown_ = -1;  // the choice the marks show
};

}  // namespace nf
