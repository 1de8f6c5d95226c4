/*
 * Builds the signed, coloured split text described in the header from two counts of hundredths,
 * working on the absolute difference and choosing the sign and colour from the difference's sign.
 */
#include "race/split_times.h"

#include <cstdio>

TSplit splitOf(std::uint32_t yours, std::uint32_t theirs) {
  // Sixty-four bits let any two 32-bit counts subtract without wrapping. For example, yours 4207
  // and theirs 4249 give -42.
  const std::int64_t difference = static_cast<std::int64_t>(yours) - theirs;
  TSplit split;
  const std::int64_t size = difference < 0 ? -difference : difference;
  // Worked value: a size of 10250 gives 10250 / 6000 = 1 minute, 102 % 60 = 42 seconds and 50
  // hundredths, so the text is "1:42.50". A size of 42 gives "0.42".
  const std::int64_t minutes = size / 6000;
  const std::int64_t seconds = size / 100 % 60;
  const std::int64_t hundredths = size % 100;
  char text[40];
  if (minutes > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(minutes),
                  static_cast<long long>(seconds), static_cast<long long>(hundredths));
  } else {
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(seconds),
                  static_cast<long long>(hundredths));
  }
  if (difference < 0) {
    split.Text = std::string("-") + text;
    split.Lead = TSplitLead::Ahead;
    split.Red = 70;
    split.Green = 230;
    split.Blue = 90;
  } else if (difference > 0) {
    split.Text = std::string("+") + text;
    split.Lead = TSplitLead::Behind;
    split.Red = 245;
    split.Green = 70;
    split.Blue = 60;
  } else {
    // A zero difference keeps the defaults, Level and white (255, 255, 255), and gets no sign.
    split.Text = text;
  }
  return split;
}
