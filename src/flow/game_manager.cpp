// GameManager's own life: the singleton, the state and its event, start-up,
// the flow operations, scene loads and the screenshot texture.
#include "flow/game_manager.hpp"

#include <cassert>

#include "field/boost_up_controller.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/file_io.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/texture.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {

void GameManager::OnCreate() {
  if (Instance && Instance != this) Instance->Object().DestroyNow();
  Instance = this;
}

void GameManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GameManager::OnStart() {
  GetWorld().time.SetTargetFrameRate(60);
  ServiceRegistry::Instance->Score().Reset();
  ReservePools({});
  PrepareGame();
}

void GameManager::SetGameState(nf::GameState value) {
  if (value == gameState_) return;
  // Stored before the event, so every handler already reads the new state.
  gameState_ = value;
  GameStateChanged.Invoke(value);
}

void GameManager::PrepareGame() {
  SetGameState(nf::GameState::Prepare);
  isRevive_ = false;
  currentBallFallingSpeed = originalBallFallingSpeed;
  WorkOutSpawnLine();
  MakeWeapons();
  if (isRestart) PlayingGame();
}

void GameManager::WorkOutSpawnLine() {
  assert(ballTemplate && "GameManager: the scene must set ballTemplate");
  const CircleCollider* collider = ballTemplate->GetComponent<CircleCollider>();
  assert(collider && "GameManager: the ball template needs a CircleCollider");
  // The collider's own radius: a full-size ball at the edge still fits.
  const float r = collider->radius;
  const Camera& camera = *GetWorld().MainCamera();
  const Vec3 topLeft = camera.ViewportToWorldPoint({0, 1, 0});
  const Vec3 topRight = camera.ViewportToWorldPoint({1, 1, 0});
  leftPoint = topLeft.x + r;
  rightPoint = topRight.x - r;
  yPos = topLeft.y + r + 0.5f;
}

void GameManager::MakeWeapons() {
  SceneObject* const templates[] = {missileTemplate, bombTemplate, laserTemplate};
  BoostUpController** const slots[] = {&missileControl, &bombControl, &laserControl};
  Scene& scene = Object().GetScene();
  for (int i = 0; i < 3; ++i) {
    assert(templates[i] && "GameManager: the scene must set the three weapon templates");
    SceneObject& clone = scene.Clone(*templates[i], {0, 0, 0});
    *slots[i] = clone.GetComponent<BoostUpController>();
    assert(*slots[i] && "GameManager: a weapon template needs a BoostUpController");
    clone.SetActive(false);
  }
}

void GameManager::PlayingGame() {
  // A continued game is the same game; a new one counts once.
  if (!isRevive_) {
    ++counts.gamesStarted;
    counts.lossesPerGame.push_back(0);
  }
  SetGameState(nf::GameState::Playing);
  StartSequence(CreateBalls());
  StartSequence(IncreaseBallFallingSpeed());
}

void GameManager::CountLoss() const {
  if (gameState_ == nf::GameState::Playing && !counts.lossesPerGame.empty()) ++counts.lossesPerGame.back();
}

void GameManager::Revive() {
  CountLoss();
  SetGameState(nf::GameState::Revive);
  ServiceRegistry::Instance->Sound().Play(SoundCue::GameOver);
}

void GameManager::GameOver() {
  CountLoss();
  SetGameState(nf::GameState::GameOver);
  isRestart = false;
  ServiceRegistry::Instance->Sound().Play(SoundCue::GameOver);
}

void GameManager::SetContinueGame() {
  isRevive_ = true;
  PlayingGame();
}

void GameManager::CoinGameState() { SetGameState(nf::GameState::Coin); }
void GameManager::LaserGameState() { SetGameState(nf::GameState::Laser); }
void GameManager::BombGameState() { SetGameState(nf::GameState::Bomb); }
void GameManager::MissileGameState() { SetGameState(nf::GameState::Missile); }

void GameManager::LoadScene(std::string sceneName, float delay) {
  StartSequence(LoadingScene(std::move(sceneName), delay));
}

Sequence GameManager::LoadingScene(std::string sceneName, float delay) {
  co_await Seconds(delay);
  GetWorld().LoadScene(sceneName);
}

std::shared_ptr<Texture2D> GameManager::LoadedScrenshot() {
  const World& world = GetWorld();
  auto texture = std::make_shared<Texture2D>(world.screen.width, world.screen.height);
  // A missing or undecodable file leaves the texture fully transparent at the
  // screen's size, so the game-over screen stays whole without a picture.
  if (auto bytes = ReadAllBytes(ServiceRegistry::Instance->Share().ScreenshotPath())) texture->LoadImage(*bytes);
  return texture;
}

}  // namespace nf
