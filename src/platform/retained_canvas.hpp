// A frame's draws on a SoftCanvas held until the frame ends, then put down
// only where they differ from the frame before: the canvas keeps its pixels,
// and a still screen with a few twinkling stars redraws little more than
// the stars.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/soft_canvas.hpp"

namespace nf {

class RetainedCanvas {
 public:
  using Box = SoftCanvas::Box;
  // Changes are tracked in square cells of this side: a small star then
  // redraws about twice its own pixels.
  static constexpr int kCell = 4;
  // Draws held in a frame; a frame with more draws the rest at once.
  static constexpr std::size_t kMaxDraws = 4096;

  explicit RetainedCanvas(SoftCanvas& canvas);

  // Off (the default), every call draws at once and every frame counts as
  // changed all over.
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }

  // Calls from here to EndFrame are one frame, held back. A frame that
  // does not begin by covering the clip with opaque fills (a clear, a
  // gradient's bands) builds on the one before, and is drawn whole. Calls outside a
  // frame draw at once, and the next frame is then drawn whole.
  void BeginFrame();
  bool InFrame() const { return inFrame_; }
  void Fill(float x, float y, float w, float h, const float rgba[4], bool blend);
  void Draw(const SoftImage& image, const SoftDraw& draw);
  void DrawAt(const SoftImage& image, int x, int y, const SoftDraw& how);
  // An image a held draw reads is about to change, or the clip: what is
  // held goes down now, and the rest of this frame draws at once (whole).
  void DrawHeldNow();
  void EndFrame();
  // The canvas no longer shows the last frame (other pixels, another clip):
  // the next frame is drawn whole.
  void Invalidate() { lastValid_ = false; }

  // Where the last ended frame may differ from the one before it, as
  // disjoint rectangles of canvas pixels; ChangedWhole() for all of it.
  bool ChangedWhole() const { return changedWhole_; }
  const std::vector<Box>& Changed() const { return changed_; }

 private:
  enum class Kind : std::uint8_t { Fill, Draw, DrawAt };
  struct Op {
    Kind kind = Kind::Fill;
    bool blend = false;  // a fill's
    int x = 0, y = 0;    // a DrawAt's place
    const SoftImage* image = nullptr;  // valid in its own frame only
    std::uint64_t imageId = 0;         // what is compared across frames
    SoftDraw draw;                     // a fill's rectangle and colour in x, y, w, h and tint
    Box box;
  };

  static bool Same(const Op& a, const Op& b);
  bool StartsAfresh();
  void Put(const Op& op);
  void Record(const Op& op);
  void Execute(const Op& op);
  void FitCells();
  void Mark(const Box& box);
  bool ListChanges();
  void ListRects();
  void DrawChanged();

  SoftCanvas& canvas_;
  bool enabled_ = false;
  bool inFrame_ = false;
  bool holding_ = false;    // this frame's draws are still held
  bool complete_ = true;    // every draw of this frame is in ops_
  bool lastValid_ = false;  // the canvas shows last_, drawn in full
  bool changedWhole_ = true;
  std::vector<Op> ops_;   // this frame's
  std::vector<Op> last_;  // the frame before's; its images may be gone
  int across_ = 0, down_ = 0;
  std::vector<std::uint8_t> cells_;       // 1 where the frame changed
  std::size_t marked_ = 0;                // cells that are 1
  std::vector<Box> changed_;              // changed cells as rectangles, by their top row
  std::vector<std::uint32_t> rowStarts_;  // the first rectangle of each row of cells, and one past the last
  std::vector<std::uint32_t> openAbove_, openHere_;  // rectangles reaching the row above, this row
  int tallest_ = 1;                                  // in rows of cells
  std::vector<std::uint8_t> coveredRows_;  // of the clip, by the frame's first opaque fills
};

}  // namespace nf
