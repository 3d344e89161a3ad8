// UIRawImage: shows a texture (the screenshot of the lost moment) over its UIRect.
#pragma once
#include <memory>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace nf {

class DrawContext;
class Texture2D;

class UIRawImage : public Component {
 public:
  std::shared_ptr<Texture2D> texture;  // null draws a filled rectangle in `color`
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  void Draw(DrawContext& ctx, const ScreenRect& rect) const;
};

}  // namespace nf
