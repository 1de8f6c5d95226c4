/*
 * Checks the unlock progression: TProgress holds the unlocked track and car counts, the score, the
 * next target score and the stage. CheckUnlock says whether a race's points carry the score from
 * below the target to at least it, and UnlockNextStage applies the next stage's tracks or car and
 * raises the target. startRaceReward and countUpFrame run the same check frame by frame on the
 * race-over screen. Other tests cover racePoints, progressAfterSteps as a shortcut to a stage,
 * copying progress into a profile and marking catalogue slots available.
 */
#include <gtest/gtest.h>

#include <limits>

#include "players/unlocking.h"
#include "race/car_catalogue.h"
#include "race/track_catalogue.h"

namespace {

// Result of one simulated race-over screen; nextFrame stays -1 if the button never appears within
// the frame cap.
struct RaceOver {
  TRaceReward reward;
  std::int32_t nextFrame = -1;  // the frame in which the "Next" button appeared
};

// Runs the race-over screen's frames until the "Next" button appears.
RaceOver finishRace(TProgress& progress, std::int32_t points) {
  RaceOver over;
  std::int32_t counter = 0;
  // startRaceReward sets counter, which countUpFrame then reads and changes frame after frame, so
  // both calls must share the same variable.
  over.reward = startRaceReward(progress, points, counter);
  // The 20000-frame cap keeps a test from hanging if countUpFrame never reports the button; the
  // loop stops at the first frame that does.
  for (std::int32_t frame = 0; frame < 20000 && over.nextFrame < 0; ++frame) {
    if (countUpFrame(over.reward, progress, frame, counter, StandardTargetIncrements)) {
      over.nextFrame = frame;
    }
  }
  return over;
}

// Place points of one track, read from a freshly built catalogue; the current and last indices the
// builder fills are not used.
std::array<std::int32_t, 3> trackPoints(std::size_t track) {
  TTrackTable tracks;
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  return tracks[track].PlacePoints;
}

}  // namespace

TEST(Progress, EachStepOpensItsTracksOrCarAndRaisesTheTarget) {
  const struct {
    TUnlockKind kind;
    std::int32_t tracks, cars, target;
  } after[] = {
      {ukTracks, 5, 2, 700},   {ukCar, 5, 3, 1200},      {ukTracks, 7, 3, 2200},
      {ukCar, 7, 4, 2700},     {ukTracks, 9, 4, 4700},   {ukCar, 9, 5, 6700},
      {ukTracks, 10, 5, 9200}, {ukTracks, 11, 5, 13200}, {ukTracks, 12, 5, 17700},
  };
  TProgress progress;
  EXPECT_EQ(progress, (TProgress{3, 2, 0, 300, 0}));
  // Each pass puts the score one point below the target, so a race worth 1 lands exactly on it;
  // the table has the target rising by 400, 500, 1000, 500, 2000, 2000, 2500, 4000 and 4500.
  for (std::int32_t step = 0; step < UnlockSteps; ++step) {
    SCOPED_TRACE(step);
    const auto& expected = after[step];
    progress.Score = progress.TargetScore - 1;
    EXPECT_EQ(CheckUnlock(progress, progress.Score, 1), expected.kind);
    EXPECT_EQ(UnlockNextStage(progress, StandardTargetIncrements), expected.kind);
    EXPECT_EQ(progress.UnlockedTracks, expected.tracks);
    EXPECT_EQ(progress.UnlockedCars, expected.cars);
    EXPECT_EQ(progress.TargetScore, expected.target);
    EXPECT_EQ(progress.UnlockStage, step + 1);
    // progressAfterSteps must reach the same target and track count as stepping one stage at a
    // time.
    const TProgress fresh = progressAfterSteps(step + 1);
    EXPECT_EQ(fresh.TargetScore, expected.target);
    EXPECT_EQ(fresh.UnlockedTracks, expected.tracks);
  }
  // Complete: nothing more to take.
  const TProgress complete = progress;
  // After the ninth step, 17000 + 5000 passes the last target of 17700, yet the result is
  // ukComplete and UnlockNextStage changes nothing.
  EXPECT_EQ(CheckUnlock(progress, 17000, 5000), ukComplete);
  EXPECT_EQ(UnlockNextStage(progress, StandardTargetIncrements), ukComplete);
  EXPECT_EQ(progress, complete);
}

TEST(Progress, CheckUnlockNeedsTheRaceToReachTheTarget) {
  TProgress progress;  // target 300
  const struct {
    std::int32_t before, points;
    TUnlockKind kind;
  } cases[] = {
      {250, 50, ukTracks},  // exactly the target
      {299, 0, ukNone},     {200, 99, ukNone},
      {200, 500, ukTracks}, {300, 100, ukNone},  // already past before the race
  };
  // Unlocking needs the score before the race below the target and the sum at or above it: 250 +
  // 50 = 300 unlocks, while 300 + 100 does not because the target was already passed.
  for (const auto& c : cases) {
    EXPECT_EQ(CheckUnlock(progress, c.before, c.points), c.kind) << c.before << "+" << c.points;
  }
  TProgress high;
  high.TargetScore = std::numeric_limits<std::int32_t>::max();
  // INT32_MAX - 1 + 500 would overflow in 32 bits; the check must still see the target as reached.
  EXPECT_EQ(CheckUnlock(high, high.TargetScore - 1, 500), ukTracks) << "the sum must not wrap";
  TProgress broken;
  broken.UnlockStage = -1;
  // A negative stage is out of range: CheckUnlock reports nothing, and UnlockNextStage reports
  // complete and leaves the stage as it is.
  EXPECT_EQ(CheckUnlock(broken, 250, 50), ukNone);
  EXPECT_EQ(UnlockNextStage(broken, StandardTargetIncrements), ukComplete);
  EXPECT_EQ(broken.UnlockStage, -1);
}

TEST(Progress, AStepNeverTakesBackWhatIsOpen) {
  // With 12 tracks and 5 cars already open, the first step only raises the target to 700 and the
  // stage to 1; the counts do not drop.
  TProgress progress{12, 5, 0, 300, 0};
  EXPECT_EQ(UnlockNextStage(progress, StandardTargetIncrements), ukTracks);
  EXPECT_EQ(progress, (TProgress{12, 5, 0, 700, 1}));
}

TEST(Progress, OnlyThePodiumPays) {
  const std::array<std::int32_t, 3> points{100, 70, 50};
  EXPECT_EQ(racePoints(1, points), 100);
  EXPECT_EQ(racePoints(2, points), 70);
  EXPECT_EQ(racePoints(3, points), 50);
  // Places outside 1 to 3, including 0 and negatives, earn nothing.
  for (const std::int32_t place : {0, -1, 4, 8})
    EXPECT_EQ(racePoints(place, points), 0) << place;
}

TEST(Progress, ThreeWinsOnTheFirstTrackOpenTheFirstStep) {
  const auto points = trackPoints(0);
  TProgress progress;
  for (int race = 1; race <= 2; ++race) {
    const RaceOver over = finishRace(progress, racePoints(1, points));
    EXPECT_FALSE(over.reward.NewTracksMessage);
    EXPECT_EQ(progress.UnlockStage, 0);
  }
  // Two wins leave 200, so a win on the first track is worth 100 and the third win reaches the
  // target of 300.
  EXPECT_EQ(progress.Score, 200);
  const RaceOver third = finishRace(progress, racePoints(1, points));
  EXPECT_EQ(progress.Score, 300);
  EXPECT_TRUE(third.reward.NewTracksMessage);
  EXPECT_FALSE(third.reward.NewCarMessage);
  EXPECT_EQ(progress, (TProgress{5, 2, 300, 700, 1}));
}

TEST(Progress, AThirdPlaceThatReachesExactlyTheTargetUnlocks) {
  TProgress progress{3, 2, 250, 300, 0};
  // From 250, a third place on the first track reaches exactly 300, so that place is worth 50.
  const RaceOver over = finishRace(progress, racePoints(3, trackPoints(0)));
  EXPECT_EQ(progress.Score, 300);
  EXPECT_TRUE(over.reward.NewTracksMessage);
  EXPECT_EQ(progress.UnlockedTracks, 5);
}

TEST(Progress, FourthPlaceNeverUnlocks) {
  TProgress progress{3, 2, 299, 300, 0};
  const RaceOver over = finishRace(progress, racePoints(4, trackPoints(0)));
  // Fourth place adds 0 points, so even one point short of the target the progress stays
  // unchanged.
  EXPECT_EQ(progress, (TProgress{3, 2, 299, 300, 0}));
  EXPECT_FALSE(over.reward.NewTracksMessage);
  EXPECT_FALSE(over.reward.NewCarMessage);
}

TEST(Progress, TheCarStepsShowTheCarMessageAndStepSixTheTracks) {
  // After three steps the next one is a car step; after six, it is a track step that opens the
  // tenth track.
  TProgress carStep = progressAfterSteps(3);
  carStep.Score = carStep.TargetScore - 10;
  const RaceOver car = finishRace(carStep, 20);
  EXPECT_TRUE(car.reward.NewCarMessage);
  EXPECT_FALSE(car.reward.NewTracksMessage);
  EXPECT_EQ(carStep.UnlockedCars, 4);

  TProgress stepSix = progressAfterSteps(6);
  stepSix.Score = stepSix.TargetScore - 10;
  const RaceOver tracks = finishRace(stepSix, 20);
  EXPECT_TRUE(tracks.reward.NewTracksMessage);
  EXPECT_EQ(stepSix.UnlockedTracks, 10);
  EXPECT_EQ(stepSix.UnlockStage, 7);
}

TEST(Progress, AfterTheLastStepRacesOnlyAddPoints) {
  TProgress progress = progressAfterSteps(8);
  progress.Score = 13100;
  // After eight steps the target is 13200: 13100 + 500 crosses it, and the ninth step opens 12
  // tracks with a target of 17700.
  const RaceOver last = finishRace(progress, 500);
  EXPECT_TRUE(last.reward.NewTracksMessage);
  EXPECT_EQ(progress, (TProgress{12, 5, 13600, 17700, 9}));

  progress.Score = 17600;
  // Crossing 17700 when every step is taken only adds the points.
  const RaceOver later = finishRace(progress, 500);
  EXPECT_EQ(progress, (TProgress{12, 5, 18100, 17700, 9}));
  EXPECT_FALSE(later.reward.NewTracksMessage);
  EXPECT_FALSE(later.reward.NewCarMessage);
  EXPECT_GE(later.nextFrame, 0) << "the Next button still appears";
}

TEST(Progress, PointsRunInOneAFrameFromFrame351) {
  TProgress progress;
  std::int32_t counter = 0;
  TRaceReward reward = startRaceReward(progress, 500, counter);
  EXPECT_EQ(counter, 2000);
  EXPECT_EQ(reward.RacePoints, 500);
  EXPECT_EQ(reward.ScoreBeforeRace, 0);
  std::int32_t nextFrame = -1;
  for (std::int32_t frame = 0; frame < 1200; ++frame) {
    const std::int32_t before = progress.Score;
    if (countUpFrame(reward, progress, frame, counter, StandardTargetIncrements)) {
      EXPECT_EQ(nextFrame, -1) << "the check runs only once";
      nextFrame = frame;
    }
    // Points are added one per frame from frame 351, so 500 points take frames 351 to 850.
    const bool counting = frame >= 351 && frame <= 850;
    EXPECT_EQ(progress.Score - before, counting ? 1 : 0) << "frame " << frame;
  }
  EXPECT_EQ(reward.PointsToCount, 0);
  EXPECT_EQ(nextFrame, 952) << "102 frames after the frame that added the last point (850)";
  EXPECT_TRUE(reward.NewTracksMessage);
  EXPECT_EQ(progress.Score, 500);
}

TEST(Progress, WithoutPointsTheNextButtonAppearsInFrame452) {
  TProgress progress;
  const RaceOver over = finishRace(progress, 0);
  // With nothing to count, the button comes at 452, which is 102 frames after frame 350, the same
  // gap as in the test above.
  EXPECT_EQ(over.nextFrame, 452);
  EXPECT_EQ(progress, TProgress{});
}

TEST(Progress, ProfilesCarryTheProgressButKeepTheirName) {
  TPlayerProfile profile{"Mia", 2, 3, 0, 300, 0};
  const TProgress progress{7, 4, 2500, 2700, 4};
  storeProgress(progress, profile);
  // The profile keeps cars before tracks, so 7 tracks and 4 cars appear as 4, 7; the name is
  // untouched, and progressOf reads the same progress back.
  EXPECT_EQ(profile, (TPlayerProfile{"Mia", 4, 7, 2500, 2700, 4}));
  EXPECT_EQ(progressOf(profile), progress);
}

TEST(Progress, MarkUnlockedOpensExactlyTheUnlockedSlots) {
  TTrackTable tracks;
  TCarTable cars;
  for (auto& track : tracks)
    track.Available = true;
  markUnlocked(TProgress{5, 3, 0, 700, 1}, tracks, cars);
  for (std::size_t i = 0; i < tracks.size(); ++i)
    EXPECT_EQ(tracks[i].Available, i < 5) << i;
  for (std::size_t i = 0; i < cars.size(); ++i)
    EXPECT_EQ(cars[i].Available, i < 3) << i;

  // Counts beyond the table open every slot, and negative counts close every slot.
  markUnlocked(TProgress{99, 99, 0, 300, 0}, tracks, cars);
  EXPECT_TRUE(tracks.back().Available);
  EXPECT_TRUE(cars.back().Available);
  markUnlocked(TProgress{-1, -1, 0, 300, 0}, tracks, cars);
  EXPECT_FALSE(tracks.front().Available);
  EXPECT_FALSE(cars.front().Available);
}
