#include "race/lap_rules.h"

#include <algorithm>

namespace {

// Gives the next place to a car. Only eight cars race, so the place is always
// a row of the table; should more ever arrive, they get a place but no row.
std::int32_t takeNextPlace(TFinishOrder& order, std::int32_t carId, const TRaceTime& time) {
  const std::int32_t place = order.NextPlace;
  if (place >= 1 && place <= ResultPlaces) {
    order.Results[static_cast<std::size_t>(place)] = {carId, time};
  }
  ++order.NextPlace;
  return place;
}

// The kinds 2 to MarkedWaypointCount - 1 that prove an opponent's lap, as a
// range of the table.
struct KindRange {
  std::int32_t first;
  std::int32_t last;
};

KindRange provingKinds(std::int32_t MarkedWaypointCount) {
  return {2, std::min(MarkedWaypointCount - 1, MaxWaypointKind)};
}

}  // namespace

TOpponentLapState startingOpponentLapState(std::int32_t OpponentNumber,
                                           std::int32_t MarkedWaypointCount) {
  TOpponentLapState opponent;
  opponent.OpponentNumber = OpponentNumber;
  const std::int32_t last = std::min(MarkedWaypointCount - 1, MaxWaypointKind);
  for (std::int32_t k = 1; k <= last; ++k)
    opponent.KindSeen[static_cast<std::size_t>(k)] = true;
  return opponent;
}

void touchCheckLine(TPlayerLapState& player, std::int32_t CheckNumber,
                    std::int32_t CheckLineCount) {
  if (CheckNumber == ArmingCheckLine)
    player.Armed = true;
  if (player.NextCheckpoint == CheckNumber) {
    player.NextCheckpoint = CheckNumber + 1 == CheckLineCount ? 0 : player.NextCheckpoint + 1;
  }
}

TLapEvent touchFinishLine(TPlayerLapState& player, const TRaceTime& RaceTime, std::int32_t RaceLaps,
                          TFinishOrder& order, std::int32_t seat) {
  // A finished player is out of the lap count: coasting back over line 2 and
  // the finish line must not give a second place in the results.
  if (player.FinishPlace != 0 || !player.Armed)
    return TLapEvent::None;
  player.Armed = false;
  if (player.NextCheckpoint != 0 && player.NextCheckpoint != 1)
    return TLapEvent::Disarmed;

  TLapEvent event = TLapEvent::LapCompleted;
  if (player.LapsDone == 0) {
    player.LapTiming = true;
    event = TLapEvent::LapStarted;
  } else {
    if (!IsNotFaster(player.LapTime, player.BestLap))
      player.BestLap = player.LapTime;
    player.LapTime = TRaceTime{};
  }

  if (player.LapsDone == RaceLaps) {
    player.FinishPlace = takeNextPlace(order, playerCarIdOf(seat), RaceTime);
    if (seat <= 0) {
      order.PlayerFinished = true;
    } else if (seat < MostPlayers) {
      order.SeatFinished[static_cast<std::size_t>(seat)] = true;
    }
    return TLapEvent::Finished;
  }
  ++player.LapsDone;
  return event;
}

TLapEvent touchFinishLine(TOpponentLapState& opponent, const TRaceTime& RaceTime,
                          std::int32_t RaceLaps, std::int32_t MarkedWaypointCount,
                          TFinishOrder& order) {
  if (!opponent.Armed)
    return TLapEvent::None;
  const KindRange kinds = provingKinds(MarkedWaypointCount);
  for (std::int32_t k = kinds.first; k <= kinds.last; ++k) {
    if (!opponent.KindSeen[static_cast<std::size_t>(k)])
      return TLapEvent::None;
  }
  // The line does not use up an opponent's arming: the kinds it must have
  // seen, cleared below, are what keep one lap from counting twice.
  if (opponent.LapsDone == RaceLaps) {
    takeNextPlace(order, opponent.OpponentNumber, RaceTime);
    ++opponent.LapsDone;
    opponent.Racing = false;
    return TLapEvent::Finished;
  }
  ++opponent.LapsDone;
  for (std::int32_t k = kinds.first; k <= kinds.last; ++k) {
    opponent.KindSeen[static_cast<std::size_t>(k)] = false;
  }
  return TLapEvent::LapCompleted;
}

void reachWaypointKind(TOpponentLapState& opponent, std::int32_t Kind) {
  if (Kind == ArmingWaypointKind)
    opponent.Armed = true;
  if (Kind >= 2 && Kind <= MaxWaypointKind)
    opponent.KindSeen[static_cast<std::size_t>(Kind)] = true;
}

void pulseCheckLine(int& Alpha, std::int32_t& PulseDirection) {
  if (Alpha > 230) {
    PulseDirection = -1;
  } else if (Alpha < 50) {
    PulseDirection = 1;
  }
  Alpha += 2 * PulseDirection;
}
