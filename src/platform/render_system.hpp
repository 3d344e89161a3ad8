// The frame's drawing: background, world sprites and particles by sorting
// order through the main camera, then the UI; also advances particles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/math.hpp"
#include "platform/screen_shake.hpp"
#include "platform/sprite.hpp"

namespace nf {

class Camera;
class DrawContext;
class ParticleSystem;
class World;

// Something drawn in the world pass (a sprite renderer, a particle system).
class WorldDrawable {
 public:
  virtual int SortingOrder() const = 0;
  virtual void Draw(DrawContext& ctx, const Camera& camera) = 0;

 protected:
  ~WorldDrawable() = default;

 private:
  friend class RenderSystem;
  // Where the render system keeps it while registered, so that leaving is a
  // swap with the last entry rather than a search.
  static constexpr std::size_t kUnlisted = static_cast<std::size_t>(-1);
  std::size_t renderSlot_ = kUnlisted;
};

class RenderSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // After the frame's sequences: particles move on by `dt`.
  void Update(float dt);
  void DrawFrame(DrawContext& ctx);

  // Replaces the plain camera colour (the game's gradient and stars).
  std::function<void(DrawContext&, const Camera&)> background;
  // Drawn over the world, with no shake offset.
  std::function<void(DrawContext&)> drawUi;
  // Shakes the world's sprites and particles on screen only (pixels).
  Vec2 worldOffset;
  // Kicked by explosions; its offset adds to worldOffset in every drawn frame.
  ScreenShake& Shake() { return shake_; }
  // What the world pass is moved by at this moment of world time, in pixels.
  Vec2 WorldDrawOffset() const;

  // Enabled drawables register; equal sorting orders draw in registration
  // order. Both lists are unordered (removal swaps in the last entry): the
  // draw order comes from the sort in every frame.
  void Add(WorldDrawable& drawable);
  void Remove(WorldDrawable& drawable);
  void AddParticles(ParticleSystem& system);
  void RemoveParticles(ParticleSystem& system);
  std::size_t DrawableCount() const { return drawables_.size(); }

  // Shared images for particle effects, painted on first use.
  SpritePtr SoftDotSprite();
  SpritePtr RingSprite();
  // Seeds for effect randomness, apart from the game's Random so that effects
  // never shift the game's draws.
  std::uint32_t NextEffectSeed();

  std::uint64_t FramesDrawn() const { return framesDrawn_; }

  // World labels that will be drawn at up to `maxPixelSize` with outlines of
  // `outlineShare`: their glyphs are made ready ahead (TextCache::PrepareStep),
  // before play rather than at a first size in it.
  void PrepareScaledText(float maxPixelSize, float outlineShare);
  // A sprite that will be drawn: its drawn form is made ahead
  // (DrawContext::Prepare), before its first draw in play.
  void PrepareSprite(const SpritePtr& sprite);
  // A slice of what was asked for ahead, about kPrepareBudgetMs of it (at
  // least one piece), so that the first frame waits for none of it and no
  // later frame runs long: every drawn frame after the first takes a slice
  // before it draws. A frame drawing what is not ready yet makes it as it
  // draws, the same pixels. True while something may be left.
  bool PrepareAhead(DrawContext& ctx);
  static constexpr double kPrepareBudgetMs = 4.0;

 private:
  struct Entry {
    WorldDrawable* drawable;
    std::uint64_t serial;
  };
  struct Ordered {
    int order;
    std::uint64_t serial;
    WorldDrawable* drawable;
  };

  void DrawBackground(DrawContext& ctx, const Camera* camera);
  void DrawWorld(DrawContext& ctx, const Camera& camera);

  World& world_;
  ScreenShake shake_;
  std::vector<Entry> drawables_;  // any order; each entry's serial is its registration
  std::vector<Ordered> order_;    // reused every frame
  std::vector<ParticleSystem*> particles_;
  SpritePtr softDot_;
  SpritePtr ring_;
  std::uint64_t nextSerial_ = 0;
  std::uint32_t effectSeed_ = 0x9e3779b9u;
  std::uint64_t framesDrawn_ = 0;
  // One piece of PrepareAhead; false when nothing was left to do.
  bool PrepareOnePiece(DrawContext& ctx);

  // Label glyphs asked for, and the size step each is to make next (0 once
  // all are made). A request covered by an earlier one adds nothing.
  struct TextSteps {
    float maxPixelSize;
    float outlineShare;
    int nextStep;
  };
  std::vector<TextSteps> textSteps_;
  std::vector<SpritePtr> spritesToPrepare_;
};

}  // namespace nf
