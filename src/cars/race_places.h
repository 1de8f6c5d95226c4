#pragma once
// Race progress and places. Every car measures how far it has come along the
// closed chain of waypoints, lap after lap, and ranks itself by counting the
// cars that have come farther.
#include <cstdint>
#include <span>

#include "race/race_tables.h"

class TRaceState;
class TPlayer;
class TEnemyCar;

// The progress within a lap, in tenths of a pixel along the path, of a car
// centred on (CX, CY): the path distance of the nearest waypoint P plus (or,
// when the car has not reached P yet, minus) how far the car's foot on the
// line from P to the next waypoint lies from P. Ties between waypoints keep
// the lower number. Needs at least one waypoint; with none it is 0.
double trackProgressAt(const TWaypointTable& Waypoints, std::int32_t WaypointCount,
                       const TPathDistanceTable& PathDistance, double CX, double CY);

// The waypoint trackProgressAt measures from: of waypoints 1 to Count, the
// first whose std::hypot distance from (CX, CY) is the least and below
// 6 000 000; 1 when there is none.
std::int32_t nearestWaypoint(const TWaypointTable& Waypoints, std::int32_t Count, double CX,
                             double CY);

// The whole race's progress: one lap length per lap done, plus one more,
// plus the progress within the lap.
double raceProgress(std::int32_t LapsDone, double LapLength, double TrackProgress);

// Places count the cars strictly ahead, so equal progress shares the better
// place.
std::int32_t playerPlace(double PlayerProgress, std::span<const double> OpponentProgress);
std::int32_t opponentPlace(std::int32_t OpponentNumber, std::span<const double> OpponentProgress,
                           double PlayerProgress);

// The measures and places of the cars of the running race, written into the
// car and the world's PlayerProgress and OpponentProgress.
void measurePlayerProgress(TRaceState& world, TPlayer& player);
void placePlayer(const TRaceState& world, TPlayer& player);
void measureOpponentProgress(TRaceState& world, TEnemyCar& opponent);
void placeOpponent(const TRaceState& world, TEnemyCar& opponent);
