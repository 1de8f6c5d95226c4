#pragma once
// A race time: minutes, seconds and hundredths. 1000 minutes means no time.
#include <cstdint>
#include <string>

struct TRaceTime {
  std::int32_t Hundredths = 0;
  std::int32_t Seconds = 0;
  std::int32_t Minutes = 0;
};

inline constexpr std::int32_t NoTimeMinutes = 1000;
inline constexpr TRaceTime NoTime{0, 0, NoTimeMinutes};

// True when B is less than or equal to A: A is not strictly faster than B.
bool IsNotFaster(const TRaceTime& A, const TRaceTime& B);
void AdvanceHundredth(TRaceTime& T);
// "m:ss:hh", minutes without leading zeros.
std::string FormatRaceTime(const TRaceTime& T);
