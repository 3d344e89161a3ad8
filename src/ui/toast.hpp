// Toast: one short message over every screen that fades in, stays a moment
// and fades out. One widget serves every message: showing a new one while
// another is up replaces it.
#pragma once
#include <string_view>

#include "platform/component.hpp"

namespace nf {

class UIImage;
class UIText;

// Sits on the toast's own object, which is shown only while a message is up.
class Toast : public Component {
 public:
  static constexpr float kSeconds = 2.5f;
  static constexpr float kFadeSeconds = 0.25f;

  UIImage* face = nullptr;
  UIText* label = nullptr;
  float faceAlpha = 1;  // the face's own alpha, fully faded in

  // Copies `text` into the label, which keeps its room: only a message longer
  // than any before takes memory.
  void Show(std::string_view text);
  bool Showing() const;

  void OnFrame() override;

 private:
  void SetAlpha(float alpha);
  float shown_ = 0;
};

}  // namespace nf
