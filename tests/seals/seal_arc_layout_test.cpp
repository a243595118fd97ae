// The places of a round seal's characters.
#include "seals/seal_arc_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Place {
  float x, y, angle;
  bool fixed;  // a fixed value, compared exactly
};

struct LayoutCase {
  int n;
  std::vector<Place> places;
};

class SealArcLayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(SealArcLayoutTable, FixedPlacesExactAndComputedOnesOnTheCircle) {
  const LayoutCase& c = GetParam();
  const auto places = SealArcLayout(c.n);
  ASSERT_EQ(places.size(), c.places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& want = c.places[i];
    if (want.fixed) {
      EXPECT_EQ(places[i].point.x, want.x) << "character " << i;
      EXPECT_EQ(places[i].point.y, want.y) << "character " << i;
      EXPECT_EQ(places[i].angle, want.angle) << "character " << i;
    } else {
      EXPECT_NEAR(places[i].point.x, want.x, 1e-3) << "character " << i;
      EXPECT_NEAR(places[i].point.y, want.y, 1e-3) << "character " << i;
      EXPECT_NEAR(places[i].angle, want.angle, 1e-3) << "character " << i;
    }
  }
}

constexpr Place kFirst{36, 118, -130, true}, kLast{123, 118, 130, true}, kTop{79, 20, 0, true};

INSTANTIATE_TEST_SUITE_P(
    OneToSix, SealArcLayoutTable,
    testing::Values(
        LayoutCase{1, {kTop}},  // the top centre overwrites both ends
        LayoutCase{2, {kFirst, kLast}}, LayoutCase{3, {kFirst, kTop, kLast}},
        // the second near (38.5, 36.1) at -43.33 degrees, the third mirrored about x = 79.5
        LayoutCase{4, {kFirst, {38.5117f, 36.0850f, -43.3333f, false}, {120.4883f, 36.0850f, 43.3333f, false}, kLast}},
        LayoutCase{5, {kFirst, {25.5278f, 54.0655f, -65, false}, kTop, {133.4722f, 54.0655f, 65, false}, kLast}},
        LayoutCase{6,
                   {kFirst,
                    {21.2893f, 66.7332f, -78, false},
                    {53.1361f, 25.9712f, -26, false},
                    {105.8639f, 25.9712f, 26, false},
                    {137.7107f, 66.7332f, 78, false},
                    kLast}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return "n" + std::to_string(info.param.n); });

TEST(SealArcLayout, NoCharactersNoPlaces) {
  EXPECT_TRUE(SealArcLayout(0).empty());
  EXPECT_TRUE(SealArcLayout(-3).empty());
}

}  // namespace
