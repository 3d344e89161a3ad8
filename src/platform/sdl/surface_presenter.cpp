// The surface presenter. The window's memory is written directly, with the
// canvas's bytes moved to the window's channel order; the last frame shown is
// kept beside it, so finding what changed is a plain byte comparison.
#include "platform/sdl/surface_presenter.hpp"

#include <algorithm>
#include <cstring>

#include "platform/sdl/changed_tiles.hpp"

namespace nf {
namespace {

constexpr int kBytesPerPixel = 4;
// Room for this many rectangles drawn again per run of tiles a frame can
// have: a frame drawn in more pieces is compared tile by tile.
constexpr std::size_t kDrawnRectsPerTileRun = 4;

// 8-bit channels anywhere in a 32-bit pixel: what every desktop window has.
bool EightBitChannels(const SDL_PixelFormat& f) {
  return f.BytesPerPixel == kBytesPerPixel && f.Rloss == 0 && f.Gloss == 0 && f.Bloss == 0;
}

// One row of RGBA32 pixels in the window's order; the window is opaque.
void PackRow(const std::uint8_t* from, std::uint32_t* to, int count, const SDL_PixelFormat& f) {
  const std::uint32_t opaque = f.Amask;
  for (int i = 0; i < count; ++i, from += kBytesPerPixel) {
    to[i] = (std::uint32_t{from[0]} << f.Rshift) | (std::uint32_t{from[1]} << f.Gshift) |
            (std::uint32_t{from[2]} << f.Bshift) | opaque;
  }
}

std::uint8_t* PixelOf(const SDL_Surface& s, int x, int y) {
  return static_cast<std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch + x * kBytesPerPixel;
}

}  // namespace

bool SurfacePresenter::Fits(const SDL_Surface* window, const SDL_Surface& frame, SDL_Rect field) const {
  return window != nullptr && !SDL_MUSTLOCK(window) && EightBitChannels(*window->format) &&
         frame.format->format == SDL_PIXELFORMAT_RGBA32 && frame.w == field.w && frame.h == field.h &&
         field.x >= 0 && field.y >= 0 && field.x + field.w <= window->w && field.y + field.h <= window->h;
}

bool SurfacePresenter::Show(const SDL_Surface& frame, SDL_Rect field, const std::vector<SoftCanvas::Box>* drawn) {
  SDL_Surface* window = SDL_GetWindowSurface(window_);
  if (!Fits(window, frame, field)) {
    whole_ = true;
    return false;
  }
  const std::size_t bytes = static_cast<std::size_t>(frame.w) * frame.h * kBytesPerPixel;
  // A new surface (a resize) or a moved field holds nothing of the last frame.
  const bool moved = window != surface_ || window->w != surfaceW_ || window->h != surfaceH_ || field.x != field_.x ||
                     field.y != field_.y || field.w != field_.w || field.h != field_.h;
  if (whole_ || moved || shown_.size() != bytes) {
    ShowWhole(*window, frame, field);
  } else {
    ShowChanged(*window, frame, field, drawn);
  }
  return true;
}

void SurfacePresenter::ShowWhole(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect field) {
  const std::size_t bytes = static_cast<std::size_t>(frame.w) * frame.h * kBytesPerPixel;
  if (shown_.size() != bytes) {
    shown_.assign(bytes, 0);
    rects_.clear();
    rects_.reserve(MaxTileRuns(frame.w, frame.h) * kDrawnRectsPerTileRun);
    drawnTiles_.assign(static_cast<std::size_t>(TilesAcross(frame.w)) * static_cast<std::size_t>(TilesDown(frame.h)), 0);
  }
  SDL_FillRect(&window, nullptr, SDL_MapRGB(window.format, 0, 0, 0));
  Copy(window, frame, {0, 0, frame.w, frame.h}, field);
  surface_ = &window;
  surfaceW_ = window.w;
  surfaceH_ = window.h;
  field_ = field;
  whole_ = false;
  sent_ = 1;
  SDL_UpdateWindowSurface(window_);
}

void SurfacePresenter::ShowChanged(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect field,
                                   const std::vector<SoftCanvas::Box>* drawn) {
  if (drawn && drawn->size() <= rects_.capacity()) {
    ShowDrawn(window, frame, field, *drawn);
    return;
  }
  const int packedPitch = frame.w * kBytesPerPixel;
  ChangedTiles({static_cast<const std::uint8_t*>(frame.pixels), frame.pitch}, {shown_.data(), packedPitch}, frame.w,
               frame.h, rects_, drawn ? MarkDrawnTiles(frame, *drawn) : nullptr);
  for (SDL_Rect& r : rects_) {
    Copy(window, frame, r, field);
    r.x += field.x;
    r.y += field.y;
  }
  Send();
}

// Rectangles drawn again are small (a star and what lies over it): each is
// compared and sent as it is, which sends little more than what changed.
void SurfacePresenter::ShowDrawn(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect field,
                                 const std::vector<SoftCanvas::Box>& drawn) {
  rects_.clear();
  const std::size_t packedPitch = static_cast<std::size_t>(frame.w) * kBytesPerPixel;
  for (const SoftCanvas::Box& b : drawn) {
    const SDL_Rect r{std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, frame.w) - std::max(b.x0, 0),
                     std::min(b.y1, frame.h) - std::max(b.y0, 0)};
    if (r.w <= 0 || r.h <= 0) continue;
    const std::size_t rowBytes = static_cast<std::size_t>(r.w) * kBytesPerPixel;
    bool same = true;
    for (int y = r.y; same && y < r.y + r.h; ++y) {
      same = std::memcmp(PixelOf(frame, r.x, y), shown_.data() + y * packedPitch + r.x * kBytesPerPixel, rowBytes) == 0;
    }
    if (same) continue;
    Copy(window, frame, r, field);
    rects_.push_back({r.x + field.x, r.y + field.y, r.w, r.h});
  }
  Send();
}

void SurfacePresenter::Send() {
  sent_ = rects_.size();
  // Nothing changed, nothing sent: the display keeps what it shows.
  if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

// The tiles that `drawn` touches.
const std::uint8_t* SurfacePresenter::MarkDrawnTiles(const SDL_Surface& frame, const std::vector<SoftCanvas::Box>& drawn) {
  std::fill(drawnTiles_.begin(), drawnTiles_.end(), std::uint8_t{0});
  const int across = TilesAcross(frame.w);
  for (const SoftCanvas::Box& b : drawn) {
    if (b.Empty()) continue;
    const int t0 = std::max(b.x0, 0) / kTileSide, t1 = (std::min(b.x1, frame.w) - 1) / kTileSide;
    for (int row = std::max(b.y0, 0) / kTileSide; row <= (std::min(b.y1, frame.h) - 1) / kTileSide; ++row) {
      std::uint8_t* tiles = drawnTiles_.data() + static_cast<std::ptrdiff_t>(row) * across;
      std::fill(tiles + t0, tiles + t1 + 1, std::uint8_t{1});
    }
  }
  return drawnTiles_.data();
}

// `part` of the frame into the window at the field and into the kept copy.
void SurfacePresenter::Copy(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect part, SDL_Rect field) {
  const std::size_t rowBytes = static_cast<std::size_t>(part.w) * kBytesPerPixel;
  for (int y = part.y; y < part.y + part.h; ++y) {
    const std::uint8_t* from = PixelOf(frame, part.x, y);
    auto* to = reinterpret_cast<std::uint32_t*>(PixelOf(window, field.x + part.x, field.y + y));
    PackRow(from, to, part.w, *window.format);
    std::memcpy(shown_.data() + (static_cast<std::size_t>(y) * frame.w + part.x) * kBytesPerPixel, from, rowBytes);
  }
}

}  // namespace nf
