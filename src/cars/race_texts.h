#pragma once
// The lines of text in the lower right corner of a race: the player's lap,
// place, race time and best lap.
#include <array>
#include <cstdint>
#include <string>

class TPlayer;

// One line of the race texts, drawn with its top-left at (X, Y).
struct TRaceTextLine {
  int X = 0;
  int Y = 0;
  std::string Text;
};

// The lap, place, time and best-lap lines of the lower right corner, in
// drawing order.
std::array<TRaceTextLine, 6> raceTextLines(const TPlayer& player, std::int32_t RaceLaps,
                                           std::int32_t OpponentCount);
