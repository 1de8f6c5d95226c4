/*
 * Copies progress between a profile and TProgress, takes unlock steps from UnlockStepTable, and
 * runs the race-over count-up. The caller sets the counter with startRaceReward, then calls
 * countUpFrame once a frame. The counter stays above 1000 while points run into the score. It
 * drops to 0 when they are done, then climbs to 101, and at 101 the unlock check runs once.
 */
#include "players/unlocking.h"

#include <algorithm>
#include <limits>

TProgress progressOf(const TPlayerProfile& profile) {
  return TProgress{profile.UnlockedTracks, profile.UnlockedCars, profile.Score, profile.TargetScore,
                   profile.UnlockStage};
}

void storeProgress(const TProgress& progress, TPlayerProfile& profile) {
  profile.UnlockedTracks = progress.UnlockedTracks;
  profile.UnlockedCars = progress.UnlockedCars;
  profile.Score = progress.Score;
  profile.TargetScore = progress.TargetScore;
  profile.UnlockStage = progress.UnlockStage;
}

TProgress progressAfterSteps(std::int32_t steps, const TTargetIncrements& increments) {
  TProgress progress;
  // Steps above 9 are clamped to 9. Zero or negative steps run no loop and give a new player's
  // progress.
  for (std::int32_t step = 0; step < std::min(steps, UnlockSteps); ++step) {
    UnlockNextStage(progress, increments);
  }
  return progress;
}

void markUnlocked(const TProgress& progress, TTrackTable& Tracks, TCarTable& Cars) {
  for (std::size_t i = 0; i < Tracks.size(); ++i) {
    // Counts are compared as signed numbers, so a negative count leaves every slot unavailable.
    Tracks[i].Available = static_cast<std::int64_t>(i) < progress.UnlockedTracks;
  }
  for (std::size_t i = 0; i < Cars.size(); ++i) {
    Cars[i].Available = static_cast<std::int64_t>(i) < progress.UnlockedCars;
  }
}

std::int32_t racePoints(std::int32_t finishPlace, const std::array<std::int32_t, 3>& placePoints) {
  if (finishPlace < 1 || finishPlace > 3)
    return 0;
  return placePoints[static_cast<std::size_t>(finishPlace - 1)];
}

TUnlockKind CheckUnlock(const TProgress& progress, std::int32_t before, std::int32_t points) {
  if (progress.UnlockStage >= UnlockSteps)
    return ukComplete;
  // Only a race that crosses the target unlocks. A score already at or past it before the race
  // gives ukNone.
  if (before >= progress.TargetScore)
    return ukNone;
  // In 64 bits: a score and points near the 32-bit limit must not wrap round.
  if (std::int64_t{before} + points < progress.TargetScore)
    return ukNone;
  // A negative stage would index before the table.
  if (progress.UnlockStage < 0)
    return ukNone;
  return UnlockStepTable[static_cast<std::size_t>(progress.UnlockStage)].Kind;
}

TUnlockKind UnlockNextStage(TProgress& progress, const TTargetIncrements& increments) {
  if (progress.UnlockStage < 0 || progress.UnlockStage >= UnlockSteps)
    return ukComplete;
  const auto stage = static_cast<std::size_t>(progress.UnlockStage);
  const TUnlockStep& step = UnlockStepTable[stage];
  // A step only ever opens: a profile that already has more never loses any.
  progress.UnlockedTracks = std::max(progress.UnlockedTracks, step.UnlockedTracks);
  progress.UnlockedCars = std::max(progress.UnlockedCars, step.UnlockedCars);
  // From stage 0 with the standard increments, the target goes from 300 to 700.
  progress.TargetScore += increments[stage];
  ++progress.UnlockStage;
  return step.Kind;
}

TRaceReward startRaceReward(const TProgress& progress, std::int32_t points, std::int32_t& counter) {
  TRaceReward reward;
  reward.PointsToCount = points;
  reward.RacePoints = points;
  reward.ScoreBeforeRace = progress.Score;
  counter = CountUpStart;
  return reward;
}

bool countUpFrame(TRaceReward& reward, TProgress& progress, std::int32_t frame,
                  std::int32_t& counter, const TTargetIncrements& increments) {
  if (frame >= CountUpFirstFrame && counter > 1000) {
    if (reward.PointsToCount > 0) {
      // At the 32-bit limit the score stops rising, but the points are still drained so the
      // count-up ends.
      if (progress.Score < std::numeric_limits<std::int32_t>::max())
        ++progress.Score;
      --reward.PointsToCount;
    } else {
      counter = 0;
    }
  }
  // After the count-up, the counter climbs one a frame from 0. It reaches 101 on the 101st frame,
  // and the check runs on the next call.
  if (counter >= 0 && counter <= 100) {
    ++counter;
    return false;
  }
  if (counter != 101 || reward.NextShown)
    return false;
  // Set before the check so that later frames at counter 101 return false.
  reward.NextShown = true;
  // The check uses the score and points fixed at the start of the race, not the live score.
  switch (CheckUnlock(progress, reward.ScoreBeforeRace, reward.RacePoints)) {
    case ukTracks:
      reward.NewTracksMessage = true;
      UnlockNextStage(progress, increments);
      break;
    case ukCar:
      reward.NewCarMessage = true;
      UnlockNextStage(progress, increments);
      break;
    case ukNone:
    case ukComplete:
      break;
  }
  return true;
}
