// The start screen: the title over a few falling numbered balls, the play
// button, and the difficulty selector (a level between a minus and a plus
// button), which stays on the game-over screen for the next game.
#include "scenes/start_screen.hpp"

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "progression/decimal_text.hpp"
#include "progression/difficultylevel.hpp"
#include "scenes/art/art.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "services/service_registry.hpp"
#include "ui/ui_manager.hpp"

namespace nf {
namespace {

using main_ui::At;

// The face's drop shadow takes its lower edge: the rect is kept above the
// finger-sized minimum so the face a player sees is not below it.
constexpr Vec2 kStepButton{150, 150};

struct TitleBall {
  Vec2 at;
  float size;
  const char* number;
  int colour;  // index into the ball palette
};

const TitleBall kTitleBalls[] = {
    {{170, 1700}, 170, "7", 0}, {{910, 1640}, 130, "3", 3}, {{140, 1330}, 110, "12", 5}, {{930, 1320}, 190, "25", 2},
};

// The best score so far, on the title: what the next game is played against.
class StartBestLabel : public Component {
 public:
  UIText* label = nullptr;
  void OnFrame() override { WriteDecimal(label->text, ServiceRegistry::Instance->Score().BestScore(), "BEST: "); }
};

void Title(Scene& scene, SceneObject& menu, UIManager& ui) {
  SceneObject& title = main_ui::Group(scene, menu, "GameName", At(540, 1500, 1080, 600));
  const std::vector<Color> palette = art::BallPalette();
  for (const TitleBall& ball : kTitleBalls) {
    // Positions are on the screen; the group's centre is (540, 1500).
    const kit::Spot spot{{0.5f, 0.5f}, {ball.size, ball.size}, {ball.at.x - 540, ball.at.y - 1500}};
    UIImage& disc = kit::Icon(scene, title, "Ball", art::BallSprite(), spot);
    disc.color = palette[static_cast<std::size_t>(ball.colour) % palette.size()];
    kit::Label(scene, disc.Object(), "Number", ball.number, ball.size * 0.42f, {{0.5f, 0.5f}, {ball.size, ball.size}, {}});
  }
  UIText& name = kit::Label(scene, title, "Title", "NUMFALL", 165, {{0.5f, 0.5f}, {1000, 220}, {0, 40}});
  name.outline = 8;
  name.outlineColor = Color::Rgb(0x1b2250, 0.95f);
  kit::Label(scene, title, "Tagline", "SHOOT THE NUMBERS DOWN", 46, {{0.5f, 0.5f}, {1000, 70}, {0, -110}},
             kit::kMutedText);
  // Rides on the title, so the game-over screen's own best score replaces it.
  UIText& best = kit::Label(scene, title, "StartBest", "BEST: 0", 60, {{0.5f, 0.5f}, {700, 80}, {0, -210}}, kit::kGold);
  best.outline = 4;
  title.AddComponent<StartBestLabel>().label = &best;
  ui.gameName = &title;
}

void PlayButton(Scene& scene, SceneObject& menu, UIManager& ui) {
  UIButton& play = main_ui::IconButton(scene, menu, ui_names::kPlay, "PLAY", ui_art::IconSprite(ui_art::Icon::Play),
                                       At(540, 1040, 640, 220), main_ui::kPlayColor, {96});
  main_ui::OnClick(play, ui, &UIManager::PlayBtn);
  // Rides on the play button, so it is gone from the game-over screen, where
  // the restart button takes its place.
  kit::Label(scene, play.Object(), "FreeWeaponsHint", "WATCH A VIDEO FOR A FREE WEAPON", 40,
             {{0.5f, 0.5f}, {1000, 60}, {0, -265}}, kit::kMutedText);
  ui.playBtn = &play.Object();
}

void DifficultySelector(Scene& scene, SceneObject& menu, UIManager& ui) {
  // One row: the caption, then the level between its minus and plus buttons.
  SceneObject& selector = main_ui::Group(scene, menu, "DifficultySelector", At(540, 420, 1000, kStepButton.y));
  kit::Label(scene, selector, "Caption", "DIFFICULTY", 50, {{0.5f, 0.5f}, {420, 100}, {-270, 0}}, kit::kMutedText);
  UIText& level = kit::Label(scene, selector, "Level", "1", 96, {{0.5f, 0.5f}, {140, kStepButton.y}, {180, 0}});
  level.outline = 5;

  Difficultylevel& difficulty = selector.AddComponent<Difficultylevel>();
  difficulty.displayDifficultyLvl = &level;
  const kit::Spot minus{{0.5f, 0.5f}, kStepButton, {40, 0}};
  const kit::Spot plus{{0.5f, 0.5f}, kStepButton, {320, 0}};
  difficulty.minusOne = &kit::Button(scene, selector, "MinusButton", "-", minus, main_ui::kNavColor);
  difficulty.plusOne = &kit::Button(scene, selector, "PlusButton", "+", plus, main_ui::kNavColor);
  main_ui::CaptionOf(*difficulty.minusOne).fontSize = 90;
  main_ui::CaptionOf(*difficulty.plusOne).fontSize = 90;
  Difficultylevel* target = &difficulty;
  UIManager* screens = &ui;
  difficulty.minusOne->onClick.Add([screens, target] {
    screens->PlayButtonSound();
    target->MinusOne();
  });
  difficulty.plusOne->onClick.Add([screens, target] {
    screens->PlayButtonSound();
    target->PlusOne();
  });
}

}  // namespace

void BuildStartScreen(Scene& scene, SceneObject& menu, UIManager& ui) {
  Title(scene, menu, ui);
  PlayButton(scene, menu, ui);
  DifficultySelector(scene, menu, ui);
}

}  // namespace nf
