// The buttons at the ends of the range are switched off every frame; that is
// all that keeps the level between 1 and 5.
#include "progression/difficultylevel.hpp"

#include <string>

#include "platform/ui_button.hpp"
#include "platform/ui_text.hpp"

namespace nf {

void Difficultylevel::OnFrame() {
  displayDifficultyLvl->text = std::to_string(difficultyLvl);
  minusOne->interactable = difficultyLvl != 1;
  plusOne->interactable = difficultyLvl != 5;
}

}  // namespace nf
