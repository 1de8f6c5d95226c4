#pragma once
// TRaceWorld: one race, built and stepped over its cars. It is the race's
// state (race/race_state.h), which the cars and every race sprite read, and
// what needs the cars themselves: setting up a race (the dashboard, the
// track, the player's car, the opponents), one frame of the race's rules,
// the race clock and the recording of the race's inputs. The form owns the game's one world, a race
// session (race_session.h) owns a world of its own.
//
// A race lives from SetUpRace until ForgetRace: its sprites belong to the
// sprite engine (platform/sprite.h), the world only points at them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "race/car_input.h"
#include "race/difficulty.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "race/replay_file.h"

struct TRaceTables;

// What SetUpRace builds: the track file, its laps and opponents, the
// player's car, how many models the opponents may draw from, how hard the
// opponents drive, and the rules the race is run under (a re-run takes its
// replay's; a new race the newest).
struct TRaceSetup {
  std::filesystem::path TrackFile;
  // The track file's game path ("Data\data2.prd"), as a replay names it.
  std::string TrackName;
  std::int32_t Laps = 0;
  std::int32_t Opponents = 0;
  std::int32_t Car = 0;
  std::int32_t UnlockedCars = 1;
  TDifficulty Difficulty = TDifficulty::Normal;
  // Friends racing on one machine: the cars of the players after the first,
  // by seat (at most MostPlayers - 1). Empty: the first player races alone.
  std::vector<std::int32_t> OtherPlayerCars{};
  TRaceRules Rules = NewestRaceRules;
};

class TRaceWorld : public TRaceState {
 public:
  explicit TRaceWorld(TRaceServices services);

  // Building a race: an empty finishing table, the dashboard, the track, the
  // player's car on the slot after the opponents' slots, the opponents, the
  // other players' cars on the slots after the first player's, one shift of
  // the whole world that brings the first player's slot under the fixed car,
  // and the waypoint path. The field is at most ResultPlaces cars: the
  // opponents are cut to make room for the players.
  // Throws TTrackFileError when the track file cannot be read or the track
  // cannot be raced (race/raceability.h); the track is read and checked
  // first, so nothing of the race is built then.
  void SetUpRace(const TRaceSetup& setup);
  // The same race a replay recorded: the random sequence is first wound to
  // where that race took it up (TReplay::RandomSeed and RandomDraws), so the
  // race runs again as it was driven.
  void SetUpRace(const TRaceSetup& setup, std::uint32_t randomSeed, std::uint64_t randomDraws);
  // The grass, then the track's sprites in file order, and the waypoint,
  // grid and line tables.
  void LoadTrack(const TRaceTables& tables);

  // One frame of the race's rules, frame RaceFrame: the sprites marked dead
  // are freed, every sprite moves once, the cars are held until the start
  // signal and let go in it, the start arrows fade and go with the lights,
  // and the waypoints follow the world. `input` drives the player's car and,
  // with the clock's ticks before it, is this frame's input; both are
  // recorded first. Nothing else of the game goes into a frame: the race
  // screen draws around it, a replay re-runs it without drawing.
  void StepFrame(const TCarInput& input);
  // The same with every player's input, by seat; the seats past the race's
  // players are not read.
  void StepFrame(const TPlayersInput& inputs);
  // One 10 ms tick of the race clock, between frames: a hundredth more on
  // every car's race time and the players' lap times.
  void TickClock();
  // The race as recorded so far (every input since SetUpRace, and the
  // player's result as it stands), ready to be written as a replay.
  TReplay Recording() const;

 private:
  // Records this frame's inputs and clock when they are not what the frame
  // before left.
  void recordInputs(const TPlayersInput& inputs);

  // The race's inputs so far; the header's facts come from SetUpRace.
  TReplay recording_;
  std::int32_t clockLead_ = 0;
};
