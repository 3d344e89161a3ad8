// The burst: particles emitted all at once into a fixed array, moved by
// velocity, gravity and drag, removed by swapping with the last live one.
#include "platform/particle_system.hpp"

#include <algorithm>

#include "platform/camera.hpp"
#include "platform/draw_context.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

// Frame times summed in float drift below the exact lifetime (thirty
// 1/60 s steps make 0.49999...); without this a particle lives a frame long.
constexpr float kAgeTolerance = 1e-4f;
// Particles fade out over the last part of their life.
constexpr float kFadeShare = 0.35f;
// Rings wider than this are drawn without keeping a resampled copy.
constexpr float kSharedRingPixels = 64;

}  // namespace

// The images are painted, and made ready for drawing, when the effect is
// made rather than at its first burst mid-game; a pooled effect built ahead
// of need does all of it then.
void ParticleSystem::OnCreate() { TakeResources(); }
void ParticleSystem::OnReserve() { TakeResources(); }

void ParticleSystem::TakeResources() {
  RenderSystem& render = GetWorld().Render();
  if (!sprite) sprite = render.SoftDotSprite();
  render.PrepareSprite(sprite);
  render.PrepareSprite(render.RingSprite());
  particles_.resize(static_cast<std::size_t>(std::max(0, main.maxParticles)));
}

void ParticleSystem::OnEnable() {
  GetWorld().Render().Add(*this);
  GetWorld().Render().AddParticles(*this);
  if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
  // A pooled effect that comes back must not show the old burst.
  Stop();
  GetWorld().Render().RemoveParticles(*this);
  GetWorld().Render().Remove(*this);
}

float ParticleSystem::NextUnit() {
  if (random_ == 0) random_ = GetWorld().Render().NextEffectSeed();
  // xorshift32: effects need variety, not quality, and must not draw from the game's Random.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(Particle& p, Vec2 origin, float upDegrees) {
  const float angle = upDegrees + (NextUnit() - 0.5f) * spreadDegrees;
  const float speed = Lerp(main.startSpeedMin, main.startSpeedMax, NextUnit());
  p.position = origin;
  p.velocity = Rotate({0, 1}, angle) * speed;
  p.age = 0;
  p.size = Lerp(main.startSizeMin, main.startSizeMax, NextUnit());
  const float pick = NextUnit();
  const Color a = main.startColorA, b = main.startColorB;
  p.color = {Lerp(a.r, b.r, pick), Lerp(a.g, b.g, pick), Lerp(a.b, b.b, pick), Lerp(a.a, b.a, pick)};
}

void ParticleSystem::Play() {
  const std::size_t capacity = static_cast<std::size_t>(std::max(0, main.maxParticles));
  // Grows only when the set-up raised the maximum; a replay reuses the array.
  if (particles_.size() < capacity) particles_.resize(capacity);
  life_ = Lifetime();
  const Transform& t = GetTransform();
  const Vec2 origin = t.Position().xy();
  const float up = t.EulerAngles().z;
  alive_ = life_ > 0 ? std::min(capacity, static_cast<std::size_t>(std::max(0, burstCount))) : 0;
  for (std::size_t i = 0; i < alive_; ++i) Emit(particles_[i], origin, up);
  ringCenter_ = origin;
  ringAge_ = 0;
  ringAlive_ = ring && life_ > 0;
  ++bursts_;
}

void ParticleSystem::Stop() {
  alive_ = 0;
  ringAlive_ = false;
}

void ParticleSystem::Simulate(float dt) {
  if (!IsPlaying()) return;
  const float keep = main.drag > 0 ? std::max(0.0f, 1 - main.drag * dt) : 1;
  for (std::size_t i = 0; i < alive_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age + kAgeTolerance >= life_) {
      p = particles_[--alive_];
      continue;
    }
    p.velocity.y -= main.gravity * dt;
    p.velocity = p.velocity * keep;
    p.position += p.velocity * dt;
    ++i;
  }
  if (ringAlive_) {
    ringAge_ += dt;
    ringAlive_ = ringAge_ + kAgeTolerance < life_;
  }
  if (deactivateWhenDone && !IsPlaying()) Object().SetActive(false);
}

void ParticleSystem::Draw(DrawContext& ctx, const Camera& camera) {
  if (!IsPlaying()) return;
  const float pixelsPerUnit = 1.0f / camera.UnitsPerPixel();
  if (ringAlive_) DrawRing(ctx, camera, pixelsPerUnit);
  const Sprite* image = sprite.get();
  if (!image) return;
  SpriteDrawOptions options;
  options.additive = additive;
  for (std::size_t i = 0; i < alive_; ++i) {
    const Particle& p = particles_[i];
    const float t = Clamp01(p.age / life_);
    const float px = p.size * Lerp(1, sizeOverLifetimeEnd, t) * pixelsPerUnit;
    const Vec3 at = camera.WorldToScreenPoint(p.position);
    const Color c{p.color.r, p.color.g, p.color.b, p.color.a * Clamp01((1 - t) / kFadeShare)};
    ctx.DrawSprite(*image, {at.x - px * 0.5f, at.y - px * 0.5f, px, px}, c, options);
  }
}

void ParticleSystem::DrawRing(DrawContext& ctx, const Camera& camera, float pixelsPerUnit) {
  const SpritePtr image = GetWorld().Render().RingSprite();
  const float t = Clamp01(ringAge_ / life_);
  const float grow = 1 - (1 - t) * (1 - t);  // fast at first, easing out
  const float px = 2 * ringRadius * grow * pixelsPerUnit;
  const Vec3 at = camera.WorldToScreenPoint(ringCenter_);
  const Color c{ringColor.r, ringColor.g, ringColor.b, ringColor.a * (1 - t)};
  SpriteDrawOptions options;
  options.additive = additive;
  // Small rings widen through a few whole-pixel sizes that many bursts share
  // at once; a big one is alone at its size, which changes every frame.
  options.passing = px > kSharedRingPixels;
  ctx.DrawSprite(*image, {at.x - px * 0.5f, at.y - px * 0.5f, px, px}, c, options);
}

}  // namespace nf
