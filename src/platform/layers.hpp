// The named physics layers. Masks are bit sets of layer numbers.
#pragma once
#include <array>
#include <string_view>

namespace nf {

inline constexpr std::array<std::string_view, 9> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Overlap",
};

// The layer number of a layer name, or -1 when no layer has that name.
constexpr int NameToLayer(std::string_view name) {
  for (std::size_t i = 0; i < kLayerNames.size(); ++i) {
    if (!name.empty() && kLayerNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

constexpr unsigned LayerMask(std::string_view name) {
  const int layer = NameToLayer(name);
  return layer < 0 ? 0u : (1u << layer);
}

}  // namespace nf
