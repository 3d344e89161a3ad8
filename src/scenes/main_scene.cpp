// The main scene as the scene editor would hold it: every object, its
// components and the values entered for them.
#include "scenes/main_scene.hpp"

#include <iterator>

#include "ads/ad_manager_setup.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "progression/game_prefs.hpp"
#include "progression/items_manager.hpp"
#include "scenes/art/art.hpp"
#include "scenes/art/ship_art.hpp"
#include "scenes/drag_hint_setup.hpp"
#include "scenes/field_contacts.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/templates.hpp"
#include "scenes/ui_drag_setup.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// Half the visible height: a 9 x 16 unit field, so a full-size ball is about
// a quarter of the screen's width across.
constexpr float kOrthographicSize = 8;

// The ship's rows: balls that sink with y + h below the lower limit end the
// game, which puts that line just under the screen for a full-size ball.
constexpr float kShipLimitBottom = -7;
constexpr float kShipLimitTop = -2;
// Low in its rows, so the guns reach a ball for as long as possible before
// it slips under them, yet wholly above the ad banner (the bottom 0.83 units).
constexpr Vec3 kShipStart{0, -6.4f, 0};

// The pace of a game, measured with numfall_first_minute over many seeded
// games. Balls enter as fast as the spawn line has room, and room opens as
// fast as they fall, so the falling speed sets both how many balls come and
// how long one takes to sink: a ship that never moves loses in about 25 s,
// when the first ball beside its line of fire goes under.
constexpr float kFallingSpeed = 0.68f;
// No ball shrinks below this: a smaller one is a target too thin to aim at.
constexpr float kMinBallScale = 0.4f;
// The score of each step in falling speed. The speed rises on every frame
// that the score stands at a multiple, a few frames per step, so the rise per
// frame is small; about 0.2 a step.
constexpr int kEscalationPeriod = 300;
constexpr float kEscalationRise = 0.05f;

// Scale bands: small balls low numbers, big balls high; about five hits a
// ball, which a new ship's guns keep up with only when aimed, and bought
// shooting speed eases. The last band ends above 1, since a drawn scale may
// be exactly 1.
const BallNumberConfig kBallNumberConfig[] = {
    {0.40f, 0.55f, 2, 4},
    {0.55f, 0.70f, 3, 6},
    {0.70f, 0.85f, 4, 8},
    {0.85f, 1.01f, 6, 12},
};

// The five guns: where each sits on the hull and how far it turns out from
// straight up (local up is its firing direction).
struct GunPlacement {
  const char* name;
  SceneObject* PlayerController::*field;
  Vec2 position;
  float degrees;
};

const GunPlacement kGuns[] = {
    {"CenterGun", &PlayerController::centerGun, {0, 0.55f}, 0},
    {"LeftGun", &PlayerController::leftGun, {-0.5f, 0.2f}, 10},
    {"RightGun", &PlayerController::rightGun, {0.5f, 0.2f}, -10},
    {"LeftCenterGun", &PlayerController::leftCenterGun, {-0.27f, 0.4f}, 5},
    {"RightCenterGun", &PlayerController::rightCenterGun, {0.27f, 0.4f}, -5},
};

void BuildCamera(Scene& scene) {
  SceneObject& object = scene.CreateObject("Main Camera");
  object.transform.SetPosition({0, 0, -10});
  object.AddComponent<Camera>().orthographicSize = kOrthographicSize;
  World& world = scene.GetWorld();
  world.Render().background = art::MakeBackground(world);
}

void BuildServices(Scene& scene) {
  // Editor defaults of the services package; a copy that comes with a
  // reloaded scene removes itself.
  SceneObject& registry = scene.CreateObject("ServiceRegistry");
  registry.AddComponent<ServiceRegistry>().makeShipSkins = MakeShipSkins;
  AddAdManager(registry);
  scene.CreateObject("ItemsManager").AddComponent<ItemsManager>();
}

void BuildGameManager(Scene& scene) {
  SceneObject& object = scene.CreateObject("GameManager");
  GameManager& game = object.AddComponent<GameManager>();
  game.originalBallFallingSpeed = kFallingSpeed;
  game.minBallScale = kMinBallScale;
  game.scoreToIncreaseBallFallingSpeed = kEscalationPeriod;
  game.ballFallingSpeedIncreaseFactor = kEscalationRise;
  game.ballNumberConfig.assign(std::begin(kBallNumberConfig), std::end(kBallNumberConfig));
  game.ballColors = art::BallPalette();
  AddGameTemplates(scene, game);
}

void BuildShip(Scene& scene) {
  SceneObject& ship = scene.CreateObject("Player");
  ship.SetTag("Player");
  ship.transform.SetPosition(kShipStart);
  // The selected skin replaces sprite and outline when the game prepares.
  ship.AddComponent<SpriteRenderer>().sortingOrder = draw_order::kShip;
  ship.AddComponent<PolygonCollider>().contactFilter = FieldContacts(ship.Tag());
  PlayerController& player = ship.AddComponent<PlayerController>();
  player.limitBottom = kShipLimitBottom;
  player.limitTop = kShipLimitTop;

  for (const GunPlacement& gun : kGuns) {
    SceneObject& object = scene.CreateObject(gun.name, &ship);
    object.transform.SetLocalPosition(gun.position);
    object.transform.SetLocalEulerAngles({0, 0, gun.degrees});
    object.AddComponent<SpriteRenderer>(art::GunSprite(), draw_order::kShip - 1);
    player.*gun.field = &object;
  }

  SceneObject& glow = scene.CreateObject("EngineGlow", &ship);
  glow.transform.SetLocalPosition({0, -0.45f});
  player.engineGlow = &glow.AddComponent<SpriteRenderer>(art::EngineGlowSprite(), draw_order::kShip - 2);
}

}  // namespace

void BuildMainScene(Scene& scene) {
  // The game's static stores read the store that this app run opened.
  GamePrefs::store = &scene.GetWorld().Prefs();
  BuildCamera(scene);
  // Services and the stock store first: they start before the game controller.
  BuildServices(scene);
  BuildGameManager(scene);
  BuildShip(scene);
  BuildMainUi(scene);
  // The first game shows how to steer, until the first drag.
  AddDragHint(scene);
  // The HUD's weapon buttons may be dragged to where the player likes them.
  AddUiDragger(scene);
}

}  // namespace nf
