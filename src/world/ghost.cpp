#include "world/ghost.h"

#include <variant>

#include "cars/player.h"
#include "platform/picture.h"
#include "world/race_world.h"
#include "world/replay_run.h"

bool TLapStarts::afterFrame(const TRaceWorld& world) {
  if (world.PlayerCar == nullptr)
    return false;
  // The last crossing finishes the race and leaves the laps done as they
  // were.
  const bool crossed = world.PlayerCar->LapsDone != lapsSeen_ || world.PlayerFinished != finished_;
  lapsSeen_ = world.PlayerCar->LapsDone;
  finished_ = world.PlayerFinished;
  return crossed;
}

TGhostPose ghostPoseOf(const TRaceWorld& world) {
  const TPlayer& car = *world.PlayerCar;
  return {static_cast<float>(car.X - world.WorldOffsetX),
          static_cast<float>(car.Y - world.WorldOffsetY), car.Angle, car.PatternIndex};
}

std::optional<TGhostLap> ghostLapOf(const TReplayRunner& runner,
                                    std::span<const std::uint8_t> replayBytes) {
  std::optional<TGhostLap> best;
  TGhostLap lap;
  bool lapOn = false;
  TLapStarts starts;
  TReplayRunOptions options;
  options.AfterFrame = [&](const TRaceWorld& world) {
    if (world.PlayerCar == nullptr)
      return;
    if (starts.afterFrame(world)) {
      // The lap before ends here; the way from the grid to the line is none.
      if (lapOn && (!best || lap.Poses.size() < best->Poses.size()))
        best = lap;
      lap.Picture = world.PlayerCar->Image() != nullptr ? world.PlayerCar->Image()->Name() : "";
      lap.Poses.clear();
      lapOn = true;
      return;
    }
    if (lapOn && !world.PlayerFinished)
      lap.Poses.push_back(ghostPoseOf(world));
  };
  const TReplayRun run = runner.run(replayBytes, options);
  if (std::holds_alternative<TReplayRefusal>(run))
    return std::nullopt;
  return best;
}

void TGhostFollower::afterFrame(const TRaceWorld& world) {
  if (world.PlayerFinished) {
    // The race is over for the player, and for the ghost.
    sinceStart_.reset();
  } else if (starts_.afterFrame(world)) {
    sinceStart_ = 0;
  } else if (sinceStart_) {
    ++*sinceStart_;
  }
}

const TGhostPose* TGhostFollower::pose() const {
  if (!sinceStart_ || *sinceStart_ == 0 || *sinceStart_ > lap_.Poses.size())
    return nullptr;
  return &lap_.Poses[*sinceStart_ - 1];
}
