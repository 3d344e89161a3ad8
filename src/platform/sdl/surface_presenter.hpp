// The canvas shown in the window's own memory, where SDL's software renderer
// keeps it: only the tiles that differ from what the window already shows
// are converted and sent to the display, and a frame like the one before
// sends nothing at all.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/soft_canvas.hpp"

namespace nf {

class SurfacePresenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  // Shows `frame` (RGBA32, the field's size) at `field` in the window, bars
  // black. False, showing nothing, where the window has no 32-bit surface
  // or the frame does not fit the field. With `drawn`, the frame is the one
  // shown last with only those rectangles drawn again: nothing else of it
  // is compared.
  bool Show(const SDL_Surface& frame, SDL_Rect field, const std::vector<SoftCanvas::Box>* drawn = nullptr);
  // The window lost what it showed (uncovered, redrawn by the system): the
  // next frame is sent whole.
  void Invalidate() { whole_ = true; }
  // Rectangles the last Show sent to the display (0 for a frame that
  // changed nothing), for tests and stats.
  std::size_t SentRects() const { return sent_; }

 private:
  bool Fits(const SDL_Surface* window, const SDL_Surface& frame, SDL_Rect field) const;
  void ShowWhole(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect field);
  void ShowChanged(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect field,
                   const std::vector<SoftCanvas::Box>* drawn);
  void ShowDrawn(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect field,
                 const std::vector<SoftCanvas::Box>& drawn);
  void Send();
  const std::uint8_t* MarkDrawnTiles(const SDL_Surface& frame, const std::vector<SoftCanvas::Box>& drawn);
  void Copy(SDL_Surface& window, const SDL_Surface& frame, SDL_Rect part, SDL_Rect field);

  SDL_Window* window_;
  std::vector<std::uint8_t> shown_;  // the frame the window shows, RGBA32 rows packed
  std::vector<SDL_Rect> rects_;      // room for every tile, made once per size
  std::vector<std::uint8_t> drawnTiles_;  // one per tile, made once per size
  const SDL_Surface* surface_ = nullptr;
  int surfaceW_ = 0, surfaceH_ = 0;
  SDL_Rect field_{};
  bool whole_ = true;
  std::size_t sent_ = 0;
};

}  // namespace nf
