#pragma once
// The difference between the player and a ghost at the same line, as the
// race shows it: the player's time there less the ghost's, to the hundredth,
// signed ("-0.42" ahead, "+1.07" behind, "0.00" level), minutes shown once
// it reaches one ("+1:02.50"); green when ahead, red when behind, white when
// level.
#include <cstdint>
#include <string>

enum class TSplitLead : std::uint8_t { Ahead, Level, Behind };

struct TSplit {
  std::string Text;
  TSplitLead Lead = TSplitLead::Level;
  int Red = 255;
  int Green = 255;
  int Blue = 255;
};

// `yours` and `theirs` in hundredths.
TSplit splitOf(std::uint32_t yours, std::uint32_t theirs);
