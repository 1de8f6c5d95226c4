/*
 * Turns one player's lap count, place, race time and best lap into six positioned text lines, each
 * label paired with its value.
 */
#include "cars/race_texts.h"

#include <algorithm>

#include "cars/player.h"

namespace {

// Before the second crossing of the line no lap has been timed.
constexpr std::int32_t kFirstTimedLap = 2;

}  // namespace

std::array<TRaceTextLine, 6> raceTextLines(const TPlayer& player, std::int32_t RaceLaps,
                                           std::int32_t OpponentCount) {
  // A LapsDone of 0 still reads as lap 1.
  const std::int32_t lap = std::max(player.LapsDone, 1);
  // At 0 or 1 laps done the best lap shows dashes; from 2 on it is formatted from BestLap.
  const std::string bestLap =
      player.LapsDone < kFirstTimedLap ? std::string("-:--:--") : FormatRaceTime(player.BestLap);
  return {{
      {700, 517, "Lap:            "},
      {775, 517, std::to_string(lap) + "/" + std::to_string(RaceLaps)},
      {695, 535, "Position:   "},
      {775, 535, std::to_string(player.RacePlace) + "/" + std::to_string(OpponentCount + 1)},
      {692, 553, "Time:      " + FormatRaceTime(player.RaceTime)},
      {690, 571, "Best Lap: " + bestLap},
  }};
}
