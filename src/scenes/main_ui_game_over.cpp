// The game-over screen's own elements inside the menu: the heading and the
// screenshot of the lost moment in a frame (a painted placeholder shows where
// the picture is missing), the final score, the daily reward, free coins,
// share, the best score and restart. Start-up hides them on the start screen.
#include <charconv>

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_raw_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/art/art.hpp"
#include "scenes/first_show.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "services/service_registry.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

constexpr Vec2 kShotCentre{310, 1330};
constexpr Vec2 kShotSize{360, 640};
constexpr float kColumnX = 790;
constexpr Vec2 kColumnButton{400, 150};
constexpr float kColumnTopY = 1370;
constexpr float kColumnStep = 160;
constexpr float kRestartDelay = 0.2f;

// The score of the game just lost, big, beside the screenshot.
class FinalScoreLabel : public Component {
 public:
  UIText* label = nullptr;
  void OnFrame() override {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, ServiceRegistry::Instance->Score().Score()).ptr;
    label->text.assign(digits, static_cast<std::size_t>(end - digits));
  }
};

// Stacks the column's shown buttons from the top down, so a button that
// hides (free coins with no video to be had) leaves no hole between the others.
class ColumnStack : public Component {
 public:
  static constexpr int kSlots = 3;
  UIRect* items[kSlots] = {};

  void OnFrame() override {
    float y = kColumnTopY;
    for (UIRect* item : items) {
      if (!item->Object().ActiveSelf()) continue;
      item->anchoredPosition.y = y;
      y -= kColumnStep;
    }
  }
};

// A spot given in screen coordinates for a child of the screenshot.
kit::Spot NearShot(float x, float y, float w, float h) {
  return {{0.5f, 0.5f}, {w, h}, {x - kShotCentre.x, y - kShotCentre.y}};
}

void Screenshot(Scene& scene, SceneObject& menu, UIManager& ui) {
  SceneObject& shot = Group(scene, menu, "Screenshot", At(kShotCentre.x, kShotCentre.y, kShotSize.x, kShotSize.y));
  // Drawn in the order added: the placeholder, then the picture over it (a
  // missing picture is a transparent texture, so the placeholder shows).
  UIImage& placeholder = shot.AddComponent<UIImage>();
  OnFirstShow(shot, [&placeholder] { placeholder.sprite = ui_art::PicturePlaceholder(); });
  placeholder.raycastTarget = false;
  UIRawImage& picture = shot.AddComponent<UIRawImage>();
  picture.raycastTarget = false;
  ui.shareImage = &picture;

  SceneObject& rim = scene.CreateObject("Frame", &shot);
  kit::Place(rim, {{0.5f, 0.5f}, {kShotSize.x + 20, kShotSize.y + 20}, {}});
  UIImage& frame = rim.AddComponent<UIImage>();
  kit::PaintOnShow(frame, ui_art::FrameRim, {kShotSize.x + 20, kShotSize.y + 20});
  frame.raycastTarget = false;

  // The heading and the final score ride on the screenshot, so they come
  // and go with it.
  UIText& heading = kit::Label(scene, shot, "GameOverTitle", "GAME OVER", 96, NearShot(540, 1730, 1000, 130));
  heading.outline = 7;
  heading.color = Color::Rgb(0xffd24d);
  kit::Label(scene, shot, "ScoreCaption", "SCORE", 44, NearShot(kColumnX, 1630, 400, 60), kit::kMutedText);
  UIText& score = kit::Label(scene, shot, "FinalScore", "0", 120, NearShot(kColumnX, 1540, 400, 140));
  score.outline = 6;
  shot.AddComponent<FinalScoreLabel>().label = &score;
}

void ColumnButtons(Scene& scene, SceneObject& menu, UIManager& ui) {
  // Full screen, so its buttons keep the menu's coordinates.
  SceneObject& column = Group(scene, menu, "GameOverColumn", At(540, 960, 1080, 1920));
  UIButton& daily = IconButton(scene, column, ui_names::kDailyReward, UIManager::kDailyRewardDue,
                               ui_art::IconSprite(ui_art::Icon::Gift),
                               At(kColumnX, kColumnTopY, kColumnButton.x, kColumnButton.y), kRewardColor,
                               {0, 7});
  OnClick(daily, ui, &UIManager::DailyRewardBtn);
  ui.dailyRewardBtn = &daily;
  ui.dailyRewardTxt = &CaptionOf(daily);

  UIButton& coins = IconButton(scene, column, ui_names::kWatchAdForCoins, "FREE", ui_art::IconSprite(ui_art::Icon::Video),
                               At(kColumnX, kColumnTopY - kColumnStep, kColumnButton.x, kColumnButton.y), kVideoColor, {56});
  // The video mark, "FREE", and the coin it pays.
  UIImage& coin = kit::Icon(scene, coins.Object(), "Coin", art::CoinSprite(), {{0.5f, 0.5f}, {74, 74}, {}});
  ThreePartRow(coins, -118, 4, 180, coin, 128);
  OnClick(coins, ui, &UIManager::WatchAdForCoinsBtn);
  ui.watchAdForCoinsBtn = &coins.Object();

  UIButton& share = IconButton(scene, column, ui_names::kShare, "SHARE", ui_art::IconSprite(ui_art::Icon::Share),
                               At(kColumnX, kColumnTopY - 2 * kColumnStep, kColumnButton.x, kColumnButton.y), kNavColor);
  OnClick(share, ui, &UIManager::ShareSheetBtn);
  ui.shareBtn = &share.Object();

  ColumnStack& stack = column.AddComponent<ColumnStack>();
  UIButton* const order[ColumnStack::kSlots] = {&daily, &coins, &share};
  for (int i = 0; i < ColumnStack::kSlots; ++i) stack.items[i] = order[i]->GetComponent<UIRect>();
}

}  // namespace

void BuildGameOverParts(Scene& scene, SceneObject& menu, UIManager& ui) {
  Screenshot(scene, menu, ui);
  ColumnButtons(scene, menu, ui);
  ui.bestScoreTxt = &kit::Label(scene, menu, "BestScore", "Best: 0", 56, At(540, 940, 800, 70), kit::kGold);

  UIButton& restart = IconButton(scene, menu, ui_names::kRestart, "RESTART", ui_art::IconSprite(ui_art::Icon::Restart),
                                 At(540, 810, 640, 180), kPlayColor, {76});
  UIManager* target = &ui;
  restart.onClick.Add([target] { target->PlayButtonSound(); });
  restart.onClick.Add([target] { target->RestartBtn(kRestartDelay); });
  ui.restartBtn = &restart.Object();
}

}  // namespace nf::main_ui
