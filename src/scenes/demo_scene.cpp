// A small scene that exercises the engine until the game's main scene exists:
// shaded balls bouncing about the field, a label and a button that counts taps.
#include <string>

#include "platform/camera.hpp"
#include "platform/json_writer.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "scenes/scene_table.hpp"

namespace nf {
namespace {

constexpr const char* kDemoScene = "Demo";

// Moves its object in a straight line and turns it back at the edges of the main camera's view.
// The limits are read anew on each frame, so a change in the view's shape takes effect at once.
class Bouncer : public Component {
 public:
  // World units per second; the signs hold the direction and are all that a bounce changes.
  Vec2 velocity;
  void OnFrame() override {
    const Camera* camera = GetWorld().MainCamera();
    if (!camera) return;
    // The margin is half of the 1.6 unit ball sprite, so the ball turns when its sprite, not its
    // centre, meets the edge. With a half height of 8 the centre stays within 7.2 of the middle.
    const Vec2 half = camera->HalfExtents() - Vec2{0.8f, 0.8f};
    Vec3 p = GetTransform().Position();
    p.x += velocity.x * GetWorld().time.Delta();
    p.y += velocity.y * GetWorld().time.Delta();
    // The turn and the clamp below work together. A ball at 7.3 with a limit of 7.2 is turned and
    // put back on 7.2, which no longer counts as outside, so the next frame moves it inward.
    // Without the clamp a shorter next frame could leave it outside and turn it again, holding it
    // at the edge.
    if (p.x < -half.x || p.x > half.x) velocity.x = -velocity.x;
    if (p.y < -half.y || p.y > half.y) velocity.y = -velocity.y;
    p.x = Clamp(p.x, -half.x, half.x);
    p.y = Clamp(p.y, -half.y, half.y);
    GetTransform().SetPosition(p);
  }
};

// Counts taps on the button and shows them on the label.
class TapCounter : public Component {
 public:
  // Must be set before the first frame, as OnFrame writes through it without a check.
  UIText* label = nullptr;
  int taps = 0;
  void OnCreate() override {
    // The button is looked up once, here, so it has to be on the object before this component is
    // added; otherwise no tap is counted.
    if (auto* button = GetComponent<UIButton>()) button->onClick.Add([this] { ++taps; });
  }
  void OnFrame() override { label->text = taps == 0 ? "Tap the button" : "Taps: " + std::to_string(taps); }
};

SpritePtr BallSprite(Color color) {
  auto sprite = Sprite::Make("demo-ball", 128, 128, {1.6f, 1.6f});
  // A radius of 60 around the centre of 128 pixels leaves 4 clear pixels on each side for the
  // ball's edge.
  paint::ShadedCircle(*sprite, {64, 64}, 60, color);
  return sprite;
}

void BuildDemo(Scene& scene) {
  SceneObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.transform.SetPosition({0, 0, -10});
  cameraObject.AddComponent<Camera>().orthographicSize = 8;

  const Color colors[] = {Color::Rgb(0xe63946), Color::Rgb(0x2a9d8f), Color::Rgb(0xf4a261),
                          Color::Rgb(0x8338ec), Color::Rgb(0xffbe0b), Color::Rgb(0x3a86ff)};
  for (int i = 0; i < 6; ++i) {
    SceneObject& ball = scene.CreateObject("Ball " + std::to_string(i));
    // The balls start on a falling diagonal, from (-3, 4) to (3, -3.5). Their speeds differ too,
    // from (1.5, 2.5) to (3.5, 1), so they don't move in step.
    ball.transform.SetPosition({-3.0f + i * 1.2f, 4.0f - i * 1.5f, 0});
    ball.AddComponent<SpriteRenderer>().sprite = BallSprite(colors[i]);
    ball.AddComponent<Bouncer>().velocity = {1.5f + 0.4f * i, 2.5f - 0.3f * i};
  }

  SceneObject& title = scene.CreateObject("Title");
  UIRect& titleRect = title.AddComponent<UIRect>();
  titleRect.anchorMin = titleRect.anchorMax = {0.5f, 0.85f};
  titleRect.sizeDelta = {1000, 160};
  UIText& titleText = title.AddComponent<UIText>();
  titleText.text = "NUMFALL";
  titleText.fontSize = 140;
  titleText.outline = 4;

  SceneObject& label = scene.CreateObject("TapLabel");
  UIRect& labelRect = label.AddComponent<UIRect>();
  labelRect.anchorMin = labelRect.anchorMax = {0.5f, 0.3f};
  labelRect.sizeDelta = {900, 120};
  UIText& labelText = label.AddComponent<UIText>();
  labelText.fontSize = 64;

  SceneObject& button = scene.CreateObject("TapButton");
  UIRect& buttonRect = button.AddComponent<UIRect>();
  buttonRect.anchorMin = buttonRect.anchorMax = {0.5f, 0.18f};
  buttonRect.sizeDelta = {520, 160};
  button.AddComponent<UIImage>().color = Color::Rgb(0x2a9d8f);
  button.AddComponent<UIButton>();
  button.AddComponent<TapCounter>().label = &labelText;
  SceneObject& buttonLabel = scene.CreateObject("TapButtonText", &button);
  UIRect& buttonLabelRect = buttonLabel.AddComponent<UIRect>();
  // Anchors on the parent's corners with no extra size make the text's box follow the button's.
  buttonLabelRect.anchorMin = {0, 0};
  buttonLabelRect.anchorMax = {1, 1};
  buttonLabelRect.sizeDelta = {0, 0};
  UIText& buttonText = buttonLabel.AddComponent<UIText>();
  buttonText.text = "TAP";
  buttonText.fontSize = 72;
}

}  // namespace

void RegisterScenes(World& world) { world.RegisterScene(kDemoScene, 0, BuildDemo); }

std::string FirstSceneName() { return kDemoScene; }

// Reports 0 taps when the world holds no counter, so the field is present either way.
void WriteGameReport(World& world, JsonWriter& json) {
  const TapCounter* counter = world.FindFirst<TapCounter>();
  json.Field("taps", counter ? counter->taps : 0);
}

}  // namespace nf
