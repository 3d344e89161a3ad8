// ScreenShake: a short, decaying wobble of the drawn world, worked out from the
// world's clock when a frame is drawn; nothing the game logic reads moves.
#pragma once
#include <array>
#include <cstddef>

#include "platform/math.hpp"

namespace nf {

// How hard and how long one kick shakes: `strength` is the largest offset as
// a share of the screen's width, so a shake looks the same on every screen.
struct ShakeKick {
  float strength = 0;
  float seconds = 0;
};

class ScreenShake {
 public:
  // Starts `kick` at `now`. A kick weaker than what is left of the running
  // one leaves that one alone, so a small burst never cuts a big one short.
  void Kick(double now, ShakeKick kick);
  // Notes an impact at `now` and answers how many of the latest impacts fell
  // within `window` seconds up to it, this one included.
  int CountImpact(double now, double window);
  // The offset of the drawn world in pixels on a screen `screenWidth` wide:
  // exactly zero once the shake has died away.
  Vec2 Offset(double now, float screenWidth) const;
  bool Active(double now) const;

 private:
  static constexpr std::size_t kImpactsKept = 8;

  // Share of the strength still to come at `now`, 0 when over.
  float Remaining(double now) const;

  ShakeKick kick_;
  double start_ = 0;
  std::array<double, kImpactsKept> impacts_{};
  std::size_t impactCount_ = 0;  // ever noted; the ring holds the latest
};

}  // namespace nf
