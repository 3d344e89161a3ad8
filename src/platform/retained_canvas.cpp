// The retained canvas. A pixel outside every changed draw's box sees the
// same draws, in the same order, as in the frame before, and so keeps its
// value; the changed cells are drawn again under the canvas's limit, which
// writes each of their pixels exactly as a whole frame would.
#include "platform/retained_canvas.hpp"

#include <algorithm>
#include <cstring>

namespace nf {
namespace {

bool SameDraw(const SoftDraw& a, const SoftDraw& b) {
  return a.srcX == b.srcX && a.srcY == b.srcY && a.srcW == b.srcW && a.srcH == b.srcH && a.x == b.x && a.y == b.y &&
         a.w == b.w && a.h == b.h && a.degrees == b.degrees && a.flipX == b.flipX && a.flipY == b.flipY &&
         a.tint[0] == b.tint[0] && a.tint[1] == b.tint[1] && a.tint[2] == b.tint[2] && a.tint[3] == b.tint[3] &&
         a.blend == b.blend && a.silhouette == b.silhouette;
}

// Past this share of changed cells, drawing the frame whole costs less than
// drawing it in pieces.
constexpr int kWholeShareNumerator = 1, kWholeShareDenominator = 2;

}  // namespace

RetainedCanvas::RetainedCanvas(SoftCanvas& canvas) : canvas_(canvas) {}

void RetainedCanvas::SetEnabled(bool on) {
  if (on == enabled_) return;
  DrawHeldNow();
  enabled_ = on;
  lastValid_ = false;
  if (on && ops_.capacity() < kMaxDraws) {
    ops_.reserve(kMaxDraws);
    last_.reserve(kMaxDraws);
  }
}

bool RetainedCanvas::Same(const Op& a, const Op& b) {
  return a.kind == b.kind && a.imageId == b.imageId && a.blend == b.blend && a.x == b.x && a.y == b.y &&
         a.box.x0 == b.box.x0 && a.box.y0 == b.box.y0 && a.box.x1 == b.box.x1 && a.box.y1 == b.box.y1 &&
         SameDraw(a.draw, b.draw);
}

void RetainedCanvas::BeginFrame() {
  if (inFrame_) EndFrame();
  inFrame_ = true;
  holding_ = enabled_;
  complete_ = enabled_;
  ops_.clear();
}

void RetainedCanvas::Fill(float x, float y, float w, float h, const float rgba[4], bool blend) {
  Op op;
  op.kind = Kind::Fill;
  op.blend = blend;
  op.draw.x = x;
  op.draw.y = y;
  op.draw.w = w;
  op.draw.h = h;
  std::copy(rgba, rgba + 4, op.draw.tint);
  op.box = canvas_.FillBox(x, y, w, h);
  Put(op);
}

void RetainedCanvas::Draw(const SoftImage& image, const SoftDraw& draw) {
  Op op;
  op.kind = Kind::Draw;
  op.image = &image;
  op.imageId = image.Id();
  op.draw = draw;
  op.box = canvas_.DrawBox(image, draw);
  Put(op);
}

void RetainedCanvas::DrawAt(const SoftImage& image, int x, int y, const SoftDraw& how) {
  Op op;
  op.kind = Kind::DrawAt;
  op.image = &image;
  op.imageId = image.Id();
  op.x = x;
  op.y = y;
  op.draw = how;
  op.box = canvas_.DrawAtBox(image, x, y);
  Put(op);
}

void RetainedCanvas::Put(const Op& op) {
  if (!enabled_) {
    Execute(op);
    return;
  }
  if (!inFrame_) {
    // Pixels no frame lists: what the canvas shows is no frame's any more.
    Execute(op);
    lastValid_ = false;
    return;
  }
  Record(op);
  if (!holding_) Execute(op);
}

void RetainedCanvas::Record(const Op& op) {
  if (ops_.size() < kMaxDraws) {
    ops_.push_back(op);
    return;
  }
  // No room without taking memory: this frame is drawn whole, and cannot be
  // compared with the next.
  DrawHeldNow();
  complete_ = false;
}

void RetainedCanvas::DrawHeldNow() {
  if (!holding_) return;
  holding_ = false;
  for (const Op& op : ops_) Execute(op);
}

void RetainedCanvas::Execute(const Op& op) {
  switch (op.kind) {
    case Kind::Fill:
      canvas_.Fill(op.draw.x, op.draw.y, op.draw.w, op.draw.h, op.draw.tint, op.blend);
      break;
    case Kind::Draw:
      canvas_.Draw(*op.image, op.draw);
      break;
    case Kind::DrawAt:
      canvas_.DrawAt(*op.image, op.x, op.y, op.draw);
      break;
  }
}

void RetainedCanvas::EndFrame() {
  if (!inFrame_) return;
  inFrame_ = false;
  changedWhole_ = true;
  changed_.clear();
  if (holding_) {
    holding_ = false;
    if (lastValid_ && StartsAfresh() && ListChanges()) {
      DrawChanged();
    } else {
      for (const Op& op : ops_) Execute(op);
    }
  }
  lastValid_ = enabled_ && complete_;
  std::swap(ops_, last_);
  ops_.clear();
}

// Only then does a pixel drawn again come out as in a whole frame: what
// lay under it is covered before anything else is drawn there. Opaque
// fills across the clip from the frame's first draw on, a clear or the
// bands of a gradient, must cover all of its rows.
bool RetainedCanvas::StartsAfresh() {
  const Box clip = canvas_.ClipBox();
  if (clip.Empty()) return true;
  coveredRows_.assign(static_cast<std::size_t>(clip.y1 - clip.y0), 0);
  for (const Op& op : ops_) {
    const bool opaque = op.kind == Kind::Fill && (!op.blend || op.draw.tint[3] >= 1);
    if (!opaque || op.box.x0 != clip.x0 || op.box.x1 != clip.x1) break;
    if (op.box.Empty()) continue;
    std::fill(coveredRows_.begin() + (op.box.y0 - clip.y0), coveredRows_.begin() + (op.box.y1 - clip.y0),
              std::uint8_t{1});
  }
  return std::find(coveredRows_.begin(), coveredRows_.end(), std::uint8_t{0}) == coveredRows_.end();
}

void RetainedCanvas::FitCells() {
  const int across = (canvas_.Width() + kCell - 1) / kCell, down = (canvas_.Height() + kCell - 1) / kCell;
  if (across == across_ && down == down_) return;
  across_ = across;
  down_ = down;
  cells_.assign(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), 0);
  // A row of cells holds at most half of them as runs, rounded up.
  changed_.reserve(static_cast<std::size_t>((across + 1) / 2) * static_cast<std::size_t>(down));
  rowStarts_.assign(static_cast<std::size_t>(down) + 1, 0);
  openAbove_.reserve(static_cast<std::size_t>(across + 1) / 2);
  openHere_.reserve(static_cast<std::size_t>(across + 1) / 2);
}

void RetainedCanvas::Mark(const Box& box) {
  if (box.Empty()) return;
  const int c0 = std::max(box.x0, 0) / kCell, c1 = (std::min(box.x1, canvas_.Width()) - 1) / kCell;
  const int r0 = std::max(box.y0, 0) / kCell, r1 = (std::min(box.y1, canvas_.Height()) - 1) / kCell;
  for (int r = r0; r <= r1; ++r) {
    std::uint8_t* row = cells_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(across_);
    for (int c = c0; c <= c1; ++c) {
      marked_ += row[c] == 0;
      row[c] = 1;
    }
  }
}

// Marks the cells of every draw that differs from the frame before, in
// either frame, and lists them as runs. False when the frame is better drawn
// whole.
bool RetainedCanvas::ListChanges() {
  FitCells();
  std::fill(cells_.begin(), cells_.end(), std::uint8_t{0});
  marked_ = 0;
  const std::size_t common = std::min(ops_.size(), last_.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (Same(ops_[i], last_[i])) continue;
    Mark(ops_[i].box);
    Mark(last_[i].box);
  }
  for (std::size_t i = common; i < ops_.size(); ++i) Mark(ops_[i].box);
  for (std::size_t i = common; i < last_.size(); ++i) Mark(last_[i].box);
  if (marked_ * kWholeShareDenominator > cells_.size() * kWholeShareNumerator) return false;
  ListRects();
  changedWhole_ = false;
  return true;
}

// Runs of changed cells row by row; a run below one of the same columns
// makes that one taller instead, so that a draw meets few rectangles.
void RetainedCanvas::ListRects() {
  const int width = canvas_.Width(), height = canvas_.Height();
  openAbove_.clear();
  tallest_ = 1;
  for (int r = 0; r < down_; ++r) {
    rowStarts_[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(changed_.size());
    openHere_.clear();
    std::size_t above = 0;
    const std::uint8_t* row = cells_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(across_);
    for (int c = 0; c < across_;) {
      // Most of a row is unchanged: the next changed cell is looked for a word at a time.
      const void* next = std::memchr(row + c, 1, static_cast<std::size_t>(across_ - c));
      if (!next) break;
      c = static_cast<int>(static_cast<const std::uint8_t*>(next) - row);
      const int first = c;
      while (c < across_ && row[c]) ++c;
      const int x0 = first * kCell, x1 = std::min(width, c * kCell);
      while (above < openAbove_.size() && changed_[openAbove_[above]].x0 < x0) ++above;
      if (above < openAbove_.size() && changed_[openAbove_[above]].x0 == x0 && changed_[openAbove_[above]].x1 == x1) {
        Box& taller = changed_[openAbove_[above]];
        taller.y1 = std::min(height, (r + 1) * kCell);
        tallest_ = std::max(tallest_, (taller.y1 - taller.y0 + kCell - 1) / kCell);
        openHere_.push_back(openAbove_[above]);
        continue;
      }
      openHere_.push_back(static_cast<std::uint32_t>(changed_.size()));
      changed_.push_back({x0, r * kCell, x1, std::min(height, (r + 1) * kCell)});
    }
    std::swap(openAbove_, openHere_);
  }
  rowStarts_[static_cast<std::size_t>(down_)] = static_cast<std::uint32_t>(changed_.size());
}

// Every draw, in order, into each changed rectangle its box meets.
void RetainedCanvas::DrawChanged() {
  if (changed_.empty()) return;
  for (const Op& op : ops_) {
    if (op.box.Empty()) continue;
    // Rectangles are listed by their top row, and reach at most tallest_ rows down.
    const int r0 = std::max(0, op.box.y0 / kCell - tallest_ + 1), r1 = std::min(down_ - 1, (op.box.y1 - 1) / kCell);
    const std::uint32_t first = rowStarts_[static_cast<std::size_t>(r0)];
    const std::uint32_t end = rowStarts_[static_cast<std::size_t>(r1) + 1];
    for (std::uint32_t i = first; i < end; ++i) {
      const Box& run = changed_[i];
      if (run.x1 <= op.box.x0 || run.x0 >= op.box.x1 || run.y1 <= op.box.y0 || run.y0 >= op.box.y1) continue;
      canvas_.SetLimit(run.x0, run.y0, run.x1, run.y1);
      Execute(op);
    }
  }
  canvas_.ClearLimit();
}

}  // namespace nf
