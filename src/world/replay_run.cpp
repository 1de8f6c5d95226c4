/*
 * Re-runs replays on the game's own tracks and records new races. TReplayRunner::run refuses a
 * replay in a fixed order before racing: unreadable bytes, write problems, unknown rules, too many
 * frames, a track outside the catalogue, changed track bytes, other opponent cars or players that
 * cannot be seated. It then feeds the replay's records to a fresh session frame by frame through
 * TReplayFeed and compares the re-run's results with the recorded ones. record drives a new
 * session with a callback until every player is in and the finish delay has passed, or a frame
 * limit is reached. traceOf lists each car's position, laps and race time.
 */
#include "world/replay_run.h"

#include <algorithm>

#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/files.h"
#include "platform/picture_list.h"
#include "race/race_frame.h"
#include "race/track_catalogue.h"
#include "race/track_file.h"
#include "world/race_session.h"
#include "world/race_world.h"

namespace {

TReplayRefusal refusal(std::string reason) {
  return {std::move(reason)};
}

// The replay's track among the game's own: only a catalogue track's file is
// ever opened, whatever name the replay gives.
bool isGameTrack(const std::string& name) {
  // The catalogue is rebuilt on each call; an empty name is refused before any row is looked at.
  const TTrackTable tracks = gameTracks();
  return !name.empty() && std::any_of(tracks.begin(), tracks.end(), [&](const TTrackInfo& track) {
    return track.FileName == name;
  });
}

}  // namespace

std::optional<TReplayRefusal> TReplayFeed::step(TRaceWorld& world) {
  const std::uint32_t frame = world.RaceFrame;
  // Each seat starts from the input the world left after the frame before; records only hold the
  // changes.
  TPlayersInput inputs = left_;
  // Records are consumed in stored order, and the cursor advances only past records whose Frame is
  // the current frame.
  for (; next_ < replay_.Records.size() && replay_.Records[next_].Frame == frame; ++next_) {
    const TReplayRecord& record = replay_.Records[next_];
    if (record.Kind == TReplayRecordKind::Keys) {
      // A seat past the last is folded onto the last seat instead of being read outside the array.
      inputs[std::min<std::size_t>(record.Seat, MostPlayers - 1)].Bits =
          static_cast<std::uint16_t>(record.Value);
    } else {
      // Any record that is not Keys is a Clock record: its value is the new lead of ticks over the
      // nominal count.
      lead_ = record.Value;
    }
  }
  // Once the players are in, nothing the replay answers for depends on the
  // clock: their times, best laps and places are taken. The race screen
  // stops the clock when every car is in, and a pause after the finish leaves
  // it stopped, while the frames up to the results run on.
  if (!world.EveryPlayerFinished() && lead_ < -MostClockLag(frame))
    return refusal("The race clock runs slower than the frames allow.");
  // With a nominal count of 100, a lead of 2 and 99 ticks already run, 3 ticks are due before this
  // frame; a negative result means the world has already ticked past where the replay puts it.
  const std::int64_t due = NominalClockTicks(frame) + lead_ - world.ClockTicks;
  if (due < 0)
    return refusal("The race clock runs backwards.");
  for (std::int64_t tick = 0; tick < due; ++tick)
    world.TickClock();
  world.StepFrame(inputs);
  for (std::size_t seat = 0; seat < left_.size(); ++seat)
    left_[seat] = world.InputLeft(static_cast<std::int32_t>(seat));
  return std::nullopt;
}

bool TReplayFeed::done(const TRaceWorld& world) const {
  return world.RaceFrame >= replay_.Frames;
}

// One tick of lag is allowed, plus one per 900 frames: frames 0 to 899 allow 1, frame 1800 allows
// 3.
std::int64_t MostClockLag(std::uint32_t frame) {
  return 1 + static_cast<std::int64_t>(frame) / 900;
}

TReplayRunner::TReplayRunner(std::filesystem::path gameFolder)
    : folder_(std::move(gameFolder)),
      pictures_(std::make_unique<TPictureList>(loadRaceShapes(folder_))) {}

TReplayRunner::~TReplayRunner() = default;

TReplayRun TReplayRunner::run(std::span<const std::uint8_t> bytes,
                              const TReplayRunOptions& options) const {
  TReplayRead read = readReplay(bytes);
  if (auto* refused = std::get_if<TReplayRefusal>(&read))
    return *refused;
  return run(std::get<TReplay>(read), options);
}

TReplayRun TReplayRunner::run(const TReplay& replay, const TReplayRunOptions& options) const {
  // The checks that need no file come first; a track file is opened only once its name is a
  // catalogue track.
  if (std::string problem = replayWriteProblem(replay); !problem.empty())
    return refusal(problem);
  if (!raceRulesNamed(replay.RulesVersion))
    return refusal("The replay was recorded under other race rules (" + replay.RulesVersion + ").");
  if (replay.Frames > options.MostFrames)
    return refusal("The race is longer than " + std::to_string(options.MostFrames) + " frames.");
  if (!isGameTrack(replay.TrackName))
    return refusal("The replay's track is not one of the game's tracks.");
  const std::filesystem::path trackFile = platform::gamePath(folder_, replay.TrackName);
  try {
    // The track's hash is compared before a session builds anything on it.
    if (trackHash(readTrackBytes(trackFile)) != replay.TrackHash)
      return refusal("The replay was raced on another version of the track than " +
                     replay.TrackName + ".");
  } catch (const TTrackFileError& error) {
    return refusal(error.what());
  }

  auto session = std::make_unique<TRaceSession>(*pictures_);
  TRaceWorld& world = session->world();
  try {
    session->start(folder_, replay);
  } catch (const TTrackFileError& error) {
    return refusal(error.what());
  }
  // The opponents' models are drawn from the random sequence, so a mismatch shows that the seed,
  // the draw count or the rules do not reproduce the recorded race.
  if (world.Recording().OpponentCars != replay.OpponentCars)
    return refusal("The opponents' cars are not the ones the race draws.");
  // SetUpRace seats at most MostPlayers - 1 other players, so a replay with more is refused here.
  if (world.Players().size() != replay.OtherPlayerCars.size() + 1)
    return refusal("The race cannot seat the replay's players.");

  TReplayFeed feed(replay);
  while (!feed.done(world)) {
    if (std::optional<TReplayRefusal> refused = feed.step(world)) {
      return *refused;
    }
    // AfterFrame sees the world after each stepped frame, the last one included.
    if (options.AfterFrame)
      options.AfterFrame(world);
  }

  const TReplay rerunRecording = world.Recording();
  const auto finishOf = [](const TReplayResult& result, const TPlayer* car) {
    TVerifiedFinish finish;
    finish.Finished = result.Finished;
    finish.RaceTime = raceTimeOf(result.RaceTime);
    finish.BestLap = raceTimeOf(result.BestLap);
    // A car that did not finish gets place 0.
    finish.Place = finish.Finished && car != nullptr ? car->FinishPlace : 0;
    return finish;
  };
  TVerifiedRace verified;
  // The verified race's finish part is assigned through its base, then the other players' finishes
  // are added by seat.
  static_cast<TVerifiedFinish&>(verified) = finishOf(rerunRecording.Result, world.PlayerCar);
  const std::span<TPlayer* const> players = world.Players();
  for (std::size_t seat = 1; seat < players.size(); ++seat)
    verified.OtherPlayers.push_back(
        finishOf(rerunRecording.OtherPlayerResults[seat - 1], players[seat]));
  verified.Frames = replay.Frames;
  // The verified times and places come from the re-run; this flag only says whether the replay's
  // own results agree with them.
  verified.AgreesWithRecording = rerunRecording.Result == replay.Result &&
                                 rerunRecording.OtherPlayerResults == replay.OtherPlayerResults;
  return verified;
}

TReplay TReplayRunner::record(int track, int car, std::uint32_t seed,
                              const std::function<TCarInput(TRaceWorld&)>& drive,
                              std::uint32_t mostFrames, int laps, TDifficulty difficulty,
                              TRaceRules rules) const {
  // Aggregate order is Track, Car, UnlockedCars, Laps, so every car model is open to the
  // opponents.
  TRaceStart start{track, car, CarModels, laps};
  start.Difficulty = difficulty;
  start.Rules = rules;
  return record(
      start, seed,
      [&drive](TRaceWorld& world) {
        TPlayersInput inputs{};
        inputs[0] = drive(world);
        return inputs;
      },
      mostFrames);
}

TReplay TReplayRunner::record(const TRaceStart& start, std::uint32_t seed,
                              const std::function<TPlayersInput(TRaceWorld&)>& drive,
                              std::uint32_t mostFrames) const {
  auto session = std::make_unique<TRaceSession>(*pictures_);
  TRaceWorld& world = session->world();
  session->start(folder_, start, seed);
  // The frame after the one the last player finished in; the results open
  // in the frame FinishDelayFrames after that one, the race's last.
  std::uint32_t afterFinish = 0;
  while (world.RaceFrame < mostFrames) {
    if (world.EveryPlayerFinished() && afterFinish == 0)
      afterFinish = world.RaceFrame;
    // If every player is first seen in at frame 5000, the loop stops at frame 5000 +
    // FinishDelayFrames.
    if (afterFinish != 0 && world.RaceFrame >= afterFinish + FinishDelayFrames)
      break;
    const TPlayersInput inputs = drive(world);
    // The clock is ticked to exactly the nominal count, so the lead stays 0 and no Clock record is
    // written.
    while (world.ClockTicks < NominalClockTicks(world.RaceFrame))
      world.TickClock();
    world.StepFrame(inputs);
  }
  return world.Recording();
}

std::vector<TCarTrace> traceOf(const TRaceWorld& world) {
  std::vector<TCarTrace> cars;
  const auto add = [&](const TCar& car) {
    // Subtracting the world's offset gives track-file coordinates; the first player comes first,
    // then the opponents, then the other players by seat.
    cars.push_back({car.CentreX() - world.WorldOffsetX, car.CentreY() - world.WorldOffsetY,
                    car.LapsDone, hundredthsOf(car.RaceTime)});
  };
  if (world.PlayerCar != nullptr)
    add(*world.PlayerCar);
  for (const TEnemyCar* opponent : world.Opponents())
    add(*opponent);
  const std::span<TPlayer* const> players = world.Players();
  for (std::size_t seat = 1; seat < players.size(); ++seat)
    add(*players[seat]);
  return cars;
}
