// The house network's look: the banner strip and the two full-screen cards,
// drawn by code in the colours and headlines of the network's brand.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "ads/house_ad_network.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"

namespace nf {
namespace {

// One row of the brand table. The pointers refer to string literals, so nothing here is owned or
// freed.
struct BrandLook {
  const char* name;
  Color top;
  Color bottom;
  Color accent;
  const char* heroNumber;
  // The cards take turns through these, one pair a show.
  const char* headlines[3];
  // A subline belongs to the headline at the same index, since Present uses one number for both.
  // The banner takes the first one and does not rotate.
  const char* sublines[3];
};

// The house ads advertise the game's own weapons and upgrades.
const BrandLook kBrands[] = {
    {"STARLIGHT ARCADE",
     Color::Rgb(0x1565c0),
     Color::Rgb(0x0b1d3a),
     Color::Rgb(0xffc93c),
     "99",
     {"MISSILES FOR ALL", "SPIN A BOMB", "LASER POWER"},
     {"Stock up in the shop", "Seven-way volleys", "One beam, a whole column"}},
    {"PIXEL PLAZA",
     Color::Rgb(0x8e2c8a),
     Color::Rgb(0x2a0944),
     Color::Rgb(0x3fc1c9),
     "50",
     {"FIVE GUNS AT ONCE", "UPGRADE YOUR GUNS", "PICK A NEW SHIP"},
     {"Catch the green badge", "Faster, harder hits", "Four hulls to fly"}},
};

constexpr Color kBackdrop{0.02f, 0.02f, 0.07f, 0.94f};
constexpr Color kInk = Color::Rgb(0x10131c);
constexpr Color kTrack{1, 1, 1, 0.18f};
constexpr Color kCloseFace{0.1f, 0.1f, 0.16f, 0.9f};

// The enum value is the row number, so the rows of kBrands must stay in the order of Brand. A
// further brand needs a row there and a slot in the static arrays of PanelFace and HeroBall, which
// are indexed the same way.
const BrandLook& Look(HouseAdNetwork::Brand brand) { return kBrands[static_cast<int>(brand)]; }

// Painted at the first request for a brand and then kept in a static for the rest of the program,
// so both cards of a network share one sprite. Its 188 by 300 pixels have the proportions of the
// 940 by 1500 panel, a factor of 5 both ways, which keeps the corners round.
SpritePtr PanelFace(HouseAdNetwork::Brand brand) {
  static SpritePtr faces[2];
  SpritePtr& face = faces[static_cast<int>(brand)];
  if (!face) {
    const BrandLook& look = Look(brand);
    auto sprite = Sprite::Make("ad-panel", 188, 300, {1, 1});
    // The shape stays 2 pixels inside the sprite on each side (2 + 184 = 186 of 188), while the
    // gradient runs over the full height of 300.
    paint::FillRoundedRect(*sprite, {2, 2, 184, 296}, 16, paint::Paint::Vertical(look.top, look.bottom, 0, 300));
    paint::BleedEdges(*sprite);
    face = sprite;
  }
  return face;
}

// One ball per brand, because the accent is painted into the pixels. Radius 76 around the centre
// at 80 leaves a margin of 4 pixels.
SpritePtr HeroBall(HouseAdNetwork::Brand brand) {
  static SpritePtr balls[2];
  SpritePtr& ball = balls[static_cast<int>(brand)];
  if (!ball) {
    auto sprite = Sprite::Make("ad-hero", 160, 160, {1, 1});
    paint::ShadedCircle(*sprite, {80, 80}, 76, Look(brand).accent);
    paint::BleedEdges(*sprite);
    ball = sprite;
  }
  return ball;
}

// Painted white so that the colour passed to Image decides how it looks; one sprite then does for
// both brands.
SpritePtr RoundFace() {
  static const SpritePtr face = [] {
    auto sprite = Sprite::Make("ad-round", 96, 96, {1, 1});
    paint::FillCircle(*sprite, {48, 48}, 46, Color{1, 1, 1, 1});
    paint::BleedEdges(*sprite);
    return SpritePtr(sprite);
  }();
  return face;
}

// White for the same reason as RoundFace, and shared by the AD tag, the progress track and the bar
// on it.
SpritePtr TagFace() {
  static const SpritePtr face = [] {
    auto sprite = Sprite::Make("ad-tag", 96, 48, {1, 1});
    paint::FillRoundedRect(*sprite, {1, 1, 94, 46}, 12, Color{1, 1, 1, 1});
    paint::BleedEdges(*sprite);
    return SpritePtr(sprite);
  }();
  return face;
}

SceneObject& Child(SceneObject& parent, const char* name) { return parent.GetScene().CreateObject(name, &parent); }

// Both anchors sit on one point of the parent, so sizeDelta is the object's size itself. The
// offset counts from that point: the close button's {-85, -85} from the top right corner leaves a
// gap of 85 - 65 = 20 around a centred 130 square.
UIRect& Place(SceneObject& object, Vec2 anchor, Vec2 size, Vec2 offset = {}) {
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = rect.anchorMax = anchor;
  rect.sizeDelta = size;
  rect.anchoredPosition = offset;
  return rect;
}

// With the anchors on opposite corners sizeDelta is a difference from the parent's size, so zero
// makes the object exactly as large as its parent.
void Stretch(SceneObject& object) {
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 1};
  rect.sizeDelta = {0, 0};
}

// A null sprite is allowed: the backdrop and the banner strip pass one and show only their colour.
UIImage& Image(SceneObject& object, SpritePtr sprite, Color color, bool catchesPointer) {
  UIImage& image = object.AddComponent<UIImage>();
  image.sprite = std::move(sprite);
  image.color = color;
  image.raycastTarget = catchesPointer;
  return image;
}

// Returns the label so that a caller can change the outline of 3 afterwards, as AdTag (0) and the
// hero number (6) do.
UIText& Text(SceneObject& object, const char* text, float size, Color color = {1, 1, 1, 1}) {
  UIText& label = object.AddComponent<UIText>();
  label.text = text;
  label.fontSize = size;
  label.color = color;
  label.outline = 3;
  return label;
}

// A label filling a new child of `parent`.
UIText& Label(SceneObject& parent, const char* name, Vec2 anchor, Vec2 size, const char* text, float fontSize,
              Color color = {1, 1, 1, 1}) {
  SceneObject& object = Child(parent, name);
  Place(object, anchor, size);
  return Text(object, text, fontSize, color);
}

// The lettering scales with the tag: a height of 50 on the banner gives a font size of 31.
void AdTag(SceneObject& parent, Vec2 anchor, Vec2 size, Vec2 offset, Color accent) {
  SceneObject& tag = Child(parent, "AdTag");
  Place(tag, anchor, size, offset);
  Image(tag, TagFace(), accent, false);
  SceneObject& text = Child(tag, "Text");
  Stretch(text);
  Text(text, "AD", size.y * 0.62f, kInk).outline = 0;
}

// Both cards use this one name. The face must catch the pointer for the button to be hit;
// BuildWidgets attaches what a click does.
UIButton& CloseButton(SceneObject& panel) {
  SceneObject& object = Child(panel, "AdCloseButton");
  Place(object, {1, 1}, {130, 130}, {-85, -85});
  Image(object, RoundFace(), kCloseFace, true);
  UIButton& button = object.AddComponent<UIButton>();
  SceneObject& cross = Child(object, "Text");
  Stretch(cross);
  Text(cross, "X", 64);
  return button;
}

// The bar covers its whole track and shows progress by its fill amount, from 0 to 1, so its rect
// never changes. ShowingRewardedVideo drives the returned image.
UIImage& ProgressBar(SceneObject& panel, Color accent) {
  SceneObject& track = Child(panel, "AdProgressTrack");
  Place(track, {0.5f, 0.1f}, {760, 44});
  Image(track, TagFace(), kTrack, false);
  SceneObject& bar = Child(track, "AdProgressBar");
  Stretch(bar);
  UIImage& fill = Image(bar, TagFace(), accent, false);
  fill.fillMethod = UIImage::FillMethod::Horizontal;
  fill.SetFillAmount(0);
  return fill;
}

}  // namespace

// The handlers capture this, which holds because the buttons are descendants of this component's
// own object. They are added once here, not in Present, or each show would add another.
void HouseAdNetwork::BuildWidgets() {
  Object().SetRunsWhilePaused(true);
  banner_ = &BuildBanner();
  interstitial_ = BuildCard("InterstitialAd", false);
  rewarded_ = BuildCard("RewardedVideoAd", true);
  interstitial_.close->onClick.Add([this] { CloseInterstitial(); });
  rewarded_.close->onClick.Add([this] { EndRewardedVideo(false); });
}

// Anchored along the parent's bottom edge with the pivot there too, so the strip grows upward by
// kBannerHeight and follows the parent's width. It stays hidden until ShowingBanner has a filled
// request.
SceneObject& HouseAdNetwork::BuildBanner() {
  const BrandLook& look = Look(brand_);
  SceneObject& banner = Child(Object(), "AdBanner");
  UIRect& rect = banner.AddComponent<UIRect>();
  rect.anchorMin = {0, 0};
  rect.anchorMax = {1, 0};
  rect.pivot = {0.5f, 0};
  rect.sizeDelta = {0, kBannerHeight};
  // The strip only shows; a tap on it still steers the ship.
  Color strip = look.bottom;
  strip.a = 0.92f;
  Image(banner, nullptr, strip, false);
  AdTag(banner, {0, 0.5f}, {90, 50}, {70, 0}, look.accent);
  SceneObject& text = Child(banner, "Text");
  Place(text, {0.5f, 0.5f}, {860, kBannerHeight}, {40, 0});
  Text(text, "", 40).text = std::string(look.name) + "  -  " + look.sublines[0];
  banner.SetActive(false);
  return banner;
}

// The returned Card only points at widgets that the scene owns. For an interstitial progress stays
// null, which Present checks.
HouseAdNetwork::Card HouseAdNetwork::BuildCard(const char* name, bool rewarded) {
  const BrandLook& look = Look(brand_);
  Card card;
  card.root = &Child(Object(), name);
  Stretch(*card.root);
  // Full screen and catching the pointer: nothing underneath can be tapped.
  Image(*card.root, nullptr, kBackdrop, true);

  SceneObject& panel = Child(*card.root, "Panel");
  Place(panel, {0.5f, 0.5f}, {940, 1500});
  Image(panel, PanelFace(brand_), {1, 1, 1, 1}, true);
  AdTag(panel, {0, 1}, {130, 64}, {95, -62}, look.accent);
  Label(panel, "Brand", {0.5f, 0.9f}, {700, 70}, look.name, 44, look.accent);

  SceneObject& hero = Child(panel, "Hero");
  Place(hero, {0.5f, 0.62f}, {420, 420});
  Image(hero, HeroBall(brand_), {1, 1, 1, 1}, false);
  SceneObject& number = Child(hero, "Text");
  Stretch(number);
  Text(number, look.heroNumber, 170).outline = 6;

  card.headline = &Label(panel, "Headline", {0.5f, 0.36f}, {900, 100}, "", 64);
  card.subline = &Label(panel, "Subline", {0.5f, 0.29f}, {900, 70}, "", 44, {1, 1, 1, 0.85f});
  card.status = &Label(panel, "Status", {0.5f, 0.18f}, {900, 70}, "", 48);
  if (rewarded) card.progress = &ProgressBar(panel, look.accent);
  card.close = &CloseButton(panel);
  card.root->SetActive(false);
  return card;
}

// Clears whatever the last show left behind before the card appears. Both cards count in shows_:
// an interstitial followed by a rewarded video shows pairs 0 and 1, and the fourth show is back at
// pair 0.
void HouseAdNetwork::Present(Card& card) {
  const BrandLook& look = Look(brand_);
  const int pick = shows_++ % 3;
  card.headline->text = look.headlines[pick];
  card.subline->text = look.sublines[pick];
  card.status->text.clear();
  if (card.progress) card.progress->SetFillAmount(0);
  // A rewarded video can be closed from its first moment. ShowingInterstitial hides the button
  // again right after this call, until its wait is over.
  card.close->Object().SetActive(true);
  card.root->SetActive(true);
  card.pause = PauseHold(card.root->GetWorld());
}

// Both callers stop the card's sequence first. EndRewardedVideo reports after this, so the
// listener hears of the end with the card hidden and its pause hold released.
void HouseAdNetwork::Dismiss(Card& card) {
  card.root->SetActive(false);
  card.pause.Release();
}

void HouseAdNetwork::WriteCountdown(UIText& label, const char* prefix, float secondsLeft) {
  // Whole seconds, rounded up: "Reward in 1" until the very end.
  char line[32];
  // Taking off a thousandth absorbs rounding in the summed frame times: 2.0004 seconds left shows
  // 2, where a plain ceil would show 3.
  std::snprintf(line, sizeof line, "%s%d", prefix, static_cast<int>(std::ceil(secondsLeft - 1e-3f)));
  // Short enough for the string's own buffer: rewriting it allocates nothing.
  label.text.assign(line);
}

}  // namespace nf
