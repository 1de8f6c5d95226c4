#pragma once
// The ghost: the best lap a player has driven on a track, shown beside the
// player's car as a see-through car that follows the lap frame by frame.
//
// Its poses come from running the track's best replay again (replay_run.h)
// as the race is set up: the player's car of that race, frame by frame, in
// the track file's coordinates. The ghost is no sprite of the race: it is
// drawn over the race by the race screen from these poses alone, so it
// collides with nothing, takes no place and never reaches the race's rules.
//
// A lap starts in the frame the player's car crosses the line (its laps
// done change, as the lap timer starts) and ends at the next crossing, the
// finish included; the way from the grid to the line is no lap. The ghost
// goes when the player finishes. The recording and the follower below both use this one rule, so
// the ghost sets off with the player.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TRaceWorld;
class TReplayRunner;

// The player's car after one frame: its picture frame's top-left corner in
// the track file's coordinates, its angle and its picture frame.
struct TGhostPose {
  float X = 0.0f;
  float Y = 0.0f;
  float Angle = 0.0f;
  int Pattern = 0;

  bool operator==(const TGhostPose&) const = default;
};

// The player's car as the world stands after a frame.
TGhostPose ghostPoseOf(const TRaceWorld& world);

struct TGhostLap {
  // The race picture of the car that drove the lap ("car3").
  std::string Picture;
  // One pose for each frame after the lap's first, to the frame it ends in.
  std::vector<TGhostPose> Poses;
};

// Watches a race frame by frame and says when the player's car starts a lap.
class TLapStarts {
 public:
  // Call once after every frame of the race; true when a lap started in it.
  bool afterFrame(const TRaceWorld& world);

 private:
  std::int32_t lapsSeen_ = 0;
  bool finished_ = false;
};

// The fastest lap (fewest frames) the player's car completes in the replay,
// none when the replay is refused or completes no lap.
std::optional<TGhostLap> ghostLapOf(const TReplayRunner& runner,
                                    std::span<const std::uint8_t> replayBytes);

// The ghost in a race: follows the player's laps and gives the pose of this
// frame, none between laps or once the ghost's lap is over.
class TGhostFollower {
 public:
  explicit TGhostFollower(TGhostLap lap) : lap_(std::move(lap)) {}
  void afterFrame(const TRaceWorld& world);
  const TGhostPose* pose() const;
  const std::string& Picture() const { return lap_.Picture; }

 private:
  TGhostLap lap_;
  TLapStarts starts_;
  // Frames since the player's lap started; none before the first lap.
  std::optional<std::size_t> sinceStart_;
};
