#pragma once
// A computer opponent: it follows the track's waypoints one after another,
// brakes for bends, and steers around rocks and other cars.
#include <array>
#include <optional>

#include "cars/car.h"
#include "cars/pull_over.h"
#include "race/difficulty.h"
#include "race/lap_rules.h"
#include "race/race_rules.h"
#include "race/race_tables.h"

struct TEye {
  double X = 0.0;
  double Y = 0.0;
  double Distance = 0.0;
  double AngleOffset = 0.0;
  bool Blocked = false;
};

// How an opponent drives: the figures the difficulty changes, and what the
// race's rules say it does after the finish. Normal's figures are the
// opponent as it has always driven, and every replay and pinned race of
// Normal depends on them to the last bit.
struct TOpponentStyle {
  // The share of its model's acceleration the car puts down.
  double ThrustFactor = 1.2;
  // It brakes for a target more than 30 degrees off its heading above
  // cos(gap) + BendSpeed, and for one more than 50 degrees off above
  // SharpBendSpeed: the higher, the later it brakes.
  double BendSpeed = 2.0;
  double SharpBendSpeed = 1.0;
  // A waypoint counts as reached inside a square of this half side: the
  // larger, the earlier it turns for the next one, cutting the bend.
  double WaypointReached = 160.0;
  // Frames its steering toward the waypoints lags what it sees, at most
  // MostReactionFrames; 0 steers at once. Swerving for rocks and cars is
  // never late.
  int ReactionFrames = 0;
  // After the finish it rolls on and pulls over to the side of the road
  // (pull_over.h); otherwise it coasts to a stop where it finished, as under
  // the first rules.
  bool PullsOverAfterFinish = false;

  static constexpr int MostReactionFrames = 15;
};

TOpponentStyle opponentStyleOf(TDifficulty difficulty, TRaceRules rules);

class TEnemyCar : public TCar {
 public:
  // Enters itself in the world's opponent table (TRaceState::enterOpponent)
  // and starts with the lap state of a car on the grid.
  TEnemyCar(TRaceState& world, double centreX, double centreY, int carIndex,
            const std::string& name, double heading, int opponentSlot,
            const TOpponentStyle& style = {});
  void Move() override;

  // The lap rules work on a plain lap state; these carry the car's fields
  // there and back.
  TOpponentLapState LapState() const;
  void SetLapState(const TOpponentLapState& state);

  std::int32_t OpponentNumber = 0;
  std::int32_t TargetWaypoint = 1;
  TArrow* TargetArrow = nullptr;
  bool TouchingPlayer = false;
  std::array<TEye, 3> Eyes{};
  bool AvoidToRight = false;
  bool AvoidToLeft = false;
  bool Racing = false;
  std::array<bool, MaxWaypointKind + 1> KindSeen{};
  TOpponentStyle Style;

 private:
  // Eye 2 sees other cars and chooses the side to swerve to.
  void watchCars();
  // Which controls to use this frame, toward the target waypoint.
  void decide();
  // After the finish, or with no path: coast, and creep on near the first
  // waypoint; or, when the style says so, pull over once finished.
  void rollOut();
  // Drives a finished car to its spot at the side of the road and holds it
  // there.
  void pullOver();
  void placeMarkers();
  void placeEyes();
  void touchCars();
  // Pushes this car away from the other, slows and turns it.
  void bumpInto(const TCar& other);
  // The steering toward the waypoints decided this frame goes in; the one
  // decided Style.ReactionFrames ago comes out (-1 left, +1 right, 0 none).
  int lateSteering(int steering);

  // The steering decisions of the last frames, a ring.
  std::array<std::int8_t, TOpponentStyle::MostReactionFrames + 1> steeringMemory_{};
  std::size_t steeringAt_ = 0;
  // Where it pulls over, chosen once it has finished; nothing when there is
  // no spot (it coasts then, as under the first rules).
  bool pullOverChosen_ = false;
  std::optional<TPullOverSpot> pullOverSpot_;
  bool parked_ = false;
  int pullOverFrames_ = 0;
};
