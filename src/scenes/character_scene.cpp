// The character selection as the scene editor would hold it: the selection
// component with its card template, the card row, the preview and the way back.
#include "scenes/character_scene.hpp"

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/screen_kit.hpp"
#include "ui/character_selection.hpp"

namespace nf {
namespace {

// The row keeps clear of the screen's sides by more than the chosen card's
// frame and badge stick out, so the last card's badge is never cut.
constexpr Vec2 kCardSize{230, 360};
constexpr Vec2 kRowSize{1000, 380};
constexpr float kBadgeSize = 84;
constexpr float kBadgeInset = 26;
constexpr Color kCardFace = Color::Rgb(0x2a3470);
constexpr Color kCheckColor = Color::Rgb(0x1b2350);
constexpr float kMarkGap = 8;  // between the card and its gold frame

// One card: a face that is the button, the ship, its name, and the gold
// frame that marks the chosen one (drawn last, over the face).
void SkinCard(SceneObject& card) {
  Scene& scene = card.GetScene();
  kit::Place(card, {{0.5f, 0.5f}, kCardSize, {}});
  UIImage& face = card.AddComponent<UIImage>();
  face.sprite = kit::ButtonFace(static_cast<int>(kCardSize.x), static_cast<int>(kCardSize.y));
  face.color = kCardFace;
  card.AddComponent<UIButton>();
  kit::Icon(scene, card, CharacterSelection::kShipPart.data(), nullptr, {{0.5f, 0.5f}, {190, 190}, {0, 45}});
  kit::Label(scene, card, CharacterSelection::kNamePart.data(), "", 40, {{0.5f, 0}, {230, 60}, {0, 55}});
  SceneObject& mark = scene.CreateObject(CharacterSelection::kMarkPart.data(), &card);
  constexpr float kGrow = 2 * kMarkGap;
  kit::Fill(mark).sizeDelta = {kGrow, kGrow};
  UIImage& rim = mark.AddComponent<UIImage>();
  rim.sprite = kit::RimFace(static_cast<int>(kCardSize.x + kGrow), static_cast<int>(kCardSize.y + kGrow), 10,
                            kit::ButtonCornerRadius(kCardSize.x, kCardSize.y) + kMarkGap);
  rim.color = kit::kGold;
  // The frame only shows; the tap belongs to the card.
  rim.raycastTarget = false;
  UIImage& badge = kit::Icon(scene, mark, "Badge", kit::DiscFace(static_cast<int>(kBadgeSize)),
                             {{1, 1}, {kBadgeSize, kBadgeSize}, {-kBadgeInset, -kBadgeInset}});
  badge.color = kit::kGold;
  kit::Label(scene, badge.Object(), "Check", "\u2714", 50, {{0.5f, 0.5f}, {kBadgeSize, kBadgeSize}, {0, 0}},
             kCheckColor)
      .outline = 0;
}

void Preview(Scene& scene, SceneObject& screen, CharacterSelection& selection) {
  SceneObject& stage = kit::Card(scene, screen, "Preview", {{0.5f, 0.5f}, {640, 700}, {0, 330}});
  selection.preview = &kit::Icon(scene, stage, "Ship", nullptr, {{0.5f, 0.5f}, {500, 500}, {0, 50}});
  selection.previewName = &kit::Label(scene, stage, "Name", "", 72, {{0.5f, 0}, {600, 100}, {0, 80}}, kit::kGold);
}

}  // namespace

void BuildCharacterScene(Scene& scene) {
  kit::EnsureServices(scene);
  kit::SkyBackground(scene);
  SceneObject& screen = kit::Screen(scene, "CharacterScreen");
  CharacterSelection& selection = screen.AddComponent<CharacterSelection>();
  selection.cardTemplate = &scene.MakeTemplate("SkinCard", SkinCard);

  kit::Label(scene, screen, "Title", "CHOOSE YOUR SHIP", 84, {{0.5f, 1}, {1040, 130}, {0, -150}}, kit::kGold);
  Preview(scene, screen, selection);
  SceneObject& row = scene.CreateObject("SkinRow", &screen);
  kit::Place(row, {{0.5f, 0.5f}, kRowSize, {0, -330}});
  selection.cardRow = &row;
  kit::Label(scene, screen, "Hint", "TAP A SHIP TO FLY IT", 48, {{0.5f, 0.5f}, {1000, 70}, {0, -570}}, kit::kMutedText);

  UIButton& back = kit::BackButton(scene, screen);
  CharacterSelection* target = &selection;
  back.onClick.Add([target] { target->BackBtn(); });
}

}  // namespace nf
