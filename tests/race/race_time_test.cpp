#include "race/race_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TRaceTime T(int minutes, int seconds, int hundredths) {
  return {hundredths, seconds, minutes};
}

std::string text(const TRaceTime& t) {
  return FormatRaceTime(t);
}

struct CompareCase {
  TRaceTime a;
  TRaceTime b;
  bool notFaster;
};

class IsNotFasterCases : public testing::TestWithParam<CompareCase> {};

TEST_P(IsNotFasterCases, ComparesMinutesThenSecondsThenHundredths) {
  const CompareCase& c = GetParam();
  const TRaceTime a = c.a;
  const TRaceTime b = c.b;
  EXPECT_EQ(IsNotFaster(a, b), c.notFaster) << text(a) << " against " << text(b);
  // Neither argument is changed.
  EXPECT_EQ(text(a), text(c.a));
  EXPECT_EQ(text(b), text(c.b));
}

INSTANTIATE_TEST_SUITE_P(Cases, IsNotFasterCases,
                         testing::Values(CompareCase{T(0, 41, 15), T(0, 41, 15), true},
                                         CompareCase{T(1, 0, 0), T(0, 59, 99), true},
                                         CompareCase{T(0, 59, 99), T(1, 0, 0), false},
                                         // A larger unit decides before the smaller ones.
                                         CompareCase{T(2, 0, 0), T(1, 59, 99), true},
                                         CompareCase{T(1, 59, 99), T(2, 0, 0), false},
                                         CompareCase{T(0, 41, 14), T(0, 41, 15), false},
                                         CompareCase{T(0, 41, 16), T(0, 41, 15), true},
                                         CompareCase{T(0, 30, 99), T(0, 31, 0), false},
                                         // Against no time, any real time is faster.
                                         CompareCase{T(0, 41, 15), NoTime, false},
                                         CompareCase{T(999, 59, 99), NoTime, false},
                                         CompareCase{NoTime, NoTime, true},
                                         CompareCase{NoTime, T(5, 0, 0), true}));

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

INSTANTIATE_TEST_SUITE_P(
    Cases, AdvanceHundredthCases,
    testing::Values(AdvanceCase{T(0, 0, 0), T(0, 0, 1)}, AdvanceCase{T(0, 0, 98), T(0, 0, 99)},
                    AdvanceCase{T(0, 0, 99), T(0, 1, 0)}, AdvanceCase{T(0, 58, 99), T(0, 59, 0)},
                    AdvanceCase{T(0, 59, 99), T(1, 0, 0)}, AdvanceCase{T(12, 59, 99), T(13, 0, 0)},
                    AdvanceCase{T(999, 59, 99), T(1000, 0, 0)}));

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
  EXPECT_EQ(text(T(1, 5, 7)), "1:05:07");
  EXPECT_EQ(text(T(12, 0, 9)), "12:00:09");
  EXPECT_EQ(text(T(0, 0, 0)), "0:00:00");
  EXPECT_EQ(text(T(0, 59, 99)), "0:59:99");
  EXPECT_EQ(text(T(123, 10, 10)), "123:10:10");
  EXPECT_EQ(text(NoTime), "1000:00:00");
}

TEST(FormatRaceTime, OutOfRangeFieldsAreWrittenWhole) {
  // Times read from a damaged save file reach the screens unchanged.
  EXPECT_EQ(text(T(2147483647, 100, 100)), "2147483647:100:100");
  EXPECT_EQ(text(T(-1, -5, -7)), "-1:-5:-7");
}

}  // namespace
