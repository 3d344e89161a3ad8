// Images resampled once to the whole-pixel size they are drawn at, for the
// software canvas: a ball drawn at one size frame after frame then costs a
// copy (SoftCanvas::DrawAt) instead of a filtered resample every frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/soft_canvas.hpp"

namespace nf {

class SoftResampleCache {
 public:
  // How many slots hold images of up to `side` x `side`, smallest first:
  // most images drawn are small (sparks, labels, stars), a few as big as a
  // ball close up. All memory is asked for at the first ask, about 12 MB,
  // and none after: play that wants more of one size than there is room for
  // draws the rest filtered, as without the cache. A small image takes a
  // bigger slot when its own are busy, and writes only its own texels there.
  // The counts follow what play and the stress field hold at once at most:
  // 16: 29, 32: 27, 64: 81, 96: 64, 128: 41, 160: 14, 192: 1, 256: 2; every
  // slot reserved costs resident pages for its heap chunk even when unused.
  struct SideClass {
    int side;
    int slots;
  };
  static constexpr SideClass kClasses[] = {{16, 40},  {32, 40}, {64, 128}, {96, 64},
                                           {128, 48}, {160, 24}, {192, 4},  {256, 4}};
  static constexpr int kMaxSide = 256;  // larger draws (a laser beam, a wide ring) are never kept
  static constexpr std::size_t kSlots = 352;
  // How long a drawn image keeps its slot before a slot never used is
  // taken instead: about a second of play.
  static constexpr std::uint64_t kIdleFrames = 60;

  struct Request {
    int width = 0, height = 0;
    bool flipX = false, flipY = false;
    SoftBlend blend = SoftBlend::Over;  // light is sampled as light
  };

  // `source` resampled for `request`, or nullptr: the first time a size is
  // asked for (most sizes seen once stay unique: a widening ring, a pop),
  // beyond kMaxSide, or with every slot of its size in use. The image stays
  // as it is for this frame and the next: entries used in either are never
  // taken over.
  const SoftImage* Get(const SoftImage& source, const Request& request);
  void NextFrame() { ++frame_; }

  struct Stats {
    std::size_t hits = 0, builds = 0, declined = 0;
    std::size_t texels = 0;  // room held for all images, from the first ask on
    std::size_t slotsTouched = 0;  // slots that have held an image: the memory written
  };
  const Stats& Counts() const { return stats_; }

 private:
  struct Key {
    std::uint64_t image = 0;  // SoftImage::Id
    std::uint64_t shape = 0;  // size, mirroring and blend, packed
    bool operator==(const Key&) const = default;
  };
  struct Slot {
    Key key;
    std::uint64_t hash = 0;
    std::uint64_t lastUse = 0;  // frame; 0 for a slot never used
    int side = 0;               // the largest width and height its memory holds
    bool live = false;
    SoftImage image;
  };
  // Recently asked-for keys without an image: a second ask makes one.
  struct Seen {
    std::uint64_t hash = 0;
    std::uint64_t frame = 0;
  };
  static constexpr std::size_t kIndexSize = 1024;
  static_assert(kIndexSize >= 2 * kSlots, "the index is half full at most");
  static_assert((kIndexSize & (kIndexSize - 1)) == 0, "the index wraps with a mask");
  static constexpr std::size_t kSeenSize = 1024;
  static_assert((kSeenSize & (kSeenSize - 1)) == 0, "seen keys are placed with a mask");
  static constexpr std::int32_t kNone = -1;

  static Key KeyOf(const SoftImage& source, const Request& r);
  static std::uint64_t HashOf(const Key& k);
  void Lay();
  std::int32_t Find(const Key& key, std::uint64_t hash) const;
  bool SeenBefore(std::uint64_t hash);
  std::uint64_t Rank(const Slot& s) const;
  std::int32_t Victim(int width, int height) const;
  void Unlink(std::int32_t slot);
  void Link(std::int32_t slot);
  const SoftImage* Build(std::int32_t slot, const SoftImage& source, const Request& r, const Key& key,
                         std::uint64_t hash);

  std::vector<Slot> slots_;  // laid out by class, smallest side first
  std::vector<std::int32_t> index_;
  std::vector<Seen> seen_;
  std::uint64_t frame_ = 1;
  Stats stats_;
};

}  // namespace nf
