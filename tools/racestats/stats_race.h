#pragma once
// The races behind the statistics: the real game, headless (no window, no
// sound card), in the game folder it is run from. The race pictures are
// loaded once; every race is built by the race screen itself from the track's
// catalogue row, with the random sequence seeded for that race, so a seed
// gives the same race every time. The player's car is driven by the
// autopilot through the keys; the opponents' cars are drawn from the cars the
// player has when the track opens (carsWhenTrackOpens).
//
// A race runs the race screen's frame steps without the drawing, until every
// car has finished or the frame cap is reached. The cap lets every car get
// round at an average of three pixels a frame, with a lap to spare: a third
// of an opponent's usual pace and well under the autopilot's in the slowest
// car, so no car that is still getting somewhere meets it, while a car stuck
// for good holds the race for a few times its usual length, not forever. The
// player's files go to a temporary folder that is removed again.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "race_stats.h"

class TApplication;
class TForm1;
struct TTrackInfo;

namespace racestats {

class TStatsRacer {
 public:
  // Throws std::runtime_error when the game cannot start there.
  explicit TStatsRacer(const std::filesystem::path& gameFolder);
  ~TStatsRacer();
  TStatsRacer(const TStatsRacer&) = delete;
  TStatsRacer& operator=(const TStatsRacer&) = delete;

  // Catalogue track `track` (0 to 11) in car `car` (0 to 4), seeded by
  // `seed`. Throws std::runtime_error when the track's race cannot be built.
  TRaceOutcome race(std::int32_t track, std::int32_t car, std::uint32_t seed);
  const TTrackInfo& track(std::int32_t index) const;

 private:
  std::filesystem::path playerFolder_;
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace racestats
