/*
 * Turns a rival's replay bytes into a ghost race. rivalRaceOf reads the replay, checks its track
 * and laps against the race about to be run, and re-runs it through the runner. During the re-run,
 * the AfterFrame hook records the player car's pose each frame and, through TLineCrossings, each
 * new lap state. The re-run must agree with the replay's own claim, must finish, and must match
 * the board's time when one is given; otherwise a one-sentence refusal is returned. TRivalRace
 * then answers lookups by race frame and by line.
 */
#include "world/rival_race.h"

#include "cars/player.h"
#include "platform/picture.h"
#include "world/race_world.h"
#include "world/replay_run.h"

std::optional<TLineCrossing> TLineCrossings::afterFrame(const TRaceWorld& world) {
  const TPlayer* car = world.PlayerCar;
  if (car == nullptr || finished_)
    return std::nullopt;
  // An unchanged lap count and checkpoint is no crossing unless the finish has just come. Once
  // finished_ is set, the guard above stops every later report, so the finish is recorded once.
  // The state starts at 0 laps and checkpoint 0, so a car starting there reports nothing until it
  // moves on.
  if (car->LapsDone == laps_ && car->NextCheckpoint == next_ && !world.PlayerFinished)
    return std::nullopt;
  laps_ = car->LapsDone;
  next_ = car->NextCheckpoint;
  finished_ = world.PlayerFinished;
  return TLineCrossing{laps_, next_, finished_, hundredthsOf(car->RaceTime)};
}

const TGhostPose* TRivalRace::PoseAt(std::uint32_t raceFrame) const {
  // The subtraction runs only once raceFrame >= FirstFrame, so it cannot wrap. With FirstFrame 40
  // and 100 poses, frames 40 to 139 have a pose.
  if (raceFrame < FirstFrame || raceFrame - FirstFrame >= Poses.size())
    return nullptr;
  return &Poses[raceFrame - FirstFrame];
}

const TLineCrossing* TRivalRace::CrossingOf(const TLineCrossing& line) const {
  for (const TLineCrossing& crossing : Crossings) {
    if (crossing.SameLine(line))
      return &crossing;
  }
  return nullptr;
}

namespace {

TReplayRefusal rivalRefusal(const std::string& reason) {
  return TReplayRefusal{reason};
}

}  // namespace

TRivalRun rivalRaceOf(const TReplayRunner& runner, std::span<const std::uint8_t> bytes,
                      const TRivalExpected& expected, std::string name) {
  if (bytes.size() > MostReplayBytes)
    return rivalRefusal("The replay is longer than a replay may be.");
  TReplayRead read = readReplay(bytes);
  if (auto* refused = std::get_if<TReplayRefusal>(&read))
    return *refused;
  const TReplay& replay = std::get<TReplay>(read);
  if (replay.TrackName != expected.TrackName || replay.Laps != expected.Laps)
    return rivalRefusal("The replay is of another race than this track's.");

  TRivalRace rival;
  rival.Name = std::move(name);
  TLineCrossings crossings;
  bool first = true;
  TReplayRunOptions options;
  // Frames before the world has a player car are skipped. The first frame with one fixes
  // FirstFrame and the picture, so Poses[0] always belongs to FirstFrame.
  options.AfterFrame = [&](const TRaceWorld& world) {
    if (world.PlayerCar == nullptr)
      return;
    if (first) {
      rival.FirstFrame = world.RaceFrame;
      rival.Picture = world.PlayerCar->Image() != nullptr ? world.PlayerCar->Image()->Name() : "";
      first = false;
    }
    rival.Poses.push_back(ghostPoseOf(world));
    if (std::optional<TLineCrossing> crossing = crossings.afterFrame(world))
      rival.Crossings.push_back(*crossing);
  };
  const TReplayRun run = runner.run(replay, options);
  if (const auto* refused = std::get_if<TReplayRefusal>(&run))
    return *refused;
  const TVerifiedRace& verified = std::get<TVerifiedRace>(run);
  if (!verified.AgreesWithRecording)
    return rivalRefusal("The replay does not run again to the result it claims.");
  if (!verified.Finished)
    return rivalRefusal("The replay's race does not finish.");
  rival.RaceHundredths = hundredthsOf(verified.RaceTime);
  rival.BestLapHundredths = hundredthsOf(verified.BestLap);
  if (expected.RaceHundredths && *expected.RaceHundredths != rival.RaceHundredths)
    return rivalRefusal("The replay does not run again to the time the board gives it.");
  return rival;
}
