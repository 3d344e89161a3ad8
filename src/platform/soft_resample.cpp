// Images resampled ahead of drawing: a draw planned as usual, put down on
// transparent texels of an image of its own.
#include "platform/soft_canvas.hpp"

namespace nf {

void SoftCanvas::Resample(const SoftImage& source, int width, int height, bool flipX, bool flipY, SoftBlend blend,
                          SoftImage& out, bool wide) {
  std::uint8_t* pixels = source.Empty() ? nullptr : out.Begin(width, height);
  if (!pixels) {
    out.Clear();
    return;
  }
  SoftCanvas canvas;
  canvas.Attach(pixels, width, height, out.Pitch());
  canvas.SetWideKernels(wide);
  SoftDraw d;
  d.srcW = static_cast<float>(source.Width());
  d.srcH = static_cast<float>(source.Height());
  d.w = static_cast<float>(width);
  d.h = static_cast<float>(height);
  d.flipX = flipX;
  d.flipY = flipY;
  d.blend = blend;
  Plan plan;
  PlanOf(source, d, plan);
  // Put over transparent texels, every sample lands as it is; light is
  // sampled as light (its level and filter) all the same.
  d.blend = SoftBlend::Over;
  canvas.DrawStraight(source, plan, d);
  out.Finish();
}

}  // namespace nf
