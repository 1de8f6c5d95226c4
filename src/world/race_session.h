#pragma once
// Starting a race, the one way every race is built. raceSetupOf turns a
// catalogue track, a car, the field and the laps into the set-up the race
// world builds (TRaceWorld::SetUpRace): the race screen starts the game's
// races with it. TRaceSession is a race of its own, without the game around
// it: the sprite engine, the random sequence, the car catalogue and the
// world, over race pictures known by their shapes alone
// (loadRaceShapes). Replays are re-run and recorded in one (replay_run.h),
// and so the replay tool and the score server race in one; the race
// statistics and the tests race in one too.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/picture_list.h"
#include "platform/random.h"
#include "platform/sprite.h"
#include "race/car_catalogue.h"
#include "race/replay_file.h"
#include "race/track_catalogue.h"
#include "world/race_world.h"

// The race pictures' file, a game path.
inline constexpr std::string_view RacePicturesFile = "Data\\data2.oil";

// The race pictures of a game folder by their names and sizes alone, which
// is all a race reads of them when nothing is drawn. Throws
// std::runtime_error naming the file when it cannot be read.
TPictureList loadRaceShapes(const std::filesystem::path& gameFolder);

// The game's own twelve tracks, as the catalogue has them.
TTrackTable gameTracks();

// Which race: the catalogue track (0-based) and the player's car, how many
// car models the opponents may draw from (the cars the player has), the
// laps and the field, how hard the opponents drive, and the rules (a test or
// a tool may race under older ones; the game races under the newest).
struct TRaceStart {
  std::int32_t Track = 0;
  std::int32_t Car = 0;
  std::int32_t UnlockedCars = CarModels;
  // 0 or less: the track's own laps.
  std::int32_t Laps = 0;
  // Negative: the track's own field, less the players after the first.
  std::int32_t Opponents = -1;
  TDifficulty Difficulty = TDifficulty::Normal;
  // The cars of the players after the first, by seat; empty for a race of
  // one player.
  std::vector<std::int32_t> OtherPlayerCars{};
  TRaceRules Rules = NewestRaceRules;
};

// The set-up of `start` on a row of `tracks`, its track file in `gameFolder`.
// Throws std::out_of_range for a track that is no row of the table.
TRaceSetup raceSetupOf(const std::filesystem::path& gameFolder, const TTrackTable& tracks,
                       const TRaceStart& start);
// The set-up of the race a replay recorded, its track file in `gameFolder`,
// at the difficulty it was raced at and under the rules it names. A replay
// of rules this game does not know gets the newest (the re-run refuses it
// before, replay_run.h).
TRaceSetup raceSetupOf(const std::filesystem::path& gameFolder, const TReplay& replay);

class TRaceSession {
 public:
  // The pictures outlive the session. `raceScreenShown` answers the world's
  // RaceScreenShown (TRaceServices); empty: always.
  explicit TRaceSession(const TPictureSource& pictures, std::function<bool()> raceScreenShown = {});
  TRaceSession(const TRaceSession&) = delete;
  TRaceSession& operator=(const TRaceSession&) = delete;

  // Builds the race of `start` on one of the game's tracks, its file in
  // `gameFolder`, the random sequence seeded with `seed`; a race the session
  // ran before goes first. Throws TTrackFileError when the track cannot be
  // raced and std::out_of_range for a track outside the catalogue.
  void start(const std::filesystem::path& gameFolder, const TRaceStart& start, std::uint32_t seed);
  // Builds the race a replay recorded, its track file in `gameFolder`, with
  // the random sequence where the replay's race took it up. Throws
  // TTrackFileError when the track cannot be raced.
  void start(const std::filesystem::path& gameFolder, const TReplay& replay);

  TRaceWorld& world() { return world_; }
  const TRaceWorld& world() const { return world_; }
  TOmegaSprite& sprites() { return sprites_; }
  TRandomSource& random() { return random_; }
  TCarTable& cars() { return cars_; }

 private:
  // Frees the sprites of the race before.
  void clear();

  // The engine is declared first and so goes last: every sprite it frees
  // takes itself out of the engine's lists as it goes.
  TOmegaSprite sprites_;
  TRandomSource random_;
  TCarTable cars_{};
  TRaceWorld world_;
};
