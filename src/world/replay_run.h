#pragma once
// Running a replay again: the race is built and stepped by the race's own
// code (TRaceWorld::SetUpRace and StepFrame), headless, in a world of its own,
// with the replay's keys and clock as the frames' inputs, in a race session
// (race_session.h). Nothing is drawn and nothing of the game around the race
// is needed but its data: the race pictures, read for their sizes alone
// (they are the cars' and the obstacles' shapes), and the track files.
//
// This is what a re-run answers for, whoever asks it (the game, the replay
// tool, the score server): the replay is refused, with the reason in one
// sentence, when its bytes are not a replay, when it was recorded under race
// rules this game does not know (every version it knows is re-run under its
// own rules, race/race_rules.h), when it names a track that is not one of the game's or whose
// bytes are not the track file here, when the opponents' cars are not the
// ones its random sequence draws, when it is longer than the caller allows,
// or when its race clock runs slower than the frames allow before the player
// finishes (a frame takes at least 1/90 s, so the clock can only fall behind
// the nominal clock by the ticks a pause or a stall drops; after the finish
// the clock may stand, as it does once every car is in). Otherwise the answer is the race as the
// rules make it: the player finished or not, the race time, the best lap.
// The result the replay claims is not trusted; it is only compared.
//
// Cost: one race frame's rules per frame, no drawing; at most the frames
// allowed, and memory bounded by the track and the field.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "race/car_input.h"
#include "race/race_state.h"
#include "race/race_time.h"
#include "race/replay_file.h"

class TRaceWorld;
struct TRaceStart;
class TPictureList;

// One player's finish as a re-run found it.
struct TVerifiedFinish {
  bool Finished = false;
  // The race time and best lap; NoTime when there is none.
  TRaceTime RaceTime = NoTime;
  TRaceTime BestLap = NoTime;
  std::int32_t Place = 0;
};

// What a finished re-run found: the first player's finish, and the other
// players' by seat when friends raced.
struct TVerifiedRace : TVerifiedFinish {
  std::vector<TVerifiedFinish> OtherPlayers;
  std::uint32_t Frames = 0;
  // The re-run's result is the one the replay claims, for every player.
  bool AgreesWithRecording = false;
};

using TReplayRun = std::variant<TVerifiedRace, TReplayRefusal>;

struct TReplayRunOptions {
  // The longest race, in frames, the caller will run.
  std::uint32_t MostFrames = MostReplayFrames;
  // Called after every frame with the world as the frame left it (a trace,
  // a ghost, a watching screen).
  std::function<void(const TRaceWorld&)> AfterFrame;
};

// A replay's inputs fed to a race world frame by frame, the one way a replay
// drives a race: the headless re-run and the watching screen both step with
// it, so what a player watches is the race a re-run verifies.
class TReplayFeed {
 public:
  // The replay is not copied: it outlives the feed.
  explicit TReplayFeed(const TReplay& replay) : replay_(replay) {}

  // Frame world.RaceFrame of the replay: the input as the frame before left
  // it, this frame's key and clock records, the clock's ticks up to the
  // frame, and the race's own frame. A refusal when the clock breaks the
  // bounds a re-run allows; then nothing is stepped.
  std::optional<TReplayRefusal> step(TRaceWorld& world);
  // Every frame of the replay has been stepped.
  bool done(const TRaceWorld& world) const;

 private:
  const TReplay& replay_;
  std::size_t next_ = 0;
  std::int32_t lead_ = 0;
  // What the frame before left of each player's input.
  TPlayersInput left_{};
};

// The game's data a re-run needs, read once and used for any number of runs.
class TReplayRunner {
 public:
  // `gameFolder` holds Data/ (the race pictures and the track files); the
  // pictures are read once, for their sizes. Throws std::runtime_error naming
  // the file when they cannot be read.
  explicit TReplayRunner(std::filesystem::path gameFolder);
  ~TReplayRunner();
  TReplayRunner(const TReplayRunner&) = delete;
  TReplayRunner& operator=(const TReplayRunner&) = delete;

  TReplayRun run(std::span<const std::uint8_t> bytes, const TReplayRunOptions& options = {}) const;
  TReplayRun run(const TReplay& replay, const TReplayRunOptions& options = {}) const;

  // Races headless and records the race: catalogue track `track` (0-based)
  // with its own field and `laps` laps (0 or less: its own), every car
  // unlocked, the random sequence seeded with `seed` (TRaceSession::start),
  // `drive` choosing each frame's input (it gets the world as the frame
  // before left it), the clock on the nominal clock. The race ends as the
  // game's does, FinishDelayFrames after the player's finish, or after
  // `mostFrames`. The opponents drive at `difficulty`, and the race runs
  // under `rules`. Throws TTrackFileError when the track cannot be raced.
  TReplay record(int track, int car, std::uint32_t seed,
                 const std::function<TCarInput(TRaceWorld&)>& drive,
                 std::uint32_t mostFrames = MostReplayFrames, int laps = -1,
                 TDifficulty difficulty = TDifficulty::Normal,
                 TRaceRules rules = NewestRaceRules) const;
  // The same for a race of `start` (its players and their cars, laps,
  // difficulty, rules), `drive` choosing every player's input each frame.
  // The race ends FinishDelayFrames after the last player's finish.
  TReplay record(const TRaceStart& start, std::uint32_t seed,
                 const std::function<TPlayersInput(TRaceWorld&)>& drive,
                 std::uint32_t mostFrames = MostReplayFrames) const;

 private:
  std::filesystem::path folder_;
  std::unique_ptr<TPictureList> pictures_;
};

// The most the race clock may lag the nominal clock by frame `frame`: one tick
// at the start, and one more for every ten seconds of frames (the clock's
// phase is lost when a pause or a question over the race stops it).
std::int64_t MostClockLag(std::uint32_t frame);

// One car in one frame of a trace: where it is on the track (its centre, in
// the track file's coordinates), its laps done and its race time.
struct TCarTrace {
  double X = 0.0;
  double Y = 0.0;
  std::int32_t Laps = 0;
  std::uint32_t RaceTime = 0;

  bool operator==(const TCarTrace&) const = default;
};

// Every car of the race as the world stands, the first player's first, then
// the opponents by grid slot, then the other players' by seat.
std::vector<TCarTrace> traceOf(const TRaceWorld& world);
