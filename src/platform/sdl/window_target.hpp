// What the window draws a frame into: its renderer directly, or the engine's
// own canvas shown through one texture. The frame is presented at the end of
// the frame, so a capture in the end-of-frame pass still reads this frame.
#pragma once
#include <SDL.h>

#include <memory>

#include "platform/sdl/renderer_choice.hpp"
#include "platform/world.hpp"

namespace nf {

class WindowTarget : public FrameTarget {
 public:
  // Where the play field sits in the renderer's output, origin top left.
  virtual void SetPlayField(SDL_Rect field, int outputHeight) = 0;
  // A lost device took every texture with it: they are made anew.
  virtual void DropUploads() = 0;
  // The window lost what it showed (uncovered by another): the next frame
  // is shown whole.
  virtual void Invalidate() {}
  // Shows the drawn frame, if one was drawn since the last call.
  virtual void Present() = 0;
  // "canvas" or "geometry", for reports.
  virtual const char* PathName() const = 0;
  bool DrawsEveryFrame() const override { return true; }

  // The target for `path` on `renderer` (see ChooseDrawPath).
  static std::unique_ptr<WindowTarget> For(World& world, SDL_Renderer* renderer, DrawPath path);
};

}  // namespace nf
