#pragma once
// The races behind the statistics: the game's own races, headless, in race
// sessions of the race core (world/race_session.h) over the game folder it is
// run from. The race pictures' sizes are read once; every race is started as
// the game starts one, from the track's catalogue row, with the random
// sequence seeded for that race, so a seed gives the same race every time.
// The player's car is driven through the keys by the autopilot, or by the
// strong driver (the autopilot with strongDriving()'s figures); the
// opponents' cars are drawn from the cars the player has when the track
// opens (carsWhenTrackOpens).
//
// A race runs the race's own frames (TRaceWorld::StepFrame), until every car
// has finished or the frame cap is reached; the clock ticks once a frame from
// the start signal. The cap lets every car get round at an average of three
// pixels a frame, with a lap to spare: a third of an opponent's usual pace
// and well under the autopilot's in the slowest car, so no car that is still
// getting somewhere meets it, while a car stuck for good holds the race for a
// few times its usual length, not forever.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/picture_list.h"
#include "race/difficulty.h"
#include "race/track_catalogue.h"
#include "race_stats.h"

namespace racestats {

// Who drives the player's car.
enum class TDriver { Autopilot, Strong };

// "autopilot", "strong"; and back, in any case, nothing for another name.
std::string_view driverName(TDriver driver);
std::optional<TDriver> driverNamed(std::string_view name);

class TStatsRacer {
 public:
  // Throws std::runtime_error when the race pictures cannot be read there.
  explicit TStatsRacer(const std::filesystem::path& gameFolder);

  // Catalogue track `track` (0 to 11) in car `car` (0 to 4), seeded by
  // `seed`, the opponents driving at `difficulty`, `driver` at the wheel.
  // Throws std::runtime_error when the track's race cannot be built.
  TRaceOutcome race(std::int32_t track, std::int32_t car, std::uint32_t seed,
                    TDifficulty difficulty = TDifficulty::Normal,
                    TDriver driver = TDriver::Autopilot);
  const TTrackInfo& track(std::int32_t index) const;

 private:
  std::filesystem::path folder_;
  TPictureList pictures_;
  TTrackTable tracks_;
};

}  // namespace racestats
