#include "platform/menu_focus.h"

#include <gtest/gtest.h>

#include <vector>

using platform::FocusMove;
using platform::FocusStop;
using platform::moveFocus;

namespace {

// The options screen at rest: three toggles and the note box in a column,
// then Apply and Cancel side by side, in screen order.
std::vector<FocusStop> optionsLayout() {
  return {
      {636, 331, 72, 26, true},   // 0 screen mode
      {636, 363, 72, 26, true},   // 1 music
      {636, 395, 72, 26, true},   // 2 sound
      {584, 429, 180, 28, true},  // 3 note box
      {460, 475, 110, 34, true},  // 4 Apply
      {600, 475, 110, 34, true},  // 5 Cancel
  };
}

}  // namespace

TEST(MenuFocus, ArrowsFollowScreenOrderAndRows) {
  struct Case {
    int from;
    FocusMove move;
    int to;
    const char* what;
  };
  const Case cases[] = {
      {0, FocusMove::Down, 1, "down the column"},
      {3, FocusMove::Down, 4, "from the box to the row below"},
      {4, FocusMove::Down, 5, "along the row in screen order"},
      {5, FocusMove::Down, 0, "round from the last to the first"},
      {0, FocusMove::Up, 5, "and back round"},
      {4, FocusMove::Right, 5, "right along the row"},
      {5, FocusMove::Left, 4, "left along the row"},
      {5, FocusMove::Right, 5, "nothing further right"},
      {1, FocusMove::Left, 1, "a control alone in its row stays"},
      {-1, FocusMove::Down, 0, "no focus yet: down takes the first"},
      {-1, FocusMove::Up, 5, "up the last"},
      {-1, FocusMove::Right, -1, "a row needs a focus to start from"},
  };
  const std::vector<FocusStop> stops = optionsLayout();
  for (const Case& c : cases)
    EXPECT_EQ(moveFocus(stops, c.from, c.move), c.to) << c.what;
}

TEST(MenuFocus, HiddenControlsArePassedOver) {
  std::vector<FocusStop> stops = optionsLayout();
  stops[1].visible = false;
  stops[5].visible = false;
  EXPECT_EQ(moveFocus(stops, 0, FocusMove::Down), 2);
  EXPECT_EQ(moveFocus(stops, 4, FocusMove::Down), 0) << "round, past the hidden Cancel";
  EXPECT_EQ(moveFocus(stops, 4, FocusMove::Right), 4);
  // The focus may sit on a control hidden since (the race button of a locked
  // track); it moves on from its place.
  EXPECT_EQ(moveFocus(stops, 5, FocusMove::Up), 4);
  EXPECT_EQ(moveFocus(stops, 1, FocusMove::Down), 2);
}

TEST(MenuFocus, WithOnlyOneShownControlTheFocusStays) {
  const std::vector<FocusStop> stops = {{0, 0, 10, 10, false}, {0, 20, 10, 10, true}};
  EXPECT_EQ(moveFocus(stops, 1, FocusMove::Down), 1);
  EXPECT_EQ(moveFocus(stops, 1, FocusMove::Up), 1);
  EXPECT_EQ(moveFocus(stops, 0, FocusMove::Down), 1);
  EXPECT_EQ(moveFocus({}, -1, FocusMove::Down), -1);
}

TEST(MenuFocus, ARowIsControlsWhoseHeightsOverlapAndTheNearestSideWins) {
  // The browse buttons: 34 high at top 503 beside a 30 high race button at
  // 505; a control just below the row is not in it.
  const std::vector<FocusStop> stops = {
      {407, 503, 74, 30, true},   // back
      {518, 503, 46, 34, true},   // previous
      {597, 503, 46, 34, true},   // next
      {649, 505, 104, 30, true},  // race
      {597, 537, 46, 34, true},   // below the row
  };
  EXPECT_EQ(moveFocus(stops, 3, FocusMove::Left), 2);
  EXPECT_EQ(moveFocus(stops, 0, FocusMove::Right), 1);
  EXPECT_EQ(moveFocus(stops, 4, FocusMove::Left), 4);
}
