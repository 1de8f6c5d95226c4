/*
 * Tests the race-time helpers. IsNotFaster compares minutes, then seconds, then hundredths.
 * AdvanceHundredth adds one hundredth and carries into seconds and minutes, with no cap on
 * minutes. FormatRaceTime writes m:ss:hh. TRaceTime lists hundredths, seconds and minutes in that
 * order, which RaceTimeOf turns into reading order. NoTime is written as 1000:00:00 and is never
 * faster than a real time up to 999:59:99.
 */
#include "race/race_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the fields in reading order and returns them in the struct's order.
TRaceTime RaceTimeOf(int minutes, int seconds, int hundredths) {
  return {hundredths, seconds, minutes};
}

std::string text(const TRaceTime& t) {
  return FormatRaceTime(t);
}

struct CompareCase {
  TRaceTime a;
  TRaceTime b;
  // The expected IsNotFaster(a, b): true when a is equal to or slower than b.
  bool notFaster;
};

class IsNotFasterCases : public testing::TestWithParam<CompareCase> {};

TEST_P(IsNotFasterCases, ComparesMinutesThenSecondsThenHundredths) {
  const CompareCase& c = GetParam();
  // Working on copies lets the test check afterwards that the call changed neither value.
  const TRaceTime a = c.a;
  const TRaceTime b = c.b;
  EXPECT_EQ(IsNotFaster(a, b), c.notFaster) << text(a) << " against " << text(b);
  // Neither argument is changed.
  EXPECT_EQ(text(a), text(c.a));
  EXPECT_EQ(text(b), text(c.b));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsNotFasterCases,
    testing::Values(CompareCase{RaceTimeOf(0, 41, 15), RaceTimeOf(0, 41, 15), true},
                    CompareCase{RaceTimeOf(1, 0, 0), RaceTimeOf(0, 59, 99), true},
                    CompareCase{RaceTimeOf(0, 59, 99), RaceTimeOf(1, 0, 0), false},
                    // A larger unit decides before the smaller ones.
                    CompareCase{RaceTimeOf(2, 0, 0), RaceTimeOf(1, 59, 99), true},
                    CompareCase{RaceTimeOf(1, 59, 99), RaceTimeOf(2, 0, 0), false},
                    CompareCase{RaceTimeOf(0, 41, 14), RaceTimeOf(0, 41, 15), false},
                    CompareCase{RaceTimeOf(0, 41, 16), RaceTimeOf(0, 41, 15), true},
                    CompareCase{RaceTimeOf(0, 30, 99), RaceTimeOf(0, 31, 0), false},
                    // Against no time, any real time is faster.
                    CompareCase{RaceTimeOf(0, 41, 15), NoTime, false},
                    CompareCase{RaceTimeOf(999, 59, 99), NoTime, false},
                    CompareCase{NoTime, NoTime, true},
                    CompareCase{NoTime, RaceTimeOf(5, 0, 0), true}));

struct AdvanceCase {
  TRaceTime before;
  TRaceTime after;
};

class AdvanceHundredthCases : public testing::TestWithParam<AdvanceCase> {};

TEST_P(AdvanceHundredthCases, CarriesIntoSecondsAndMinutes) {
  TRaceTime t = GetParam().before;
  AdvanceHundredth(t);
  EXPECT_EQ(t.Minutes, GetParam().after.Minutes);
  EXPECT_EQ(t.Seconds, GetParam().after.Seconds);
  EXPECT_EQ(t.Hundredths, GetParam().after.Hundredths);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdvanceHundredthCases,
                         testing::Values(AdvanceCase{RaceTimeOf(0, 0, 0), RaceTimeOf(0, 0, 1)},
                                         AdvanceCase{RaceTimeOf(0, 0, 98), RaceTimeOf(0, 0, 99)},
                                         AdvanceCase{RaceTimeOf(0, 0, 99), RaceTimeOf(0, 1, 0)},
                                         AdvanceCase{RaceTimeOf(0, 58, 99), RaceTimeOf(0, 59, 0)},
                                         AdvanceCase{RaceTimeOf(0, 59, 99), RaceTimeOf(1, 0, 0)},
                                         AdvanceCase{RaceTimeOf(12, 59, 99), RaceTimeOf(13, 0, 0)},
                                         AdvanceCase{RaceTimeOf(999, 59, 99),
                                                     RaceTimeOf(1000, 0, 0)}));

// 6000 hundredths make 60 s, which carries to 1:00:00. 6543 more add 65 s and 43 hundredths, and
// the seconds carry once more to give 2:05:43.
TEST(AdvanceHundredth, SixThousandTicksAreOneMinute) {
  TRaceTime t{};
  for (int tick = 0; tick < 6000; ++tick)
    AdvanceHundredth(t);
  EXPECT_EQ(text(t), "1:00:00");
  for (int tick = 0; tick < 6543; ++tick)
    AdvanceHundredth(t);
  EXPECT_EQ(text(t), "2:05:43");
}

TEST(FormatRaceTime, PadsSecondsAndHundredthsButNotMinutes) {
  EXPECT_EQ(text(RaceTimeOf(1, 5, 7)), "1:05:07");
  EXPECT_EQ(text(RaceTimeOf(12, 0, 9)), "12:00:09");
  EXPECT_EQ(text(RaceTimeOf(0, 0, 0)), "0:00:00");
  EXPECT_EQ(text(RaceTimeOf(0, 59, 99)), "0:59:99");
  EXPECT_EQ(text(RaceTimeOf(123, 10, 10)), "123:10:10");
  // NoTime is written like any other time, as 1000 minutes.
  EXPECT_EQ(text(NoTime), "1000:00:00");
}

TEST(FormatRaceTime, OutOfRangeFieldsAreWrittenWhole) {
  // Times read from a damaged save file reach the screens unchanged.
  EXPECT_EQ(text(RaceTimeOf(2147483647, 100, 100)), "2147483647:100:100");
  EXPECT_EQ(text(RaceTimeOf(-1, -5, -7)), "-1:-5:-7");
}

}  // namespace
