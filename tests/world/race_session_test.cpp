// Starting a race the one way: a catalogue track, a car, the field and the
// laps become the world's set-up; a race session builds it over the race
// pictures' sizes alone, the same race from the same seed however often the
// session is used, and a track that cannot be raced leaves no race.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cars/autopilot.h"
#include "cars/player.h"
#include "platform/files.h"
#include "race/car_input.h"
#include "race/race_frame.h"
#include "race/track_file.h"
#include "support/headless_game.h"
#include "world/race_session.h"
#include "world/replay_run.h"

namespace {

// The folder the build names for the shipped game; the tests here read its race pictures and
// catalogue tracks.
const std::filesystem::path kGameFolder = VANTORIX_GAME_DIR;

// The cases show the rules for the two figures: laps of zero or below fall back to the track's
// laps, while an opponent count of -1 falls back to the track's field and 0 means a race alone.
TEST(RaceStart, TheSetUpTakesTheTracksOwnFiguresUnlessTheStartGivesOthers) {
  const TTrackTable tracks = gameTracks();
  const TTrackInfo& track = tracks[4];
  // The track needs more than two opponents, so that the case asking for two differs from the
  // track's own count and shows the start's figure winning.
  ASSERT_GT(track.Opponents, 2);
  struct Case {
    std::int32_t laps, opponents;
    std::int32_t expectedLaps, expectedOpponents;
  };
  const Case cases[] = {
      {0, -1, track.Laps, track.Opponents},  // the defaults: the track's own
      {-3, -1, track.Laps, track.Opponents},
      {2, -1, 2, track.Opponents},
      {0, 0, track.Laps, 0},  // a race alone
      {7, 2, 7, 2},
  };
  for (const Case& c : cases) {
    TRaceStart start;
    start.Track = 4;
    start.Car = 3;
    start.UnlockedCars = 2;
    start.Laps = c.laps;
    start.Opponents = c.opponents;
    // The set-up is worked out from the table passed in, which the next test relies on when it
    // changes that table.
    const TRaceSetup setup = raceSetupOf("/games/vantorix", tracks, start);
    const std::string what = std::to_string(c.laps) + " laps, " + std::to_string(c.opponents);
    EXPECT_EQ(setup.Laps, c.expectedLaps) << what;
    EXPECT_EQ(setup.Opponents, c.expectedOpponents) << what;
    EXPECT_EQ(setup.TrackName, track.FileName) << what;
    // The track file is the folder joined with the table's file name, its backslash parts split
    // apart as the next test's path shows.
    EXPECT_EQ(setup.TrackFile, platform::gamePath("/games/vantorix", track.FileName)) << what;
    EXPECT_EQ(setup.Car, 3) << what;
    EXPECT_EQ(setup.UnlockedCars, 2) << what;
  }
}

// TRaceStart{} asks for track 0 and the default laps, so both the changed file name and the
// changed lap count of nine come through.
TEST(RaceStart, ATableChangedByTheGameIsTheOneRaced) {
  TTrackTable tracks = gameTracks();
  tracks[0].FileName = "Data\\elsewhere.prd";
  tracks[0].Laps = 9;
  const TRaceSetup setup = raceSetupOf("folder", tracks, TRaceStart{});
  EXPECT_EQ(setup.TrackName, "Data\\elsewhere.prd");
  EXPECT_EQ(setup.TrackFile, std::filesystem::path("folder") / "Data" / "elsewhere.prd");
  EXPECT_EQ(setup.Laps, 9);
}

TEST(RaceStart, ATrackOutsideTheTableIsRefused) {
  const TTrackTable tracks = gameTracks();
  // Both ends are checked: -1 below the table, TrackSlots the first index past it, and 1000 far
  // beyond; each must throw std::out_of_range.
  for (const std::int32_t track : {-1, TrackSlots, 1000}) {
    TRaceStart start;
    start.Track = track;
    EXPECT_THROW(raceSetupOf("folder", tracks, start), std::out_of_range) << track;
  }
}

TEST(RaceStart, AReplaysSetUpIsTheRaceItRecorded) {
  TReplay replay;
  replay.TrackName = "Data\\data7.prd";
  replay.Laps = 3;
  replay.Car = 4;
  replay.UnlockedCars = 5;
  replay.OpponentCars = {0, 2, 1};
  // A replay's set-up needs no track table: the file comes from the recorded name and the opponent
  // count from how many opponent cars were recorded, three here.
  const TRaceSetup setup = raceSetupOf("folder", replay);
  EXPECT_EQ(setup.TrackFile, std::filesystem::path("folder") / "Data" / "data7.prd");
  EXPECT_EQ(setup.TrackName, "Data\\data7.prd");
  EXPECT_EQ(setup.Laps, 3);
  EXPECT_EQ(setup.Opponents, 3);
  EXPECT_EQ(setup.Car, 4);
  EXPECT_EQ(setup.UnlockedCars, 5);
}

// Races `frames` frames with the autopilot at the keys and the nominal clock,
// and gives every car's trace after the last.
std::vector<TCarTrace> raceFor(TRaceSession& session, int frames) {
  TRaceWorld& world = session.world();
  TAutopilot pilot(world);
  for (int frame = 0; frame < frames; ++frame) {
    const TCarInput input = pilot.Step();
    // The clock is ticked up to the count the frame number calls for before each step, so each
    // frame sees the same clock on every run and runs from one seed can be compared trace by
    // trace.
    while (world.ClockTicks < NominalClockTicks(world.RaceFrame))
      world.TickClock();
    world.StepFrame(input);
  }
  return traceOf(world);
}

class SessionRace : public ::testing::Test {
 protected:
  TPictureList pictures = loadRaceShapes(kGameFolder);
};

TEST_F(SessionRace, BuildsTheCatalogueTracksRaceFromTheSeed) {
  TRaceSession session(pictures);
  TRaceStart start;
  start.Track = 2;
  start.Car = 1;
  start.UnlockedCars = 3;
  session.start(kGameFolder, start, 99);
  const TRaceWorld& world = session.world();
  const TTrackInfo track = gameTracks()[2];
  ASSERT_NE(world.PlayerCar, nullptr);
  EXPECT_EQ(world.PlayerCar->CarIndex, 1);
  EXPECT_EQ(world.OpponentCount, track.Opponents);
  EXPECT_EQ(world.RaceLaps, track.Laps);
  // The cars' shapes are their pictures' frame sizes.
  const TPicture* picture = pictures.Find(RacePictureName(1));
  ASSERT_NE(picture, nullptr);
  // The picture is car 1's, the car this start chose, and the player's size must equal its pattern
  // size.
  EXPECT_EQ(world.PlayerCar->Width, picture->PatternWidth());
  EXPECT_EQ(world.PlayerCar->Height, picture->PatternHeight());
  const TReplay recording = world.Recording();
  EXPECT_EQ(recording.TrackName, track.FileName);
  // Straight after the start, the recording holds the seed given and no random draws yet.
  EXPECT_EQ(recording.RandomSeed, 99u);
  EXPECT_EQ(recording.RandomDraws, 0u);
  EXPECT_EQ(recording.UnlockedCars, 3);
  // UnlockedCars is 3, so every opponent's model index must be 0, 1 or 2.
  for (const std::uint8_t model : recording.OpponentCars)
    EXPECT_LT(model, 3) << "opponents drive the unlocked cars only";
}

TEST_F(SessionRace, ASessionUsedAgainRacesAsAFreshOne) {
  TRaceStart start;
  start.Track = 0;
  start.Car = 2;
  TRaceSession fresh(pictures);
  fresh.start(kGameFolder, start, 7);
  // The reused session must match this sprite count after its restart, showing that the earlier
  // race's sprites are gone.
  const int spritesAtStart = fresh.sprites().Count();
  const std::vector<TCarTrace> expected = raceFor(fresh, 700);

  // A session that raced elsewhere first, its car's input held and its
  // finishing table written to when the race ended.
  TRaceSession used(pictures);
  TRaceStart other;
  other.Track = 5;
  used.start(kGameFolder, other, 3);
  raceFor(used, 400);
  // Left-over state a restart has to clear: a held input, a finishing place already handed out,
  // and a finished flag.
  TCarInput held;
  held.Press(TCarAction::Accelerate);
  held.Release(TCarAction::SteerLeft);
  used.world().GiveInput(held);
  used.world().NextPlace = 4;
  used.world().PlayerFinished = true;
  used.start(kGameFolder, start, 7);
  EXPECT_EQ(used.world().NextPlace, 1);
  EXPECT_FALSE(used.world().PlayerFinished);
  EXPECT_EQ(used.sprites().Count(), spritesAtStart) << "only the new race's sprites";
  const std::vector<TCarTrace> again = raceFor(used, 700);
  // Traces and recorded input match after 700 frames, so neither the held input nor the earlier
  // race reached the new one.
  EXPECT_EQ(again, expected);
  EXPECT_EQ(used.world().Recording().Records, fresh.world().Recording().Records);
}

TEST_F(SessionRace, ATrackThatCannotBeRacedLeavesNoRace) {
  // The folder holds an empty Data directory and nothing else, so the start finds no track file.
  testing_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Data");
  TRaceSession session(pictures);
  // A good race comes first, so the failed start below has something to tear down.
  session.start(kGameFolder, TRaceStart{}, 1);
  ASSERT_NE(session.world().PlayerCar, nullptr);
  // No track file at all, then one that is not a track.
  EXPECT_THROW(session.start(folder.path(), TRaceStart{}, 1), TTrackFileError);
  // The failed start leaves the session empty, with no player car, no opponents and no sprites,
  // though the earlier race had them.
  EXPECT_EQ(session.world().PlayerCar, nullptr);
  EXPECT_EQ(session.world().OpponentCount, 0);
  EXPECT_EQ(session.sprites().Count(), 0);
  // The file the default start looks for is now present but holds text that is not a track.
  std::ofstream(folder.path() / "Data" / "data2.prd") << "not a track";
  EXPECT_THROW(session.start(folder.path(), TRaceStart{}, 1), TTrackFileError);
  EXPECT_EQ(session.sprites().Count(), 0);
}

TEST(RaceShapes, AFolderWithoutTheRacePicturesIsNamed) {
  testing_support::TempFolder folder;
  try {
    loadRaceShapes(folder.path());
    ADD_FAILURE() << "a folder without pictures was taken";
  } catch (const std::runtime_error& error) {
    // The message has to name the picture file that is missing.
    EXPECT_NE(std::string(error.what()).find("data2.oil"), std::string::npos) << error.what();
  }
}

}  // namespace
