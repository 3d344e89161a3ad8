// Which members of a pool are free, by their place in the pool's list: a
// take finds the first free one by whole words of bits rather than by asking
// every member, and a pooled object keeps its bit right itself (PoolSlot).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/component.hpp"

namespace nf {

class PoolFreeIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The template whose recipe gives each clone its PoolSlot, once it does.
  const SceneObject* slottedTemplate = nullptr;

  // Room for `members` in all, so that marking them takes no memory.
  void Reserve(std::size_t members) { words_.reserve((members + kBits - 1) / kBits); }

  // The free member nearest the start of the list, or kNone.
  std::size_t First() {
    while (lowest_ < words_.size() && words_[lowest_] == 0) ++lowest_;
    if (lowest_ == words_.size()) return kNone;
    return lowest_ * kBits + static_cast<std::size_t>(std::countr_zero(words_[lowest_]));
  }

  void SetFree(std::size_t member, bool free) {
    const std::size_t word = member / kBits;
    if (word >= words_.size()) words_.resize(word + 1, 0);
    const std::uint64_t bit = std::uint64_t{1} << (member % kBits);
    if (free) {
      words_[word] |= bit;
      if (word < lowest_) lowest_ = word;
    } else {
      words_[word] &= ~bit;
    }
  }

 private:
  static constexpr std::size_t kBits = 64;
  std::vector<std::uint64_t> words_;
  std::size_t lowest_ = 0;  // no word before it has a free member
};

// Rides on every pooled object: its member is free exactly while the object
// is inactive, so the index follows the object's own enabling and disabling.
// It comes with the clone (Scene::ExtendRecipe), so that a clone made ready
// before play takes no memory when it joins the pool, and learns its place
// when it does.
class PoolSlot : public Component {
 public:
  void Bind(PoolFreeIndex& index, std::size_t member) {
    index_ = &index;
    member_ = member;
    index.SetFree(member, !IsActiveAndEnabled());
  }
  void OnEnable() override { Mark(false); }
  void OnDisable() override { Mark(true); }

 private:
  void Mark(bool free) {
    if (index_) index_->SetFree(member_, free);
  }
  PoolFreeIndex* index_ = nullptr;
  std::size_t member_ = 0;
};

}  // namespace nf
