// GameManager: the controller of one game in the main scene. Its state and the
// event that announces it, the tunables, start-up, scene loads, the spawner and
// the speed escalation, the pools, effects, drops and weapon launches.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "flow/ball_number_config.hpp"
#include "flow/game_state.hpp"
#include "flow/pool_free_index.hpp"
#include "platform/component.hpp"
#include "platform/event.hpp"
#include "platform/math.hpp"

namespace nf {

class BallController;
class BoostUpController;
class BulletController;
class ItemController;
class ParticleSystem;
class SceneObject;
class Texture2D;

// Counters for the run's report; they span scene loads like the run itself.
struct GamePlayCounts {
  int gamesStarted = 0;
  int ballsSpawned = 0;
  int coinsSpawned = 0;
  int bulletsFired = 0;
  int ballsDestroyed = 0;  // by bullets and weapons, not cleared at the end of a game
  int itemsCollected = 0;  // coins and power-ups the ship touched
  std::vector<int> lossesPerGame;  // balls lost in each game (a revived game loses twice)
  int hiddenGunsDropped = 0;
  int missilesDropped = 0;
  int bombsDropped = 0;
  int lasersDropped = 0;
};

class GameManager : public Component {
 public:
  using PlayCounts = GamePlayCounts;

  static inline GameManager* Instance = nullptr;
  static inline Event<nf::GameState> GameStateChanged;
  // What the ship, the screens and the ads hold while enabled: `Handler`, a
  // method of the owner's, runs on every change until the subscription goes.
  // The handler keeps one pointer, so subscribing never allocates.
  template <auto Handler, typename Owner>
  static Subscription<nf::GameState> SubscribeGameStateChanged(Owner& owner) {
    return Subscription<nf::GameState>(GameStateChanged, [&owner](nf::GameState state) { (owner.*Handler)(state); });
  }
  static inline bool isRestart = false;
  static inline PlayCounts counts;
  // Between tests: a fresh app run.
  static void ResetStatics() {
    Instance = nullptr;
    GameStateChanged.Reset();
    isRestart = false;
    counts = GamePlayCounts{};
  }

  // Tunables, at the defaults of a freshly made controller.
  float minBallScale = 0.3f;
  float originalBallFallingSpeed = 1.5f;
  float maxBallFallingSpeed = 15.0f;
  float ballFallingSpeedIncreaseFactor = 1.0f;
  int scoreToIncreaseBallFallingSpeed = 500;
  float missileMovingSpeed = 30.0f;
  float bombMovingSpeed = 5.0f;
  float laserMovingSpeed = 25.0f;
  float doubleGunsTime = 10.0f;
  float tripleGunsTime = 5.0f;
  float fourGunsTime = 4.0f;
  float fiveGunsTime = 3.0f;
  float reviveCountDownTime = 4.0f;
  float coinFequency = 0.1f;
  float hiddenGunsFrequency = 0.1f;
  float boostUpFrequency = 0.01f;

  // Set by the scene: at least four bands (only the first four count) and at
  // least one colour.
  std::vector<BallNumberConfig> ballNumberConfig;
  std::vector<Color> ballColors;
  SceneObject* ballTemplate = nullptr;
  SceneObject* bulletTemplate = nullptr;
  SceneObject* bulletExplodeTemplate = nullptr;
  SceneObject* ballExplodeParticleTemplate = nullptr;
  SceneObject* coinTemplate = nullptr;
  SceneObject* missileItemTemplate = nullptr;
  SceneObject* bombItemTemplate = nullptr;
  SceneObject* laserItemTemplate = nullptr;
  SceneObject* hiddenGunsItemTemplate = nullptr;
  SceneObject* missileTemplate = nullptr;
  SceneObject* bombTemplate = nullptr;
  SceneObject* laserTemplate = nullptr;

  // Pools: a member is free exactly when its scene object is inactive.
  std::vector<BallController*> listBallControl;
  std::vector<BulletController*> listBulletControl;
  std::vector<ParticleSystem*> listBulletExplode;
  std::vector<ParticleSystem*> listBallExplodeParticle;
  std::vector<ItemController*> listCoin;
  std::vector<ItemController*> listHiddenGunsItem;
  std::vector<ItemController*> listBombItem;
  std::vector<ItemController*> listLaserItem;
  std::vector<ItemController*> listMissileItem;

  // The one object of each weapon, made by PrepareGame; idle while inactive.
  BoostUpController* missileControl = nullptr;
  BoostUpController* bombControl = nullptr;
  BoostUpController* laserControl = nullptr;

  // The spawn line, worked out from the camera by PrepareGame.
  float leftPoint = 0;
  float rightPoint = 0;
  float yPos = 0;
  float currentBallFallingSpeed = 0;

  // The state: writing the current value again raises nothing; a new value is
  // stored first, then GameStateChanged is raised with it.
  nf::GameState GameState() const { return gameState_; }
  void SetGameState(nf::GameState value);
  bool IsRevive() const { return isRevive_; }

  // Flow.
  void PrepareGame();
  void PlayingGame();
  void Revive();
  void GameOver();
  void SetContinueGame();
  void CoinGameState();
  void LaserGameState();
  void BombGameState();
  void MissileGameState();
  void LoadScene(std::string sceneName, float delay);
  Sequence LoadingScene(std::string sceneName, float delay);
  // A new texture from the screenshot file; a missing or undecodable file
  // gives a transparent texture of the screen's size.
  std::shared_ptr<Texture2D> LoadedScrenshot();

  // Spawner and escalation, started by PlayingGame.
  Sequence CreateBalls();
  Sequence IncreaseBallFallingSpeed();

  // Pools: each returns an inactive member, cloning one when all are in use.
  // The caller sets it up and activates it before the next take.
  BallController* GetBallControl();
  BulletController* GetBulletControl();
  ParticleSystem* GetBulletExplode();
  ParticleSystem* GetBallExplodeParticle();
  ItemController* GetCoinItem();
  ItemController* GetHiddenGunsItem();
  ItemController* GetMissileItem();
  ItemController* GetBombItem();
  ItemController* GetLaserItem();

  // Clones made ready for each pool before play (Scene::Reserve), so that a
  // pool growing in the middle of a game takes no memory. The defaults are
  // the peaks of long autoplay runs with room to spare.
  struct PoolReserve {
    std::size_t balls = 48;
    std::size_t bullets = 32;
    std::size_t bulletHits = 48;
    std::size_t ballExplosions = 48;
    std::size_t coins = 16;
    std::size_t eachItem = 8;  // of every power-up kind
  };
  void ReservePools(const PoolReserve& reserve);

  // Effects, drops and launches; positions get a depth of 0.
  void PlayBallExplode(Vec3 position);
  void PlayBulletExplore(Vec3 position, Vec2 lookdir);
  Sequence PlayBallExplodeParticle(ParticleSystem* par);
  Sequence PlayBulletExploreParticle(Vec3 position, Vec2 lookDir);
  void FireBullet(Vec3 position, Vec2 movingDirection);
  void CreateBoostUp(Vec3 pos);
  void CreateMissile(Vec3 pos);
  void CreateBomb(Vec3 pos);
  void CreateLaser(Vec3 pos);

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void MakeWeapons();
  // A ball lost in play, for the run's report.
  void CountLoss() const;
  void WorkOutSpawnLine();
  // The overlap check of the spawner at the object's current position.
  bool SpawnPointFree(const SceneObject& object, float radius) const;
  // Places a ball's scale, colour and number for scale s (a new try).
  void DressBall(BallController& ball, float s);
  void SpreadFallingSpeed();

  // The free members of each pool above, by place in its list.
  struct FreeIndexes {
    PoolFreeIndex balls, bullets, bulletHits, ballExplosions, coins, hiddenGuns, bombItems, laserItems, missileItems;
  } free_;

  nf::GameState gameState_ = nf::GameState::GameOver;
  bool isRevive_ = false;
  std::vector<ItemController*> foundItems_;  // reused by the escalation
};

}  // namespace nf
