// Text label drawing: reference sizes scaled to the window, through the text
// cache; the shadow is the same label again in one dark colour.
#include "platform/ui_text.hpp"

namespace nf {

void UIText::Draw(DrawContext& ctx, const ScreenRect& rect, float scale) const {
  if (text.empty() || color.a <= 0) return;
  TextStyle style;
  style.pixelSize = fontSize * scale;
  style.color = color;
  style.align = align;
  style.outline = outline * scale;
  style.outlineColor = outlineColor;
  if (shadow > 0) {
    TextStyle dark = style;
    // Opaque in itself and faded as a whole, so where fill and outline
    // overlap the shadow is no darker than elsewhere.
    dark.color = {shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * color.a};
    dark.outlineColor = {shadowColor.r, shadowColor.g, shadowColor.b, 1};
    const float d = shadow * scale;
    ctx.DrawText(text, {rect.x + d, rect.y - d, rect.w, rect.h}, dark);
  }
  ctx.DrawText(text, rect, style);
}

}  // namespace nf
