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
  // A dark copy drawn first, `shadow` reference px down and to the right
  // (0 for none), outline and all: a big number stays readable over a
  // bright ball passing under it.
  float shadow = 0;
  Color shadowColor{0.02f, 0.02f, 0.08f, 0.75f};

  // `rect` in screen pixels; `scale` turns reference px into screen px.
  void Draw(DrawContext& ctx, const ScreenRect& rect, float scale) const;
};

}  // namespace nf
