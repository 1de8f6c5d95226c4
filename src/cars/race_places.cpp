#include "cars/race_places.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cars/enemy_car.h"
#include "cars/player.h"
#include "race/race_state.h"

namespace {

// Farther than any two points of a track can lie apart.
constexpr double kFarAway = 6000000.0;
// Below this a segment counts as vertical or horizontal, so the general foot
// formula never divides by (nearly) zero.
constexpr double kStraightSegment = 0.01;

bool between(double value, double a, double b) {
  return value >= std::min(a, b) && value <= std::max(a, b);
}

// The progress of each opponent in the race, by opponent number.
std::span<const double> opponentsInRace(const TRaceState& world) {
  return std::span<const double>(world.OpponentProgress.data(), world.Opponents().size());
}

// The seat of a player's car, kept inside the progress table.
std::size_t racePlacesSeat(const TPlayer& player) {
  return static_cast<std::size_t>(std::clamp(player.Seat, 0, MostPlayers - 1));
}

// How many players' cars but the one in `seat` have come farther than
// `progress`. A race of one player has none but the first player's.
std::int32_t otherPlayersAhead(const TRaceState& world, std::int32_t seat, double progress) {
  std::int32_t ahead = 0;
  const std::size_t count = world.Players().size();
  for (std::size_t other = 0; other < count; ++other) {
    if (static_cast<std::int32_t>(other) != seat && world.PlayerProgress[other] > progress)
      ++ahead;
  }
  return ahead;
}

// One lap along the path, without the closing leg back to waypoint 1.
double lapLength(const TRaceState& world) {
  const std::int32_t count = std::clamp(world.WaypointCount, 0, MaxWaypoints);
  return world.PathDistance[static_cast<std::size_t>(count)];
}

}  // namespace

std::int32_t nearestWaypoint(const TWaypointTable& Waypoints, std::int32_t Count, double CX,
                             double CY) {
  // Squares find the few waypoints that can be nearest; only those are
  // measured with std::hypot, in order, so the choice is the one a std::hypot
  // of every waypoint makes. Rounding puts a square within a few parts in
  // 1e16 of the true one, and a std::hypot within one part, so a waypoint
  // whose square is a part in 1e9 beyond the least is not the nearest. A NaN,
  // an infinity or an overflow leaves every waypoint to std::hypot.
  Count = std::min(Count, MaxWaypoints);
  double nearestSquared = std::numeric_limits<double>::infinity();
  for (std::int32_t i = 1; i <= Count; ++i) {
    const TWaypoint& w = Waypoints[static_cast<std::size_t>(i)];
    const double dx = CX - w.X;
    const double dy = CY - w.Y;
    nearestSquared = std::min(nearestSquared, dx * dx + dy * dy);
  }
  const bool squaresTell = nearestSquared <= std::numeric_limits<double>::max();
  const double candidateSquared = nearestSquared * (1.0 + 1e-9);
  std::int32_t a = 1;
  double best = kFarAway;
  for (std::int32_t i = 1; i <= Count; ++i) {
    const TWaypoint& w = Waypoints[static_cast<std::size_t>(i)];
    const double dx = CX - w.X;
    const double dy = CY - w.Y;
    if (squaresTell && !(dx * dx + dy * dy <= candidateSquared))
      continue;
    const double distance = std::hypot(dx, dy);
    if (distance < best) {
      a = i;
      best = distance;
    }
  }
  return a;
}

double trackProgressAt(const TWaypointTable& Waypoints, std::int32_t WaypointCount,
                       const TPathDistanceTable& PathDistance, double CX, double CY) {
  const std::int32_t count = std::min(WaypointCount, MaxWaypoints);
  if (count < 1)
    return 0.0;
  const std::int32_t a = nearestWaypoint(Waypoints, count, CX, CY);
  const TWaypoint& P = Waypoints[static_cast<std::size_t>(a)];
  const TWaypoint& Q = Waypoints[static_cast<std::size_t>(a == count ? 1 : a + 1)];

  double fx = 0.0;
  double fy = 0.0;
  bool onSegment = false;
  if (std::abs(Q.X - P.X) < kStraightSegment) {
    fx = P.X;
    fy = CY;
    onSegment = between(fy, P.Y, Q.Y);
  } else if (std::abs(Q.Y - P.Y) < kStraightSegment) {
    fx = CX;
    fy = P.Y;
    onSegment = between(fx, P.X, Q.X);
  } else {
    const double m1 = (Q.Y - P.Y) / (Q.X - P.X);
    const double m2 = (P.X - Q.X) / (Q.Y - P.Y);
    fx = (m2 * CX - m1 * P.X + P.Y - CY) / (m2 - m1);
    fy = m1 * fx - m1 * P.X + P.Y;
    onSegment = between(fx, P.X, Q.X) && between(fy, P.Y, Q.Y);
  }
  const double sign = onSegment ? 1.0 : -1.0;
  return sign * std::hypot(fx - P.X, fy - P.Y) / 10.0 + PathDistance[static_cast<std::size_t>(a)];
}

double raceProgress(std::int32_t LapsDone, double LapLength, double TrackProgress) {
  return (LapsDone + 1) * LapLength + TrackProgress;
}

std::int32_t playerPlace(double PlayerProgress, std::span<const double> OpponentProgress) {
  const auto ahead = std::count_if(OpponentProgress.begin(), OpponentProgress.end(),
                                   [&](double other) { return other > PlayerProgress; });
  return 1 + static_cast<std::int32_t>(ahead);
}

std::int32_t opponentPlace(std::int32_t OpponentNumber, std::span<const double> OpponentProgress,
                           double PlayerProgress) {
  const auto own = static_cast<std::size_t>(OpponentNumber);
  const double mine = own < OpponentProgress.size() ? OpponentProgress[own] : 0.0;
  std::int32_t place = 1;
  for (std::size_t i = 0; i < OpponentProgress.size(); ++i) {
    if (i != own && OpponentProgress[i] > mine)
      ++place;
  }
  if (PlayerProgress > mine)
    ++place;
  return place;
}

void measurePlayerProgress(TRaceState& world, TPlayer& player) {
  player.TrackProgress = trackProgressAt(world.Waypoints, world.WaypointCount, world.PathDistance,
                                         player.CentreX(), player.CentreY());
  world.PlayerProgress[racePlacesSeat(player)] =
      raceProgress(player.LapsDone, lapLength(world), player.TrackProgress);
}

void placePlayer(const TRaceState& world, TPlayer& player) {
  const std::size_t seat = racePlacesSeat(player);
  const double mine = world.PlayerProgress[seat];
  player.RacePlace = playerPlace(mine, opponentsInRace(world)) +
                     otherPlayersAhead(world, static_cast<std::int32_t>(seat), mine);
}

void measureOpponentProgress(TRaceState& world, TEnemyCar& opponent) {
  opponent.TrackProgress = trackProgressAt(world.Waypoints, world.WaypointCount, world.PathDistance,
                                           opponent.CentreX(), opponent.CentreY());
  const auto slot = static_cast<std::size_t>(opponent.OpponentNumber);
  if (slot < world.OpponentProgress.size()) {
    world.OpponentProgress[slot] =
        raceProgress(opponent.LapsDone, lapLength(world), opponent.TrackProgress);
  }
}

void placeOpponent(const TRaceState& world, TEnemyCar& opponent) {
  opponent.RacePlace =
      opponentPlace(opponent.OpponentNumber, opponentsInRace(world), world.PlayerProgress[0]);
  // The other players' cars ahead; the first player's is counted above.
  const auto slot = static_cast<std::size_t>(opponent.OpponentNumber);
  if (slot < world.OpponentProgress.size())
    opponent.RacePlace += otherPlayersAhead(world, 0, world.OpponentProgress[slot]);
}
