// The split times the race shows against a ghost: the sign, the hundredths
// and the colour, and which lines a crossing shows.
#include "race/split_times.h"

#include <gtest/gtest.h>

#include "app/race_ghosts.h"

namespace {

// Each row gives your time and the ghost's in hundredths, then the text, lead and colour expected.
// For example, 1000 against 1042 is 42 hundredths quicker, so it shows "-0.42" in green (70, 230,
// 90). A gap of a minute or more gains a minutes field: 7250 against 1000 is 6250 hundredths,
// 62.50 s, so it shows "+1:02.50". Equal times show "0.00" in white with no sign. In the last row
// the gap of 4294967294 hundredths is 715827 minutes and 52.94 s, shown in full with its minus
// sign.
TEST(SplitTimes, TheDifferenceItsSignAndItsColour) {
  const struct {
    std::uint32_t yours;
    std::uint32_t theirs;
    const char* text;
    TSplitLead lead;
    int red, green, blue;
  } cases[] = {
      {1000, 1042, "-0.42", TSplitLead::Ahead, 70, 230, 90},
      {1107, 1000, "+1.07", TSplitLead::Behind, 245, 70, 60},
      {1000, 1000, "0.00", TSplitLead::Level, 255, 255, 255},
      {1001, 1000, "+0.01", TSplitLead::Behind, 245, 70, 60},
      {999, 1000, "-0.01", TSplitLead::Ahead, 70, 230, 90},
      {6000, 1000, "+50.00", TSplitLead::Behind, 245, 70, 60},
      {1000, 7000, "-1:00.00", TSplitLead::Ahead, 70, 230, 90},
      {7250, 1000, "+1:02.50", TSplitLead::Behind, 245, 70, 60},
      {0, 4294967294u, "-715827:52.94", TSplitLead::Ahead, 70, 230, 90},
  };
  for (const auto& c : cases) {
    const TSplit split = splitOf(c.yours, c.theirs);
    // Tags any failure below with the pair of times being compared.
    SCOPED_TRACE(std::to_string(c.yours) + " against " + std::to_string(c.theirs));
    EXPECT_EQ(split.Text, c.text);
    EXPECT_EQ(split.Lead, c.lead);
    EXPECT_EQ(split.Red, c.red);
    EXPECT_EQ(split.Green, c.green);
    EXPECT_EQ(split.Blue, c.blue);
  }
}

TEST(SplitTimes, ALineIsComparedWithTheSameLineOfTheSameLap) {
  TRivalRace rival;
  rival.BestLapHundredths = 1500;
  // Each crossing reads lap, line, finish flag, then time in hundredths, as the cases bear out;
  // the rival's best lap is 1500.
  rival.Crossings = {{1, 0, false, 200},  {1, 1, false, 700},  {1, 2, false, 1100},
                     {2, 0, false, 1700}, {2, 1, false, 2200}, {2, 1, true, 3300}};
  // A normal line gives one unlabelled split, and a line the rival never crossed gives none. The
  // finish gives "Race" (3250 against 3300 is "-0.50") and "Best lap" (1560 against 1500 is
  // "+0.60"). With NoTimeHundredths as your best lap, only the race line shows.
  const struct {
    const char* what;
    TLineCrossing yours;
    std::uint32_t yourBestLap;
    std::vector<std::pair<std::string, std::string>> lines;
  } cases[] = {
      {"a checkpoint ahead", {1, 1, false, 650}, NoTimeHundredths, {{"", "-0.50"}}},
      {"the second lap's line, not the first's", {2, 0, false, 1800}, 1550, {{"", "+1.00"}}},
      {"a line the rival never crossed", {3, 0, false, 2000}, 1500, {}},
      {"the finish: race and best lap",
       {2, 1, true, 3250},
       1560,
       {{"Race ", "-0.50"}, {"Best lap ", "+0.60"}}},
      {"the finish without a lap of one's own",
       {2, 1, true, 3400},
       NoTimeHundredths,
       {{"Race ", "+1.00"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> shown;
    // Only label and text are kept, so the comparison ignores lead and colour.
    for (const TSplitLine& line : splitLinesAt(c.yours, c.yourBestLap, rival))
      shown.emplace_back(line.Label, line.Split.Text);
    EXPECT_EQ(shown, c.lines) << c.what;
  }
}

}  // namespace
