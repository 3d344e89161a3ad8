// The resample cache: slots of fixed sizes found through an open-addressing
// index, images made on the second ask into the smallest free slot that fits.
#include "platform/soft_resample_cache.hpp"

#include <algorithm>

namespace nf {
namespace {

constexpr std::size_t TexelsOfSide(int side) { return SoftImage::TexelsFor(side, side); }

constexpr bool ClassesFit() {
  std::size_t slots = 0, texels = 0;
  int side = 0;
  for (const SoftResampleCache::SideClass& c : SoftResampleCache::kClasses) {
    if (c.side <= side) return false;  // smallest first
    side = c.side;
    slots += static_cast<std::size_t>(c.slots);
    texels += static_cast<std::size_t>(c.slots) * TexelsOfSide(c.side);
  }
  return slots == SoftResampleCache::kSlots && side == SoftResampleCache::kMaxSide && texels * 4 <= (13u << 20);
}
static_assert(ClassesFit(), "the side classes fill the slots, end at the largest side and stay near 12 MB");

}  // namespace

SoftResampleCache::Key SoftResampleCache::KeyOf(const SoftImage& source, const Request& r) {
  const std::uint64_t shape = static_cast<std::uint64_t>(r.width) | static_cast<std::uint64_t>(r.height) << 16 |
                              static_cast<std::uint64_t>(r.flipX) << 32 | static_cast<std::uint64_t>(r.flipY) << 33 |
                              static_cast<std::uint64_t>(r.blend == SoftBlend::Add) << 34;
  return {source.Id(), shape};
}

std::uint64_t SoftResampleCache::HashOf(const Key& k) {
  // splitmix64's finaliser: ids and sizes count up, the index wants them spread.
  std::uint64_t h = k.image * 0x9e3779b97f4a7c15ull ^ k.shape;
  h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ull;
  h = (h ^ (h >> 27)) * 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

std::int32_t SoftResampleCache::Find(const Key& key, std::uint64_t hash) const {
  for (std::size_t i = hash & (kIndexSize - 1);; i = (i + 1) & (kIndexSize - 1)) {
    const std::int32_t slot = index_[i];
    if (slot == kNone) return kNone;
    const Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (s.hash == hash && s.key == key) return slot;
  }
}

bool SoftResampleCache::SeenBefore(std::uint64_t hash) {
  Seen& s = seen_[hash & (kSeenSize - 1)];
  const bool seen = s.hash == hash && s.frame + 1 >= frame_;
  s = {hash, frame_};
  return seen;
}

// A slot never used ranks as one last used kIdleFrames ago: an image nobody
// drew for longer gives its slot up before fresh memory is touched, so the
// memory held follows what play draws instead of filling every slot in turn.
std::uint64_t SoftResampleCache::Rank(const Slot& s) const {
  if (s.lastUse != 0) return s.lastUse;
  return frame_ > kIdleFrames ? frame_ - kIdleFrames : 0;
}

// Of the slots not drawn in this frame or the last, the smallest that holds
// the image (the lowest rank among equals), so that big slots stay free for
// big images. kNone when none is free.
std::int32_t SoftResampleCache::Victim(int width, int height) const {
  const int side = std::max(width, height);
  std::int32_t best = kNone;
  std::uint64_t bestRank = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.side < side) continue;
    const Slot* b = best == kNone ? nullptr : &slots_[static_cast<std::size_t>(best)];
    if (b && b->side < s.side) break;  // laid out smallest first: none smaller follows
    if (s.lastUse != 0 && s.lastUse + 1 >= frame_) continue;
    const std::uint64_t rank = Rank(s);
    if (!b || rank < bestRank) {
      best = static_cast<std::int32_t>(i);
      bestRank = rank;
    }
  }
  return best;
}

void SoftResampleCache::Link(std::int32_t slot) {
  std::size_t i = slots_[static_cast<std::size_t>(slot)].hash & (kIndexSize - 1);
  while (index_[i] != kNone) i = (i + 1) & (kIndexSize - 1);
  index_[i] = slot;
}

// Linear probing's deletion: later entries of the run move back into the
// hole when their home lies at or before it, so no search stops early.
void SoftResampleCache::Unlink(std::int32_t slot) {
  constexpr std::size_t kMask = kIndexSize - 1;
  std::size_t hole = slots_[static_cast<std::size_t>(slot)].hash & kMask;
  while (index_[hole] != slot) hole = (hole + 1) & kMask;
  for (std::size_t next = (hole + 1) & kMask; index_[next] != kNone; next = (next + 1) & kMask) {
    const std::size_t home = slots_[static_cast<std::size_t>(index_[next])].hash & kMask;
    // Distances along the run, wrapping: the entry may fill the hole when
    // its home is no nearer to `next` than the hole is.
    if (((next - home) & kMask) >= ((next - hole) & kMask)) {
      index_[hole] = index_[next];
      hole = next;
    }
  }
  index_[hole] = kNone;
}

// Every slot's memory at once, before the first image: none is taken in play.
void SoftResampleCache::Lay() {
  slots_.resize(kSlots);
  index_.assign(kIndexSize, kNone);
  seen_.resize(kSeenSize);
  std::size_t at = 0;
  for (const SideClass& c : kClasses) {
    for (int i = 0; i < c.slots; ++i, ++at) {
      Slot& slot = slots_[at];
      slot.side = c.side;
      slot.image.Reserve(TexelsOfSide(c.side), static_cast<std::size_t>(c.side) + 2, 1);
      stats_.texels += TexelsOfSide(c.side);
    }
  }
}

const SoftImage* SoftResampleCache::Build(std::int32_t at, const SoftImage& source, const Request& r, const Key& key,
                                          std::uint64_t hash) {
  Slot& slot = slots_[static_cast<std::size_t>(at)];
  if (slot.live) Unlink(at);
  if (slot.lastUse == 0) ++stats_.slotsTouched;
  SoftCanvas::Resample(source, r.width, r.height, r.flipX, r.flipY, r.blend, slot.image);
  slot.key = key;
  slot.hash = hash;
  slot.lastUse = frame_;
  slot.live = true;
  Link(at);
  ++stats_.builds;
  return &slot.image;
}

const SoftImage* SoftResampleCache::Get(const SoftImage& source, const Request& r) {
  if (source.Empty() || r.width <= 0 || r.height <= 0 || r.width > kMaxSide || r.height > kMaxSide) return nullptr;
  if (slots_.empty()) Lay();
  const Key key = KeyOf(source, r);
  const std::uint64_t hash = HashOf(key);
  if (const std::int32_t at = Find(key, hash); at != kNone) {
    Slot& slot = slots_[static_cast<std::size_t>(at)];
    slot.lastUse = frame_;
    ++stats_.hits;
    return &slot.image;
  }
  const std::int32_t victim = SeenBefore(hash) ? Victim(r.width, r.height) : kNone;
  if (victim == kNone) {
    ++stats_.declined;
    return nullptr;
  }
  return Build(victim, source, r, key, hash);
}

}  // namespace nf
