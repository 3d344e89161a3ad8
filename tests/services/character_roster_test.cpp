// The character roster: at least four distinct ships whose collider outlines
// are valid physics polygons that match their drawings, and the stored choice.
#include "services/character_roster.hpp"

#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "scenes/art/ship_art.hpp"
#include "services_fixture.hpp"

namespace nf {
namespace {

using Roster = testing::ServicesFixture;

// Checks the ships' names, sprites and collider outlines, and that the chosen ship is kept in the
// preferences. The geometry rests on this cross product, which is positive when b lies to the left
// of a: it gives the turn at a corner, the side of an edge a point is on, and the area of an
// outline. The point and area helpers need counter-clockwise points, so the outline test asserts
// that order before it uses them.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Strictly convex and counter-clockwise: every turn is to the left.
bool IsConvexCounterClockwise(const std::vector<Vec2>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()], c = points[(i + 2) % points.size()];
    // The small margin also rejects repeated points and corners on a straight line: (0,0), (1,0),
    // (2,0) gives a cross product of 0. The indices wrap, so the corners at the end of the list
    // are tested too.
    if (Cross(b - a, c - b) <= 1e-4f) return false;
  }
  return true;
}

bool Inside(const std::vector<Vec2>& convex, Vec2 p) {
  for (std::size_t i = 0; i < convex.size(); ++i) {
    const Vec2 a = convex[i], b = convex[(i + 1) % convex.size()];
    // A point is outside as soon as it lies to the right of one edge; a point exactly on an edge
    // counts as inside.
    if (Cross(b - a, p - a) < 0) return false;
  }
  return true;
}

float Area(const std::vector<Vec2>& points) {
  float twice = 0;
  // The shoelace sum. For the unit square from (0,0) counter-clockwise the terms are 0, 1, 1 and
  // 0, so the area is 2 / 2 = 1; clockwise points would make it negative.
  for (std::size_t i = 0; i < points.size(); ++i) twice += Cross(points[i], points[(i + 1) % points.size()]);
  return twice / 2;
}

// A sprite pixel's centre in the sprite's local world units (pivot at the centre, y up).
Vec2 LocalPoint(const Sprite& s, int x, int y) {
  // With 4 pixels across 2 world units and the pivot at 0.5, pixel 0 lands at (0.125 - 0.5) * 2 =
  // -0.75 and pixel 3 at 0.75. The y term is subtracted the other way round because image rows run
  // downwards.
  return {((x + 0.5f) / s.width - s.pivot.x) * s.worldSize.x, (s.pivot.y - (y + 0.5f) / s.height) * s.worldSize.y};
}

TEST_F(Roster, OffersAtLeastFourDistinctShips) {
  CharacterRoster roster(*prefs, MakeShipSkins());
  const auto& skins = roster.Skins();
  ASSERT_GE(skins.size(), 4u);
  std::set<std::string> names;
  for (const ShipSkin& skin : skins) {
    names.insert(skin.name);
    ASSERT_NE(skin.sprite, nullptr) << skin.name;
    EXPECT_GE(skin.sprite->worldSize.x, 1.4f) << skin.name << ": about a sixth of the field across";
    EXPECT_LE(skin.sprite->worldSize.x, 2.0f) << skin.name;
  }
  // The set drops repeated names, so the sizes agree only when every name is different.
  EXPECT_EQ(names.size(), skins.size());
  for (std::size_t a = 0; a < skins.size(); ++a) {
    for (std::size_t b = a + 1; b < skins.size(); ++b) {
      EXPECT_NE(skins[a].sprite, skins[b].sprite);
      // Compares the pixels as well, so the same picture held in two sprites also fails.
      EXPECT_NE(skins[a].sprite->rgba, skins[b].sprite->rgba) << skins[a].name << " and " << skins[b].name;
    }
  }
}

TEST_F(Roster, OutlinesAreConvexPhysicsPolygonsThatMatchTheDrawnShip) {
  CharacterRoster roster(*prefs, MakeShipSkins());
  for (const ShipSkin& skin : roster.Skins()) {
    const std::vector<Vec2>& outline = skin.outline;
    ASSERT_GE(outline.size(), 3u) << skin.name;
    EXPECT_LE(outline.size(), 8u) << skin.name << ": Box2D aborts on more";
    ASSERT_TRUE(IsConvexCounterClockwise(outline)) << skin.name;

    const Sprite& s = *skin.sprite;
    int opaque = 0, opaqueInside = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        // Reads the alpha byte, the last of a pixel's four: at width 10, pixel (3, 2) has it at
        // (20 + 3) * 4 + 3 = 95. Pixels less than about half opaque do not count as ship.
        if (s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3] < 128) continue;
        ++opaque;
        if (Inside(outline, LocalPoint(s, x, y))) ++opaqueInside;
      }
    }
    // The world area of one pixel, which brings the pixel count into the units of Area.
    const float pixelArea = (s.worldSize.x / s.width) * (s.worldSize.y / s.height);
    ASSERT_GT(opaque, 0) << skin.name << ": nothing drawn";
    EXPECT_GE(opaqueInside, 0.98 * opaque) << skin.name << ": the collider misses part of the ship";
    // The check above alone would pass a huge outline; this one makes drawn pixels fill at least
    // 55% of it.
    EXPECT_GE(opaqueInside * pixelArea, 0.55f * Area(outline))
        << skin.name << ": the collider is far larger than the ship";
  }
}

TEST_F(Roster, SelectionIsStoredAndAnUnknownStoredIndexReadsAsTheFirstShip) {
  {
    CharacterRoster roster(*prefs, MakeShipSkins());
    EXPECT_EQ(roster.Selected(), 0) << "nothing stored";
    roster.Select(2);
    EXPECT_EQ(roster.Selected(), 2);
    EXPECT_EQ(&roster.SelectedSkin(), &roster.Skins()[2]);
  }
  // The first roster is gone by now, so the 2 read below comes from the stored preferences and not
  // from that object.
  ReopenPrefs();
  CharacterRoster roster(*prefs, MakeShipSkins());
  EXPECT_EQ(roster.Selected(), 2);
  const int count = static_cast<int>(roster.Skins().size());
  // Just past the last ship, further past it, just below zero, and the smallest int, written as a
  // subtraction because 2147483648 does not fit in an int.
  for (const int stored : {count, count + 7, -1, -2147483647 - 1}) {
    prefs->SetInt(CharacterRoster::kSelectedKey, stored);
    EXPECT_EQ(roster.Selected(), 0) << "stored " << stored;
    EXPECT_EQ(&roster.SelectedSkin(), &roster.Skins()[0]);
  }
  // The last valid index must still be accepted: with four ships, 3 is kept while 4 reads as 0.
  prefs->SetInt(CharacterRoster::kSelectedKey, count - 1);
  EXPECT_EQ(roster.Selected(), count - 1);
}

}  // namespace
}  // namespace nf
