/*
 * Tests the lap-counting rules for the player and for opponents, and the pulse of the shown
 * checkpoint line. The player moves through touchCheckLine, which advances NextCheckpoint and sets
 * Armed, and then touchFinishLine, which turns an armed crossing into a lap, a disarming or a
 * finish. Opponents instead record waypoint kinds with reachWaypointKind and need every marked
 * kind from 2 up before a crossing counts. Both kinds of racer share one TFinishOrder, which hands
 * out places in order of arrival and writes the results table.
 */
#include "race/lap_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// TRaceTime is filled as hundredths, seconds, minutes, so T(0, 41, 15) gives {15, 41, 0}:
// forty-one seconds and fifteen hundredths.
TRaceTime T(int minutes, int seconds, int hundredths) {
  return {hundredths, seconds, minutes};
}

// Compares the formatted text rather than the fields, so NoTime can be checked like any other time
// and a failure shows readable times.
void expectTime(const TRaceTime& actual, const TRaceTime& expected) {
  EXPECT_EQ(FormatRaceTime(actual), FormatRaceTime(expected));
}

// ---- Checkpoint lines ----

struct CheckCase {
  std::string name;
  std::int32_t lineCount;
  std::vector<std::int32_t> touched;
  // The NextCheckpoint and Armed values expected after every line in touched has been crossed in
  // turn.
  std::int32_t nextCheckpoint;
  bool armed;
};

class CheckLineCases : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckLineCases, AdvancesOnlyOnTheNextLine) {
  const CheckCase& c = GetParam();
  TPlayerLapState player;
  // Starting disarmed means Armed can only end up true because one of the touched lines set it.
  player.Armed = false;
  for (std::int32_t line : c.touched)
    touchCheckLine(player, line, c.lineCount);
  EXPECT_EQ(player.NextCheckpoint, c.nextCheckpoint);
  EXPECT_EQ(player.Armed, c.armed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckLineCases,
    testing::Values(CheckCase{"AllInOrderComeBackToZero", 4, {0, 1, 2, 3}, 0, true},
                    CheckCase{"LineZeroAgainAfterTheRound", 4, {0, 1, 2, 3, 0}, 1, true},
                    CheckCase{"ContactOverSeveralFramesAdvancesOnce", 4, {0, 0, 0, 1, 1}, 2, false},
                    CheckCase{"SkippingLineOneStaysAtOne", 4, {0, 2, 3}, 1, true},
                    CheckCase{"WrongLineChangesNothing", 4, {1, 3}, 0, false},
                    CheckCase{"LineTwoArmsOutOfOrder", 4, {2}, 0, true},
                    CheckCase{"LineTwoArmsInOrder", 3, {0, 1, 2}, 0, true},
                    CheckCase{"SingleLineWrapsAtOnce", 1, {0, 0}, 0, false},
                    CheckCase{"NumberPastTheLastLineIsNeverNext", 2, {0, 1, 2, 5}, 0, true}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// ---- The player at the finish line ----

constexpr std::int32_t Lines = 4;

void driveAllLines(TPlayerLapState& player) {
  for (std::int32_t line = 0; line < Lines; ++line)
    touchCheckLine(player, line, Lines);
}

TEST(PlayerFinishLine, FirstCrossingFromTheGridStartsLapOneAndTheLapClock) {
  TPlayerLapState player;
  TFinishOrder order;
  // From the grid the first crossing only starts lap one. LapsDone becomes 1 and Armed is cleared,
  // so the same contact in the next frame cannot count a second lap.
  EXPECT_EQ(touchFinishLine(player, T(0, 3, 10), 5, order), TLapEvent::LapStarted);
  EXPECT_EQ(player.LapsDone, 1);
  EXPECT_TRUE(player.LapTiming);
  EXPECT_FALSE(player.Armed);
  expectTime(player.BestLap, NoTime);
  // The contact lasts a few frames: the next ones do nothing.
  EXPECT_EQ(touchFinishLine(player, T(0, 3, 11), 5, order), TLapEvent::None);
  EXPECT_EQ(player.LapsDone, 1);
}

TEST(PlayerFinishLine, BackwardCrossingAfterTheStartWaitsForLineTwo) {
  TPlayerLapState player;
  TFinishOrder order;
  touchFinishLine(player, {}, 5, order);
  // Backing over the line again.
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::None);
  EXPECT_EQ(player.LapsDone, 1);
  touchCheckLine(player, 2, Lines);
  EXPECT_TRUE(player.Armed);
  // Line 2 out of turn arms, and NextCheckpoint is still 0.
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::LapCompleted);
  EXPECT_EQ(player.LapsDone, 2);
}

TEST(PlayerFinishLine, FullRoundOfCheckpointsCountsALap) {
  TPlayerLapState player;
  TFinishOrder order;
  touchFinishLine(player, {}, 5, order);
  driveAllLines(player);
  ASSERT_EQ(player.NextCheckpoint, 0);
  // LapTime is set by hand, standing for the time the lap clock would have reached.
  player.LapTime = T(0, 41, 15);
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::LapCompleted);
  EXPECT_EQ(player.LapsDone, 2);
  expectTime(player.BestLap, T(0, 41, 15));
  expectTime(player.LapTime, T(0, 0, 0));
}

TEST(PlayerFinishLine, LineZeroCrossedBeforeTheFinishStillCounts) {
  TPlayerLapState player;
  TFinishOrder order;
  touchFinishLine(player, {}, 5, order);
  driveAllLines(player);
  touchCheckLine(player, 0, Lines);
  ASSERT_EQ(player.NextCheckpoint, 1);
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::LapCompleted);
}

TEST(PlayerFinishLine, SkippingLineOneCountsBecauseLineTwoArmed) {
  TPlayerLapState player;
  TFinishOrder order;
  touchFinishLine(player, {}, 5, order);
  for (std::int32_t line : {0, 2, 3})
    touchCheckLine(player, line, Lines);
  EXPECT_EQ(player.NextCheckpoint, 1);
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::LapCompleted);
  EXPECT_EQ(player.LapsDone, 2);
  // Line 1 is still the one to cross next.
  EXPECT_EQ(player.NextCheckpoint, 1);
}

// Here NextCheckpoint is 3 when the armed car crosses, so the crossing is refused. It spends the
// arming and returns Disarmed, leaving LapsDone, LapTime and BestLap as they were.
TEST(PlayerFinishLine, CrossingWithoutTheCheckpointsUsesUpTheArming) {
  TPlayerLapState player;
  TFinishOrder order;
  touchFinishLine(player, {}, 5, order);
  for (std::int32_t line : {0, 1, 2})
    touchCheckLine(player, line, Lines);
  ASSERT_EQ(player.NextCheckpoint, 3);
  player.LapTime = T(0, 20, 0);
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::Disarmed);
  EXPECT_FALSE(player.Armed);
  EXPECT_EQ(player.LapsDone, 1);
  expectTime(player.LapTime, T(0, 20, 0));
  expectTime(player.BestLap, NoTime);
  // Line 3 completes the round, but the arming is gone until line 2.
  touchCheckLine(player, 3, Lines);
  EXPECT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::None);
  EXPECT_EQ(player.LapsDone, 1);
}

struct BestLapCase {
  std::string name;
  TRaceTime best;
  TRaceTime lap;
  TRaceTime bestAfter;
};

class BestLapCases : public testing::TestWithParam<BestLapCase> {};

TEST_P(BestLapCases, OnlyAStrictlyFasterLapReplacesTheBest) {
  const BestLapCase& c = GetParam();
  TPlayerLapState player;
  TFinishOrder order;
  // The start crossing and a full round put the car in a state where the next crossing must
  // complete a lap, and only then are BestLap and LapTime set by hand.
  touchFinishLine(player, {}, 5, order);
  driveAllLines(player);
  player.BestLap = c.best;
  player.LapTime = c.lap;
  ASSERT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::LapCompleted);
  expectTime(player.BestLap, c.bestAfter);
  expectTime(player.LapTime, T(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestLapCases,
    testing::Values(BestLapCase{"EqualLeavesIt", T(0, 41, 15), T(0, 41, 15), T(0, 41, 15)},
                    BestLapCase{"OneHundredthFasterReplaces", T(0, 41, 15), T(0, 41, 14),
                                T(0, 41, 14)},
                    BestLapCase{"SlowerLeavesIt", T(0, 41, 15), T(0, 41, 16), T(0, 41, 15)},
                    BestLapCase{"FirstLapReplacesNoTime", NoTime, T(3, 0, 0), T(3, 0, 0)}),
    [](const testing::TestParamInfo<BestLapCase>& info) { return info.param.name; });

// The grid crossing already counts as lap one. LapsDone goes 2, 3, 4, 5 over the next four
// crossings and then holds at 5, since min(lap + 2, 5) is 5 for both lap 3 and lap 4. The fifth of
// them returns Finished rather than LapCompleted.
TEST(PlayerFinishLine, FiveLapRaceEndsAtTheSixthValidCrossing) {
  TPlayerLapState player;
  TFinishOrder order;
  ASSERT_EQ(touchFinishLine(player, {}, 5, order), TLapEvent::LapStarted);
  const TRaceTime laps[] = {T(0, 40, 0), T(0, 39, 50), T(0, 41, 0), T(0, 39, 90), T(0, 39, 20)};
  for (int lap = 0; lap < 5; ++lap) {
    SCOPED_TRACE("lap " + std::to_string(lap + 1));
    EXPECT_FALSE(order.PlayerFinished);
    driveAllLines(player);
    player.LapTime = laps[lap];
    // Every crossing passes the same race time. Only the finishing one is written to the results
    // table, under place 1.
    const TLapEvent event = touchFinishLine(player, T(3, 25, 60), 5, order);
    EXPECT_EQ(event, lap < 4 ? TLapEvent::LapCompleted : TLapEvent::Finished);
    EXPECT_EQ(player.LapsDone, std::min(lap + 2, 5));
  }
  EXPECT_TRUE(order.PlayerFinished);
  EXPECT_EQ(player.FinishPlace, 1);
  EXPECT_EQ(order.NextPlace, 2);
  EXPECT_EQ(order.Results[1].CarId, PlayerCarId);
  expectTime(order.Results[1].Time, T(3, 25, 60));
  // The last lap, the fastest, is compared as well.
  expectTime(player.BestLap, T(0, 39, 20));
}

TEST(PlayerFinishLine, FinishedPlayerIsNotCountedAgain) {
  TPlayerLapState player;
  TFinishOrder order;
  // With zero laps the grid crossing itself finishes the race in place 1.
  touchFinishLine(player, {}, 0, order);
  ASSERT_EQ(player.FinishPlace, 1);
  // Coasting on over line 2 and the finish line.
  driveAllLines(player);
  // A finished player is ignored: NextPlace, FinishPlace and the results row for place 1 stay as
  // they were, and place 2 stays empty.
  EXPECT_EQ(touchFinishLine(player, T(9, 9, 9), 0, order), TLapEvent::None);
  EXPECT_EQ(order.NextPlace, 2);
  EXPECT_EQ(player.FinishPlace, 1);
  expectTime(order.Results[1].Time, T(0, 0, 0));
  EXPECT_EQ(order.Results[2].CarId, 0);
}

// ---- Opponents at the finish line ----

TEST(OpponentLapState, StartsWithTheKindsBelowTheLastMarkSeen) {
  // With 5 marks, kinds 1 to 4 start as seen, so an opponent on the grid can cross at once. With
  // no marks nothing is seen, and a huge mark count is cut to the array, seeing every kind up to
  // MaxWaypointKind but not kind 0.
  const TOpponentLapState o = startingOpponentLapState(3, 5);
  EXPECT_EQ(o.OpponentNumber, 3);
  EXPECT_TRUE(o.Armed);
  EXPECT_FALSE(o.Racing);
  EXPECT_EQ(o.LapsDone, 0);
  for (std::size_t k = 0; k < o.KindSeen.size(); ++k) {
    EXPECT_EQ(o.KindSeen[k], k >= 1 && k <= 4) << "kind " << k;
  }
  const TOpponentLapState none = startingOpponentLapState(0, 0);
  EXPECT_EQ(std::count(none.KindSeen.begin(), none.KindSeen.end(), true), 0);
  const TOpponentLapState huge =
      startingOpponentLapState(0, std::numeric_limits<std::int32_t>::max());
  EXPECT_FALSE(huge.KindSeen[0]);
  EXPECT_TRUE(huge.KindSeen[MaxWaypointKind]);
}

TEST(OpponentFinishLine, LapNeedsEveryMarkedKindSinceTheLastOne) {
  constexpr std::int32_t marks = 5;
  TOpponentLapState o = startingOpponentLapState(2, marks);
  TFinishOrder order;
  // From the grid the kinds count as seen: the first crossing starts lap 1.
  EXPECT_EQ(touchFinishLine(o, {}, 3, marks, order), TLapEvent::LapCompleted);
  EXPECT_EQ(o.LapsDone, 1);
  EXPECT_TRUE(o.Armed) << "the line does not disarm an opponent";
  EXPECT_TRUE(o.KindSeen[1]) << "kind 1 is not part of the proof";
  for (std::int32_t k = 2; k <= 4; ++k)
    EXPECT_FALSE(o.KindSeen[static_cast<std::size_t>(k)]);
  // Still on the line next frame: no second lap.
  EXPECT_EQ(touchFinishLine(o, {}, 3, marks, order), TLapEvent::None);
  reachWaypointKind(o, 2);
  reachWaypointKind(o, 3);
  EXPECT_EQ(touchFinishLine(o, {}, 3, marks, order), TLapEvent::None) << "kind 4 not seen";
  reachWaypointKind(o, 4);
  EXPECT_EQ(touchFinishLine(o, {}, 3, marks, order), TLapEvent::LapCompleted);
  EXPECT_EQ(o.LapsDone, 2);
  // LapsDone is only 2 of the 3 laps, so no place is handed out.
  EXPECT_EQ(order.NextPlace, 1);
}

TEST(OpponentFinishLine, UnarmedOpponentIsNotCounted) {
  TOpponentLapState o = startingOpponentLapState(0, 4);
  o.Armed = false;
  TFinishOrder order;
  EXPECT_EQ(touchFinishLine(o, {}, 3, 4, order), TLapEvent::None);
  EXPECT_EQ(o.LapsDone, 0);
  EXPECT_TRUE(o.KindSeen[2]);
  reachWaypointKind(o, 3);
  EXPECT_TRUE(o.Armed);
  EXPECT_EQ(touchFinishLine(o, {}, 3, 4, order), TLapEvent::LapCompleted);
}

// With 3 laps and LapsDone at 3 the next proven crossing is the finishing one. It takes the place
// held in NextPlace, which is 2 here, writes the opponent's number and time to that row and stops
// the opponent racing.
TEST(OpponentFinishLine, ProvenCrossingAtTheLastLapFinishesAndStopsIt) {
  TOpponentLapState o = startingOpponentLapState(6, 4);
  o.Racing = true;
  o.LapsDone = 3;
  TFinishOrder order;
  order.NextPlace = 2;
  EXPECT_EQ(touchFinishLine(o, T(2, 1, 0), 3, 4, order), TLapEvent::Finished);
  EXPECT_FALSE(o.Racing);
  EXPECT_EQ(o.LapsDone, 4);
  EXPECT_EQ(order.NextPlace, 3);
  EXPECT_EQ(order.Results[2].CarId, 6);
  expectTime(order.Results[2].Time, T(2, 1, 0));
  EXPECT_FALSE(order.PlayerFinished);
}

class FewMarks : public testing::TestWithParam<std::int32_t> {};

// With 0, 1 or 2 marks there are no kinds from 2 upward to prove, so every armed contact counts,
// even in back-to-back frames.
TEST_P(FewMarks, EveryArmedContactCountsALap) {
  const std::int32_t marks = GetParam();
  TOpponentLapState o = startingOpponentLapState(1, marks);
  TFinishOrder order;
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_EQ(touchFinishLine(o, {}, 10, marks, order), TLapEvent::LapCompleted);
    EXPECT_EQ(o.LapsDone, frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Marks, FewMarks, testing::Values(0, 1, 2));

TEST(ReachWaypointKind, ArmsOnKindThreeAndRecordsKindsFromTwo) {
  struct KindCase {
    std::int32_t kind;
    bool arms;
    bool recorded;
  };
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  for (const KindCase c :
       {KindCase{3, true, true}, KindCase{2, false, true}, KindCase{7, false, true},
        KindCase{MaxWaypointKind, false, true}, KindCase{1, false, false},
        KindCase{0, false, false}, KindCase{-5, false, false},
        KindCase{MaxWaypointKind + 1, false, false}, KindCase{big, false, false}}) {
    // No marks means KindSeen starts empty, so the count afterwards shows exactly which kind, if
    // any, was recorded.
    TOpponentLapState o = startingOpponentLapState(0, 0);
    o.Armed = false;
    reachWaypointKind(o, c.kind);
    EXPECT_EQ(o.Armed, c.arms) << "kind " << c.kind;
    const auto seen = std::count(o.KindSeen.begin(), o.KindSeen.end(), true);
    EXPECT_EQ(seen, c.recorded ? 1 : 0) << "kind " << c.kind;
    if (c.recorded) {
      EXPECT_TRUE(o.KindSeen[static_cast<std::size_t>(c.kind)]);
    }
  }
}

// ---- The order of arrival ----

TEST(FinishOrder, ThreeOpponentsAheadGiveThePlayerFourthPlace) {
  TFinishOrder order;
  // Each opponent's number becomes its CarId in the results. The hundredths of its time are the
  // number itself, so Results[2], opponent 0, reads 1:50.00.
  for (std::int32_t number : {4, 0, 2}) {
    TOpponentLapState o = startingOpponentLapState(number, 0);
    o.LapsDone = 2;
    ASSERT_EQ(touchFinishLine(o, T(1, 50, number), 2, 0, order), TLapEvent::Finished);
  }
  TPlayerLapState player;
  player.LapsDone = 2;
  ASSERT_EQ(touchFinishLine(player, T(1, 59, 0), 2, order), TLapEvent::Finished);
  EXPECT_EQ(player.FinishPlace, 4);
  EXPECT_EQ(order.NextPlace, 5);
  const std::int32_t ids[] = {4, 0, 2, PlayerCarId};
  for (std::size_t p = 1; p <= 4; ++p)
    EXPECT_EQ(order.Results[p].CarId, ids[p - 1]) << p;
  expectTime(order.Results[2].Time, T(1, 50, 0));
  expectTime(order.Results[4].Time, T(1, 59, 0));
}

TEST(FinishOrder, ArrivalsPastTheEighthPlaceAreNotWritten) {
  TFinishOrder order;
  // NextPlace is already past the last row of the table.
  order.NextPlace = ResultPlaces + 1;
  TOpponentLapState o = startingOpponentLapState(5, 0);
  // Late arrivals still get a place, and NextPlace keeps counting up, but no row of Results is
  // written.
  EXPECT_EQ(touchFinishLine(o, T(1, 0, 0), 0, 0, order), TLapEvent::Finished);
  TPlayerLapState player;
  EXPECT_EQ(touchFinishLine(player, T(1, 0, 0), 0, order), TLapEvent::Finished);
  EXPECT_EQ(player.FinishPlace, ResultPlaces + 2);
  EXPECT_EQ(order.NextPlace, ResultPlaces + 3);
  for (const TRaceResult& row : order.Results)
    EXPECT_EQ(row.CarId, 0);
}

// ---- The pulse of the shown line ----

TEST(PulseCheckLine, FadesBetweenAbout50And230TwoStepsAFrame) {
  int alpha = 100;
  std::int32_t direction = 1;
  // Direction 1 raises alpha by 2, so 100 becomes 102.
  pulseCheckLine(alpha, direction);
  EXPECT_EQ(alpha, 102);
  int low = alpha, high = alpha, turns = 0;
  // Over 400 frames alpha sweeps between 48 and 232, a span of 184 or 92 steps. That is enough for
  // at least four turns, with every step of exactly 2.
  for (int frame = 0; frame < 400; ++frame) {
    const std::int32_t before = direction;
    const int previous = alpha;
    pulseCheckLine(alpha, direction);
    EXPECT_EQ(std::abs(alpha - previous), 2);
    if (direction != before)
      ++turns;
    low = std::min(low, alpha);
    high = std::max(high, alpha);
  }
  EXPECT_EQ(high, 232);
  EXPECT_EQ(low, 48);
  EXPECT_GE(turns, 4);
}

}  // namespace
