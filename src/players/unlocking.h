#pragma once
// Score and unlocking. A player starts with three tracks and two cars; every
// time a race carries the score to the target, the next of nine unlock steps
// opens tracks or a car and raises the target. After the ninth all is open.
#include <array>
#include <cstdint>

#include "players/player_profile.h"
#include "race/car_catalogue.h"
#include "race/track_catalogue.h"

enum TUnlockKind : std::uint8_t { ukNone, ukCar, ukTracks, ukComplete };

inline constexpr std::int32_t UnlockSteps = 9;
using TTargetIncrements = std::array<std::int32_t, UnlockSteps>;
// How far the target moves after each step, so the targets run 300, 700, 1200,
// 2200, 2700, 4700, 6700, 9200, 13200 and 17700 once all is open.
inline constexpr TTargetIncrements StandardTargetIncrements{400,  500,  1000, 500, 2000,
                                                            2000, 2500, 4000, 4500};

// What one step opens: the kind of its message and the unlocked counts after it.
struct TUnlockStep {
  TUnlockKind Kind;
  std::int32_t UnlockedTracks;
  std::int32_t UnlockedCars;
};
inline constexpr std::array<TUnlockStep, UnlockSteps> UnlockStepTable{{
    {ukTracks, 5, 2},   // tracks 3 and 4
    {ukCar, 5, 3},      // car 2
    {ukTracks, 7, 3},   // tracks 5 and 6
    {ukCar, 7, 4},      // car 3
    {ukTracks, 9, 4},   // tracks 7 and 8
    {ukCar, 9, 5},      // car 4
    {ukTracks, 10, 5},  // track 9
    {ukTracks, 11, 5},  // track 10
    {ukTracks, 12, 5},  // track 11
}};

inline constexpr std::int32_t FirstTracks = 3;
inline constexpr std::int32_t FirstCars = 2;
inline constexpr std::int32_t FirstTarget = 300;
inline constexpr std::int32_t AllTracks = UnlockStepTable.back().UnlockedTracks;
inline constexpr std::int32_t AllCars = UnlockStepTable.back().UnlockedCars;
// Far beyond any score that races can pay, and far enough below the limit of a
// 32-bit integer that adding a race's points can never overflow.
inline constexpr std::int32_t MaxScore = 1'000'000'000;

// The live progress of the current player.
struct TProgress {
  std::int32_t UnlockedTracks = FirstTracks;
  std::int32_t UnlockedCars = FirstCars;
  std::int32_t Score = 0;
  std::int32_t TargetScore = FirstTarget;
  std::int32_t UnlockStage = 0;

  bool operator==(const TProgress&) const = default;
};

TProgress progressOf(const TPlayerProfile& profile);
// Copies the progress into the profile; its name is not touched.
void storeProgress(const TProgress& progress, TPlayerProfile& profile);

// A new player's progress after the given number of steps (0 to 9; outside
// that range, the nearest end).
TProgress progressAfterSteps(std::int32_t steps,
                             const TTargetIncrements& increments = StandardTargetIncrements);

// Tracks 0 to UnlockedTracks - 1 and cars 0 to UnlockedCars - 1 become
// available, every other slot of both tables not.
void markUnlocked(const TProgress& progress, TTrackTable& Tracks, TCarTable& Cars);

// The points of a finishing place: the track's points for places 1 to 3, else 0.
std::int32_t racePoints(std::int32_t finishPlace, const std::array<std::int32_t, 3>& placePoints);

// Whether a race that paid points to a score of before reached the target.
// Reads the progress, changes nothing.
TUnlockKind CheckUnlock(const TProgress& progress, std::int32_t before, std::int32_t points);

// Takes the step of the current UnlockStage: opens its tracks or car, raises
// the target and counts the step. Answers the kind of the step, or ukComplete
// (and changes nothing) once all nine are taken.
TUnlockKind UnlockNextStage(TProgress& progress, const TTargetIncrements& increments);

// The race-over screen's count-up of a race's points into the score.
struct TRaceReward {
  std::int32_t ScoreBeforeRace = 0;
  std::int32_t RacePoints = 0;
  std::int32_t PointsToCount = 0;
  bool NewTracksMessage = false;
  bool NewCarMessage = false;
  bool NextShown = false;
};

// The counter value on entering the race-over screen; the count-up runs while
// the counter is above 1000.
inline constexpr std::int32_t CountUpStart = 2000;
// Frames of the screen before the points begin to run into the score.
inline constexpr std::int32_t CountUpFirstFrame = 351;

// Entering the race-over screen: the points of the place; counter becomes
// CountUpStart.
TRaceReward startRaceReward(const TProgress& progress, std::int32_t points, std::int32_t& counter);

// One frame of the race-over screen; frame is the screen's frame count before
// it advances. From frame 351 one point a frame runs into the score; 101
// frames after the points are all in, the unlock check runs once (and the step
// is taken when the target was reached). Answers true in that frame: the
// "Next" button appears.
bool countUpFrame(TRaceReward& reward, TProgress& progress, std::int32_t frame,
                  std::int32_t& counter, const TTargetIncrements& increments);
