// The difficulty selector: a level from 1 to 5 kept for the app run, shown
// on a label, with a minus and a plus button.
#pragma once
#include "platform/component.hpp"

namespace nf {

class UIButton;
class UIText;

class Difficultylevel : public Component {
 public:
  static inline int difficultyLvl = 1;

  UIText* displayDifficultyLvl = nullptr;
  UIButton* minusOne = nullptr;
  UIButton* plusOne = nullptr;

  void PlusOne() { ++difficultyLvl; }
  void MinusOne() { --difficultyLvl; }

  void OnFrame() override;
};

}  // namespace nf
