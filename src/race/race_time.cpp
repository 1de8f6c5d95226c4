/*
 * Compares, advances and formats race times kept as minutes, seconds and hundredths, carrying full
 * hundredths into seconds and full seconds into minutes.
 */
#include "race/race_time.h"

#include <cstdio>

bool IsNotFaster(const TRaceTime& A, const TRaceTime& B) {
  if (B.Minutes != A.Minutes)
    return B.Minutes < A.Minutes;
  if (B.Seconds != A.Seconds)
    return B.Seconds < A.Seconds;
  // Minutes and seconds are equal, so B at or below A in hundredths means A is not faster.
  return B.Hundredths <= A.Hundredths;
}

void AdvanceHundredth(TRaceTime& T) {
  if (T.Hundredths + 1 <= 99) {
    T.Hundredths += 1;
  } else if (T.Seconds + 1 <= 59) {
    T.Seconds += 1;
    T.Hundredths = 0;
  } else {
    T.Minutes += 1;
    T.Seconds = 0;
    T.Hundredths = 0;
  }
}

std::string FormatRaceTime(const TRaceTime& T) {
  char text[48];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(T.Minutes),
                static_cast<int>(T.Seconds), static_cast<int>(T.Hundredths));
  return text;
}
