// One recipe per template object; a clone runs the same recipe, so every
// reference inside it (a ball's label, an item's renderer) is wired anew.
#include "scenes/templates.hpp"

#include <vector>

#include "field/ball_controller.hpp"
#include "field/boost_up_controller.hpp"
#include "field/bullet_controller.hpp"
#include "field/item_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/collider.hpp"
#include "platform/layers.hpp"
#include "scenes/field_contacts.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world_text.hpp"
#include "scenes/art/art.hpp"

namespace nf {
namespace {

// What blocks the spawn line: balls and coins.
const int kOverlapLayer = NameToLayer("Overlap");

// The drawn number: about 0.9 of the ball's radius tall, so it shrinks with
// the ball and stays readable.
constexpr float kNumberHeight = 0.9f * art::kBallRadius;

// A box outline centred on the object, for the weapons' colliders.
std::vector<Vec2> Box(Vec2 size) {
  const Vec2 h = size * 0.5f;
  return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

void BallRecipe(SceneObject& ball) {
  Scene& scene = ball.GetScene();
  ball.SetTag("Ball");
  ball.SetLayer(kOverlapLayer);
  auto& renderer = ball.AddComponent<SpriteRenderer>(art::BallSprite(), draw_order::kBalls);
  auto& collider = ball.AddComponent<CircleCollider>();
  collider.radius = art::kBallRadius;
  collider.contactFilter = FieldContacts(ball.Tag());

  SceneObject& gloss = scene.CreateObject("Gloss", &ball);
  gloss.AddComponent<SpriteRenderer>(art::BallGlossSprite(), draw_order::kBalls + 1);

  SceneObject& label = scene.CreateObject("Number", &ball);
  auto& text = label.AddComponent<WorldText>();
  text.worldHeight = kNumberHeight;
  text.sortingOrder = draw_order::kBalls + 2;

  auto& control = ball.AddComponent<BallController>();
  control.numberText = &text;
  control.spRender = &renderer;
}

void BulletRecipe(SceneObject& bullet) {
  bullet.SetTag("Bullet");
  bullet.AddComponent<SpriteRenderer>(art::BulletSprite(), draw_order::kBullets);
  auto& collider = bullet.AddComponent<CircleCollider>();
  collider.radius = art::kBulletSize.x;
  collider.contactFilter = FieldContacts(bullet.Tag());
  bullet.AddComponent<BulletController>();
}

// A burst of particles in the given look, drawn over the field objects.
void EffectRecipe(SceneObject& effect, void (*look)(ParticleSystem&)) {
  auto& particles = effect.AddComponent<ParticleSystem>();
  look(particles);
  particles.sortingOrder = draw_order::kEffects;
}

void CoinRecipe(SceneObject& coin) {
  Scene& scene = coin.GetScene();
  coin.SetTag("Item");
  coin.SetLayer(kOverlapLayer);
  auto& renderer = coin.AddComponent<SpriteRenderer>(art::CoinSprite(), draw_order::kItems);
  auto& collider = coin.AddComponent<CircleCollider>();
  collider.radius = art::kCoinSize * 0.5f;
  collider.contactFilter = FieldContacts(coin.Tag());
  auto& control = coin.AddComponent<ItemController>();
  control.itemType = ItemType::COIN;
  control.spRender = &renderer;
  // Each coin keeps its own sparkle, made with the coin, so a pickup takes
  // no effect from a pool and no memory.
  SceneObject& sparkle = scene.CreateObject("Sparkle", &coin);
  auto& particles = sparkle.AddComponent<ParticleSystem>();
  art::SetupCoinSparkle(particles);
  control.sparkle = &particles;
}

void PowerUpRecipe(SceneObject& item, ItemType type, art::BadgeKind badge) {
  item.SetTag("Item");
  auto& renderer = item.AddComponent<SpriteRenderer>(art::ItemBadgeSprite(badge), draw_order::kItems);
  auto& collider = item.AddComponent<CircleCollider>();
  collider.radius = art::kBadgeSize * 0.5f;
  collider.contactFilter = FieldContacts(item.Tag());
  auto& control = item.AddComponent<ItemController>();
  control.itemType = type;
  control.spRender = &renderer;
}

// The weapons explode balls through the tag "Destroy" and their collider.
void WeaponRecipe(SceneObject& weapon, BoostUpType type, SpritePtr sprite) {
  weapon.SetTag("Destroy");
  auto& renderer = weapon.AddComponent<SpriteRenderer>(sprite, draw_order::kWeapons);
  auto& control = weapon.AddComponent<BoostUpController>();
  control.boostUpType = type;
  control.spRender = &renderer;
}

template <typename Shape>
Shape& WeaponCollider(SceneObject& weapon) {
  auto& collider = weapon.AddComponent<Shape>();
  collider.contactFilter = FieldContacts(weapon.Tag());
  return collider;
}

void MissileRecipe(SceneObject& missile) {
  WeaponRecipe(missile, BoostUpType::MISSILE, art::MissileSprite());
  // The rocket's body; the flame below it destroys nothing.
  WeaponCollider<PolygonCollider>(missile).SetPoints(Box({art::kMissileSize.x * 0.8f, art::kMissileSize.y * 0.7f}));
}

void BombRecipe(SceneObject& bomb) {
  WeaponRecipe(bomb, BoostUpType::BOMB, art::BombSprite());
  WeaponCollider<CircleCollider>(bomb).radius = art::kBombSize * 0.4f;
}

void LaserRecipe(SceneObject& laser) {
  WeaponRecipe(laser, BoostUpType::LASER, art::LaserSprite());
  WeaponCollider<PolygonCollider>(laser).SetPoints(Box({art::kLaserSize.x * 0.8f, art::kLaserSize.y}));
}

// A template's recipe and the GameManager field that holds it.
struct TemplateEntry {
  const char* name;
  SceneObject* GameManager::*field;
  void (*recipe)(SceneObject&);
};

const TemplateEntry kTemplates[] = {
    {"Ball", &GameManager::ballTemplate, BallRecipe},
    {"Bullet", &GameManager::bulletTemplate, BulletRecipe},
    {"BulletExplode", &GameManager::bulletExplodeTemplate,
     [](SceneObject& o) { EffectRecipe(o, art::SetupBulletHit); }},
    {"BallExplodeParticle", &GameManager::ballExplodeParticleTemplate,
     [](SceneObject& o) { EffectRecipe(o, art::SetupBallExplosion); }},
    {"Coin", &GameManager::coinTemplate, CoinRecipe},
    {"MissileItem", &GameManager::missileItemTemplate,
     [](SceneObject& o) { PowerUpRecipe(o, ItemType::MISSILE, art::BadgeKind::Missile); }},
    {"BombItem", &GameManager::bombItemTemplate,
     [](SceneObject& o) { PowerUpRecipe(o, ItemType::BOMB, art::BadgeKind::Bomb); }},
    {"LaserItem", &GameManager::laserItemTemplate,
     [](SceneObject& o) { PowerUpRecipe(o, ItemType::LASER, art::BadgeKind::Laser); }},
    {"HiddenGunsItem", &GameManager::hiddenGunsItemTemplate,
     [](SceneObject& o) { PowerUpRecipe(o, ItemType::HIDDEN_GUNS, art::BadgeKind::HiddenGuns); }},
    {"Missile", &GameManager::missileTemplate, MissileRecipe},
    {"Bomb", &GameManager::bombTemplate, BombRecipe},
    {"Laser", &GameManager::laserTemplate, LaserRecipe},
};

}  // namespace

void AddGameTemplates(Scene& scene, GameManager& game) {
  for (const TemplateEntry& entry : kTemplates) game.*entry.field = &scene.MakeTemplate(entry.name, entry.recipe);
}

}  // namespace nf
