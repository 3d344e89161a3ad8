// The worker's list: the scene's art, last asked for first.
#include "scenes/art_ahead.hpp"

#include "scenes/art/art.hpp"
#include "scenes/art/hint_art.hpp"
#include "scenes/main_ui_art.hpp"

namespace nf {
#if !defined(__EMSCRIPTEN__)
namespace {

// The returned sprites are dropped, since each call is made only to fill its static.
void PaintFromTheEnd() {
  art::HintArrowSprite();
  art::HintFingerSprite();
  ui_art::ShipIcon();
  ui_art::IconSprite(ui_art::Icon::Play);
  art::GunSprite();
  art::EngineGlowSprite();
  art::LaserSprite();
  art::BombSprite();
  art::MissileSprite();
  art::ItemBadgeSprite(art::BadgeKind::Missile);
  art::CoinSprite();
}

}  // namespace
#endif

std::future<void> PaintArtAhead() {
#if defined(__EMSCRIPTEN__)
  // An empty future has no shared state, so destroying it waits for nothing.
  return {};
#else
  // The explicit policy matters: the default one may defer the work until someone waits.
  return std::async(std::launch::async, PaintFromTheEnd);
#endif
}

}  // namespace nf
