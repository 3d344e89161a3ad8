// Frame drawing in the fixed order background, world, UI, with a sort that
// reuses one buffer, and the particle step.
#include "platform/render_system.hpp"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "platform/camera.hpp"
#include "platform/draw_context.hpp"
#include "platform/particle_system.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/text_cache.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

constexpr int kSoftDotPixels = 64;
constexpr int kRingPixels = 256;

// The last entry takes the place of the one leaving; `slotOf` reads and
// writes where an entry's owner is listed.
template <typename T>
void SwapRemove(std::vector<T>& list, std::size_t& slot, const auto& slotOf) {
  if (slot >= list.size()) return;
  if (slot != list.size() - 1) {
    list[slot] = list.back();
    slotOf(list[slot]) = slot;
  }
  list.pop_back();
  slot = static_cast<std::size_t>(-1);
}

}  // namespace

RenderSystem::RenderSystem(World& world) : world_(world) {
  drawables_.reserve(1024);
  spritesToPrepare_.reserve(256);
  order_.reserve(1024);
  // Every live coin keeps its sparkle registered, beside the bursts in flight.
  particles_.reserve(256);
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::Add(WorldDrawable& drawable) {
  assert(drawable.renderSlot_ == WorldDrawable::kUnlisted && "RenderSystem::Add: a drawable registers once, on enable");
  drawable.renderSlot_ = drawables_.size();
  drawables_.push_back({&drawable, nextSerial_++});
}

void RenderSystem::Remove(WorldDrawable& drawable) {
  SwapRemove(drawables_, drawable.renderSlot_, [](Entry& e) -> std::size_t& { return e.drawable->renderSlot_; });
}

void RenderSystem::AddParticles(ParticleSystem& system) {
  assert(system.particleSlot_ == WorldDrawable::kUnlisted && "RenderSystem::AddParticles: a system registers once");
  system.particleSlot_ = particles_.size();
  particles_.push_back(&system);
}

void RenderSystem::RemoveParticles(ParticleSystem& system) {
  SwapRemove(particles_, system.particleSlot_, [](ParticleSystem* p) -> std::size_t& { return p->particleSlot_; });
}

void RenderSystem::Update(float dt) {
  // From the end: a system that returns itself to its pool when its burst
  // ends leaves in its own step, and only an entry already stepped moves into
  // its place.
  for (std::size_t i = particles_.size(); i-- > 0;) particles_[i]->Simulate(dt);
}

void RenderSystem::PrepareScaledText(float maxPixelSize, float outlineShare) {
  for (const TextSteps& t : textSteps_) {
    if (t.outlineShare == outlineShare && t.maxPixelSize >= maxPixelSize) return;
  }
  textSteps_.push_back({maxPixelSize, outlineShare, TextCache::kFirstSizeStep});
}

void RenderSystem::PrepareSprite(const SpritePtr& sprite) {
  // A run that never draws keeps no more than the room made for them.
  if (!sprite || spritesToPrepare_.size() == spritesToPrepare_.capacity()) return;
  // Every clone of a template asks for the same sprite: once is enough.
  for (const SpritePtr& s : spritesToPrepare_) {
    if (s == sprite) return;
  }
  spritesToPrepare_.push_back(sprite);
}

bool RenderSystem::PrepareAhead(DrawContext& ctx) {
  const auto start = std::chrono::steady_clock::now();
  while (PrepareOnePiece(ctx)) {
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    if (spent.count() >= kPrepareBudgetMs) return true;
  }
  return false;
}

bool RenderSystem::PrepareOnePiece(DrawContext& ctx) {
  // Sprites first, from the end: cheap to drop from the list, and the
  // templates' art is what the first ball and coin of play draw.
  if (!spritesToPrepare_.empty()) {
    ctx.Prepare(*spritesToPrepare_.back());
    spritesToPrepare_.pop_back();
    return true;
  }
  for (TextSteps& t : textSteps_) {
    if (t.nextStep == 0) continue;
    t.nextStep = ctx.Text().PrepareStep(t.nextStep, t.maxPixelSize, t.outlineShare);
    return true;
  }
  return ctx.Text().PrepareDigits();
}

void RenderSystem::DrawFrame(DrawContext& ctx) {
  if (framesDrawn_ > 0) PrepareAhead(ctx);
  ctx.Text().DeferDigits(framesDrawn_ == 0);
  const Camera* camera = world_.MainCamera();
  const Vec2 savedOffset = ctx.Offset();
  ctx.SetOffset({});
  DrawBackground(ctx, camera);
  if (camera) {
    ctx.SetOffset(WorldDrawOffset());
    DrawWorld(ctx, *camera);
    ctx.SetOffset({});
  }
  if (drawUi) drawUi(ctx);
  ctx.SetOffset(savedOffset);
  ctx.Text().DeferDigits(false);
  ++framesDrawn_;
}

Vec2 RenderSystem::WorldDrawOffset() const {
  return worldOffset + shake_.Offset(world_.time.Now(), static_cast<float>(world_.screen.width));
}

void RenderSystem::DrawBackground(DrawContext& ctx, const Camera* camera) {
  if (!camera) {
    ctx.Clear({0, 0, 0, 1});
    return;
  }
  ctx.Clear(camera->backgroundColor);
  if (background) background(ctx, *camera);
}

void RenderSystem::DrawWorld(DrawContext& ctx, const Camera& camera) {
  // The serial makes the order total, so an unstable sort gives a stable result.
  order_.clear();
  for (const Entry& e : drawables_) order_.push_back({e.drawable->SortingOrder(), e.serial, e.drawable});
  std::sort(order_.begin(), order_.end(), [](const Ordered& a, const Ordered& b) {
    return a.order != b.order ? a.order < b.order : a.serial < b.serial;
  });
  for (const Ordered& o : order_) o.drawable->Draw(ctx, camera);
}

SpritePtr RenderSystem::SoftDotSprite() {
  if (!softDot_) {
    auto dot = Sprite::Make("SoftDot", kSoftDotPixels, kSoftDotPixels, {1, 1});
    const float c = kSoftDotPixels * 0.5f;
    paint::GlowDot(*dot, {c, c}, c, {1, 1, 1, 1});
    paint::FillCircle(*dot, {c, c}, c * 0.35f, Color{1, 1, 1, 0.6f});
    paint::BleedEdges(*dot);
    softDot_ = std::move(dot);
  }
  return softDot_;
}

SpritePtr RenderSystem::RingSprite() {
  if (!ring_) {
    auto ring = Sprite::Make("Ring", kRingPixels, kRingPixels, {1, 1});
    const float c = kRingPixels * 0.5f;
    paint::StrokeRing(*ring, {c, c}, c - 8, 6, Color{1, 1, 1, 1});
    paint::StrokeRing(*ring, {c, c}, c - 8, 14, Color{1, 1, 1, 0.35f});
    paint::BleedEdges(*ring);
    ring_ = std::move(ring);
  }
  return ring_;
}

std::uint32_t RenderSystem::NextEffectSeed() {
  // A Weyl step: every system gets a different, repeatable seed.
  effectSeed_ += 0x6d2b79f5u;
  return effectSeed_ | 1u;
}

}  // namespace nf
