// UIText: a text label. The game rewrites `text` every frame; the renderer's
// text cache keys on content, so an unchanged label costs nothing to draw.
#pragma once
#include <string>

#include "platform/component.hpp"
#include "platform/draw_context.hpp"
#include "platform/math.hpp"

namespace nf {

class UIText : public Component {
 public:
  std::string text;
  float fontSize = 48;  // reference px
  Color color{1, 1, 1, 1};
  TextAlign align = TextAlign::Center;
  float outline = 0;  // reference px, 0 for none
  Color outlineColor{0, 0, 0, 0.8f};

  // `rect` in screen pixels; `scale` turns reference px into screen px.
  void Draw(DrawContext& ctx, const ScreenRect& rect, float scale) const;
};

}  // namespace nf
