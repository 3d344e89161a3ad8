// Particle bursts simulated on the CPU in world space: sparks and debris that
// fly out from where the object was when Play was called, fall and fade.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/render_system.hpp"
#include "platform/sprite.hpp"

namespace nf {

class ParticleSystem : public Component, public WorldDrawable {
 public:
  struct Main {
    float startLifetime = 0.6f;  // base lifetime in seconds
    float startLifetimeMultiplier = 1;
    float startSpeedMin = 2, startSpeedMax = 5;  // world units per second
    float startSizeMin = 0.1f, startSizeMax = 0.25f;  // world units across
    Color startColorA{1, 1, 1, 1}, startColorB{1, 1, 1, 1};  // each particle picks between them
    float gravity = 0;  // world units per second squared, pulling down
    float drag = 0;     // share of the speed lost per second
    int maxParticles = 64;
  } main;

  int burstCount = 24;
  float spreadDegrees = 360;  // a cone around the object's up axis
  SpritePtr sprite;           // a soft dot when left empty
  bool additive = false;
  float sizeOverLifetimeEnd = 1;  // size multiplier reached at the end of life
  int sortingOrder = 0;
  bool playOnEnable = false;
  // A pooled effect goes back (its object deactivates) in the step its last
  // particle dies and its ring ends.
  bool deactivateWhenDone = false;

  // The widening, fading ring of an explosion, drawn with the burst.
  bool ring = false;
  float ringRadius = 1.5f;  // world units at the end of life
  Color ringColor{1, 1, 1, 0.8f};

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
    float size = 0;
    Color color;
  };

  // Starts the burst anew at the object's current world position.
  void Play();
  // Ends the burst at once: nothing more is drawn.
  void Stop();
  bool IsPlaying() const { return alive_ > 0 || ringAlive_; }
  // How many bursts have started: tells one use of a pooled effect from the next.
  std::uint64_t Bursts() const { return bursts_; }
  void Simulate(float dt);

  // Every particle lives exactly this long.
  float Lifetime() const { return main.startLifetime * main.startLifetimeMultiplier; }
  std::span<const Particle> Particles() const { return {particles_.data(), alive_}; }

  int SortingOrder() const override { return sortingOrder; }
  void Draw(DrawContext& ctx, const Camera& camera) override;

  void OnCreate() override;
  void OnReserve() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TakeResources();
  float NextUnit();  // [0, 1)
  void Emit(Particle& p, Vec2 origin, float upDegrees);
  void DrawRing(DrawContext& ctx, const Camera& camera, float pixelsPerUnit);

  std::vector<Particle> particles_;  // sized to maxParticles; [0, alive_) live
  std::size_t alive_ = 0;
  float life_ = 0;  // of the burst that is playing
  Vec2 ringCenter_;
  float ringAge_ = 0;
  bool ringAlive_ = false;
  std::uint32_t random_ = 0;
  std::uint64_t bursts_ = 0;
  friend class RenderSystem;
  std::size_t particleSlot_ = static_cast<std::size_t>(-1);  // in the render system's list
};

}  // namespace nf
