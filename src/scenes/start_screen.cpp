// The start screen: a play button and, low on the screen, the difficulty
// selector (a label between a minus and a plus button). Shown only while the
// game prepares, so nothing of it covers the field in play.
#include "scenes/start_screen.hpp"

#include <memory>

#include "flow/game_manager.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "progression/difficultylevel.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

constexpr Color kPlayColor = Color::Rgb(0x2bb673);
constexpr Color kStepColor = Color::Rgb(0x4361ee);

// Shows the start screen exactly while the state is Prepare. It sits on an
// object of its own, because hiding the screen must not silence it.
class StartScreenSwitch : public Component {
 public:
  SceneObject* screen = nullptr;

  void OnEnable() override {
    subscription_ = Subscription<GameState>(GameManager::GameStateChanged,
                                            [this](GameState state) { screen->SetActive(state == GameState::Prepare); });
  }
  void OnDisable() override { subscription_.Release(); }

 private:
  Subscription<GameState> subscription_;
};

// A rounded, filled button face; the button tints it for its states.
SpritePtr ButtonFace() {
  static const SpritePtr face = [] {
    auto sprite = Sprite::Make("button-face", 192, 96, {1, 1});
    paint::FillRoundedRect(*sprite, {2, 2, 188, 92}, 30, paint::Paint::Vertical({1, 1, 1, 1}, {0.82f, 0.82f, 0.86f, 1}, 0, 96));
    paint::BleedEdges(*sprite);
    return SpritePtr(sprite);
  }();
  return face;
}

UIRect& Place(SceneObject& object, Vec2 anchor, Vec2 size, Vec2 offset = {}) {
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.sizeDelta = size;
  rect.anchoredPosition = offset;
  return rect;
}

UIText& Label(Scene& scene, SceneObject& parent, const char* name, const char* text, float fontSize) {
  SceneObject& object = scene.CreateObject(name, &parent);
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
  UIText& label = object.AddComponent<UIText>();
  label.text = text;
  label.fontSize = fontSize;
  label.outline = 3;
  return label;
}

UIButton& Button(Scene& scene, SceneObject& parent, const char* name, const char* text, Vec2 anchor, Vec2 size,
                 Vec2 offset, Color color) {
  SceneObject& object = scene.CreateObject(name, &parent);
  Place(object, anchor, size, offset);
  UIImage& image = object.AddComponent<UIImage>();
  image.sprite = ButtonFace();
  image.color = color;
  UIButton& button = object.AddComponent<UIButton>();
  Label(scene, object, "Text", text, size.y * 0.55f);
  return button;
}

void PlayButton(Scene& scene, SceneObject& screen) {
  UIButton& play = Button(scene, screen, "PlayButton", "PLAY", {0.5f, 0.42f}, {560, 180}, {}, kPlayColor);
  play.onClick.Add([] {
    ServiceRegistry::Instance->Sound().Play(SoundCue::Button);
    GameManager::Instance->PlayingGame();
  });
}

void DifficultySelector(Scene& scene, SceneObject& screen) {
  SceneObject& selector = scene.CreateObject("DifficultySelector", &screen);
  Place(selector, {0.5f, 0.1f}, {760, 260});
  SceneObject& caption = scene.CreateObject("Caption", &selector);
  Place(caption, {0.5f, 1}, {760, 70}, {0, -35});
  caption.AddComponent<UIText>().text = "DIFFICULTY";
  caption.GetComponent<UIText>()->fontSize = 52;

  SceneObject& level = scene.CreateObject("Level", &selector);
  Place(level, {0.5f, 0.35f}, {200, 150});
  UIText& levelText = level.AddComponent<UIText>();
  levelText.text = "1";
  levelText.fontSize = 110;
  levelText.outline = 4;

  Difficultylevel& difficulty = selector.AddComponent<Difficultylevel>();
  difficulty.displayDifficultyLvl = &levelText;
  difficulty.minusOne = &Button(scene, selector, "MinusButton", "-", {0.5f, 0.35f}, {170, 150}, {-230, 0}, kStepColor);
  difficulty.plusOne = &Button(scene, selector, "PlusButton", "+", {0.5f, 0.35f}, {170, 150}, {230, 0}, kStepColor);
  Difficultylevel* target = &difficulty;
  difficulty.minusOne->onClick.Add([target] { target->MinusOne(); });
  difficulty.plusOne->onClick.Add([target] { target->PlusOne(); });
}

}  // namespace

void BuildStartScreen(Scene& scene) {
  SceneObject& screen = scene.CreateObject("StartScreen");
  PlayButton(scene, screen);
  DifficultySelector(scene, screen);
  scene.CreateObject("StartScreenSwitch").AddComponent<StartScreenSwitch>().screen = &screen;
}

}  // namespace nf
