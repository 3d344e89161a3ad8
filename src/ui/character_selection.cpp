// The character cards: made from the roster when the screen starts, marked
// after the stored choice every frame.
#include "ui/character_selection.hpp"

#include <cassert>
#include <cctype>
#include <string>

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

CharacterRoster& Roster() { return ServiceRegistry::Instance->Characters(); }

// Skin names are stored as words ("Arrow"); the screen writes them in capitals.
std::string Capitals(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

SceneObject& Part(SceneObject& card, std::string_view name) {
  SceneObject* part = card.FindChild(name);
  assert(part && "CharacterSelection: the card template lacks a part");
  return *part;
}

}  // namespace

void CharacterSelection::OnStart() {
  // The cards come from the roster, which exists only once the scene's
  // objects are created: a scene that makes its own registry has none while
  // it is being built.
  const std::vector<ShipSkin>& skins = Roster().Skins();
  cards_.reserve(skins.size());
  for (std::size_t i = 0; i < skins.size(); ++i) {
    MakeCard(static_cast<int>(i), static_cast<int>(skins.size()), skins[i]);
  }
  Show(Roster().Selected());
}

void CharacterSelection::MakeCard(int index, int count, const ShipSkin& skin) {
  SceneObject& object = Object().GetScene().Clone(*cardTemplate, {});
  object.SetName("SkinCard" + std::to_string(index));
  object.SetParent(cardRow);
  UIRect& rect = *object.GetComponent<UIRect>();
  const float x = (static_cast<float>(index) + 0.5f) / static_cast<float>(count);
  rect.anchorMin = rect.anchorMax = {x, 0.5f};
  rect.anchoredPosition = {};

  Card card{&object, object.GetComponent<UIButton>(), Part(object, kShipPart).GetComponent<UIImage>(),
            &Part(object, kMarkPart)};
  card.ship->sprite = skin.sprite;
  Part(object, kNamePart).GetComponent<UIText>()->text = Capitals(skin.name);
  card.button->onClick.Add([this, index] { SelectSkin(index); });
  cards_.push_back(card);
}

void CharacterSelection::OnFrame() {
  const int selected = Roster().Selected();
  if (selected != shown_) Show(selected);
}

void CharacterSelection::Show(int selected) {
  shown_ = selected;
  for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i].mark->SetActive(static_cast<int>(i) == selected);
  const ShipSkin& skin = Roster().Skins()[static_cast<std::size_t>(selected)];
  if (preview) preview->sprite = skin.sprite;
  if (previewName) previewName->text = Capitals(skin.name);
}

void CharacterSelection::SelectSkin(int index) {
  ServiceRegistry::Instance->Sound().Play(SoundCue::Button);
  Roster().Select(index);
  Show(Roster().Selected());
}

void CharacterSelection::BackBtn() {
  ServiceRegistry::Instance->Sound().Play(SoundCue::Button);
  GetWorld().LoadScene(0);
}

}  // namespace nf
