#pragma once
// The lap rules of a race, apart from the sprites that detect the contacts.
// The player proves a lap with the numbered checkpoint lines and the arming
// given by line 2; an opponent proves it with the marked waypoints it has
// reached. The finish line counts laps, times the player's laps and writes
// every car that completes the race into the results in order of arrival.
#include <array>
#include <cstdint>

#include "race/race_tables.h"
#include "race/race_time.h"

// The result row of the player; opponents use their opponent number. When
// several players race on one machine, the player in seat s (0 the first)
// has PlayerCarId + s.
inline constexpr std::int32_t PlayerCarId = 100;
// The player and at most seven opponents.
inline constexpr std::int32_t ResultPlaces = 8;
// Players racing each other on one machine: the first is the player whose
// car the world scrolls under, the others drive over the ground like the
// opponents. Each takes an opponent's place on the grid.
inline constexpr std::int32_t MostPlayers = 4;
// The checkpoint line whose crossing arms the player's next lap.
inline constexpr std::int32_t ArmingCheckLine = 2;
// The waypoint kind that arms an opponent's next lap.
inline constexpr std::int32_t ArmingWaypointKind = 3;

struct TRaceResult {
  std::int32_t CarId = 0;
  TRaceTime Time{};
};

// The order of arrival. Results[p] holds the car that finished in place p,
// 1 to 8; entry 0 is unused. A new race starts from a default-built value.
struct TFinishOrder {
  std::array<TRaceResult, ResultPlaces + 1> Results{};
  std::int32_t NextPlace = 1;
  // The first player's car has finished.
  bool PlayerFinished = false;
  // The other players' cars, by seat (entry 0 unused: PlayerFinished).
  std::array<bool, MostPlayers> SeatFinished{};
};

// The result row of the player in `seat`.
constexpr std::int32_t playerCarIdOf(std::int32_t seat) {
  return PlayerCarId + seat;
}
// The seat of a result row of a player, or -1 for an opponent's.
constexpr std::int32_t seatOfCarId(std::int32_t CarId) {
  return CarId >= PlayerCarId && CarId < PlayerCarId + MostPlayers ? CarId - PlayerCarId : -1;
}

struct TPlayerLapState {
  bool Armed = true;
  std::int32_t NextCheckpoint = 0;
  std::int32_t LapsDone = 0;
  bool LapTiming = false;
  TRaceTime LapTime{};
  TRaceTime BestLap = NoTime;
  std::int32_t FinishPlace = 0;
};

// Which waypoint kinds an opponent has reached since its last counted lap,
// indexed by kind.
using TKindSeen = std::array<bool, MaxWaypointKind + 1>;

struct TOpponentLapState {
  bool Armed = true;
  std::int32_t LapsDone = 0;
  bool Racing = false;
  TKindSeen KindSeen{};
  std::int32_t OpponentNumber = 0;
};

// An opponent on the grid: armed, no laps, waiting for the start signal, and
// kinds 1 to MarkedWaypointCount - 1 counted as seen.
TOpponentLapState startingOpponentLapState(std::int32_t OpponentNumber,
                                           std::int32_t MarkedWaypointCount);

// What a finish-line contact did.
enum class TLapEvent : std::uint8_t {
  None,          // not armed, lap not proven, or the car has already finished
  Disarmed,      // the player crossed without the checkpoints: arming used up
  LapStarted,    // the player's first crossing, from the grid: lap clock starts
  LapCompleted,  // a lap was counted
  Finished,      // the car completed the race and took the next place
};

// The player touches checkpoint line CheckNumber. Line 2 arms the next lap;
// the line that is next to cross advances the count, back to 0 after the
// last line. Any other line changes nothing, so a contact that lasts several
// frames advances the count once.
void touchCheckLine(TPlayerLapState& player, std::int32_t CheckNumber, std::int32_t CheckLineCount);

// The player in `seat` touches the finish line this frame, with its running
// race time. On Finished the car takes its place under its own result row
// and is marked finished (PlayerFinished for the first player); the caller
// ends the car's control and place tracking, and the race screen starts the
// delay to the race-over screen once every player is in.
TLapEvent touchFinishLine(TPlayerLapState& player, const TRaceTime& RaceTime, std::int32_t RaceLaps,
                          TFinishOrder& order, std::int32_t seat = 0);

// An opponent touches the finish line this frame, with its running race
// time. With MarkedWaypointCount of 2 or less every armed contact proves a
// lap.
TLapEvent touchFinishLine(TOpponentLapState& opponent, const TRaceTime& RaceTime,
                          std::int32_t RaceLaps, std::int32_t MarkedWaypointCount,
                          TFinishOrder& order);

// An opponent reaches a waypoint of the given kind: kind 3 arms its lap and
// kinds 2 and up are recorded as seen. Kinds 0 and 1 and kinds past the
// table record nothing.
void reachWaypointKind(TOpponentLapState& opponent, std::int32_t Kind);

// One frame of a visible checkpoint line's pulse: it fades between about 50
// and 230 and back, 2 steps a frame.
void pulseCheckLine(int& Alpha, std::int32_t& PulseDirection);
