/*
 * Checks how a race world is set up from a track's records and how scenery and rocks act on cars.
 * The set-up tests build a form over a fixture track and enter the race screen. The world is then
 * shifted so the player's grid slot lands at (396, 321), opponents take the slots before the
 * player's, and waypoints are sorted and measured. A track that is missing, or lacks lines and a
 * path, is refused with one message and a return to the choice of track. The scenery and collision
 * tests put single sprites into a bare car world and move them by hand to see each push, turn and
 * slowdown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/menu_sprites.h"
#include "cars/car_world.h"
#include "cars/dashboard.h"
#include "cars/enemy_car.h"
#include "cars/ground_point.h"
#include "cars/player.h"
#include "cars/smoke.h"
#include "race/start_arrows.h"
#include "support/race_fixture.h"
#include "world/lines.h"
#include "world/scenery.h"

using car_testing::CarWorld;
using testing_support::RaceGame;
using testing_support::TrackRecordSpec;

namespace {

// Walks the sprite engine in its own list order and keeps the sprites of type T, so .at(0) and
// parts[0] below mean the first such sprite in that list.
template <class T>
std::vector<T*> spritesOf(TForm1& form) {
  std::vector<T*> found;
  for (int i = 0; i < form.OmegaSprite1.Count(); ++i) {
    if (auto* s = dynamic_cast<T*>(form.OmegaSprite1.Items(i)))
      found.push_back(s);
  }
  return found;
}

// A track with just a grid: slot k at (100 k, 50), heading 10 k.
std::vector<TrackRecordSpec> gridOnly() {
  std::vector<TrackRecordSpec> track;
  // Nine slots, enough for the largest field tested here: seven opponents with the player on slot
  // 8.
  for (int slot = 1; slot <= 9; ++slot)
    track.push_back({88, 100 * slot, 50, 10 * slot, slot});
  return track;
}

// Checkpoint lines 0 to 2 and a finish line, far from all a test looks at.
void addLines(std::vector<TrackRecordSpec>& track) {
  // The lines sit from x = 20000 on, well away from the grid near y = 50, so they never touch a
  // car under test.
  for (int line = 0; line < 3; ++line)
    track.push_back({101, 20000 + 1000 * line, 20000, 0, line});
  track.push_back({105, 24000, 20000, 90, 0});
}

// The track with what a race needs beside it: the lines, and a path of three
// waypoints marked 1 to 3 after its own.
std::vector<TrackRecordSpec> raceable(std::vector<TrackRecordSpec> track) {
  // Without these lines and the path a race is refused, as the grid-only test below shows.
  addLines(track);
  for (int i = 1; i <= 3; ++i)
    track.push_back({0, 20000 + 1000 * i, 21000, i, 100 + i});
  return track;
}

}  // namespace

TEST(RaceSetUp, OpponentsTakeTheFirstSlotsAndThePlayerTheNext) {
  const std::pair<int, int> cases[] = {{0, 4}, {6, 7}};  // track index, opponents
  // The game's table gives track 0 four opponents and track 6 seven; the player takes the slot
  // after the last opponent.
  for (auto [trackIndex, opponents] : cases) {
    RaceGame race(raceable(gridOnly()));
    TForm1& form = race.form;
    // Both cases point their track at data2.prd, the file the fixture's records are read from.
    form.Tracks[static_cast<std::size_t>(trackIndex)].FileName = "Data\\data2.prd";
    form.CurrentTrack = trackIndex;
    form.EnterScreen(gsRace);
    ASSERT_EQ(form.Race.OpponentCount, opponents);
    ASSERT_NE(form.Race.PlayerCar, nullptr);
    // The world moved by (396 - slot x, 321 - slot y) of the player's slot.
    const int playerSlot = opponents + 1;
    // With four opponents the player's slot is 5 at (500, 50), so dx = 396 - 500 = -104 and dy =
    // 271; opponent 1 from (100, 50) then stands at (-4, 321).
    const double dx = 396 - 100.0 * playerSlot;
    const double dy = 321 - 50.0;
    EXPECT_DOUBLE_EQ(form.Race.PlayerCar->Heading, 10.0 * playerSlot);
    for (int i = 0; i < opponents; ++i) {
      const TEnemyCar* opponent = form.Race.OpponentCars[static_cast<std::size_t>(i)];
      EXPECT_NEAR(opponent->CentreX(), 100.0 * (i + 1) + dx, 1e-3);
      EXPECT_NEAR(opponent->CentreY(), 50 + dy, 1e-3);
      EXPECT_DOUBLE_EQ(opponent->Heading, 10.0 * (i + 1));
      EXPECT_LT(opponent->CarIndex, 2) << "opponents drive unlocked cars only";
    }
    EXPECT_NEAR(form.Race.PlayerCar->CentreX(), 396, 1e-3);
    EXPECT_NEAR(form.Race.PlayerCar->CentreY(), 321, 1e-3);
  }
}

TEST(RaceSetUp, TheShiftMovesEveryWorldSprite) {
  // The player's slot (5, after four opponents) at (1000, 2000).
  std::vector<TrackRecordSpec> track = {
      {88, 1000, 2000, 0, 5}, {1, 0, 0, 0, 0},     {20, 500, 500, 0, 10}, {101, 300, 300, 0, 0},
      {105, 700, 700, 0, 0},  {160, 50, 60, 0, 0}, {0, 10, 20, 1, 1}};
  // The rest a race needs: the opponents' slots, lines 1 and 2, marks 2 and 3.
  for (int slot = 1; slot <= 4; ++slot)
    track.push_back({88, 100 * slot, 50, 0, slot});
  track.push_back({101, 5000, 300, 0, 1});
  track.push_back({101, 6000, 300, 0, 2});
  track.push_back({0, 5000, 20, 2, 2});
  track.push_back({0, 6000, 20, 3, 3});
  RaceGame race(track);
  TForm1& form = race.form;
  form.EnterScreen(gsRace);
  // The player's slot at (1000, 2000) must land on (396, 321), so every world sprite moves by 396
  // - 1000 = -604 and 321 - 2000 = -1679.
  const double dx = -604;
  const double dy = -1679;
  // The road part's record sits at (0, 0), so it ends exactly at the shift.
  EXPECT_FLOAT_EQ(spritesOf<TRoadPart>(form).at(0)->X, static_cast<float>(dx));
  EXPECT_FLOAT_EQ(spritesOf<TRoadPart>(form).at(0)->Y, static_cast<float>(dy));
  const TRoadRock* wall = spritesOf<TRoadRock>(form).at(0);
  // Rocks and check lines are compared by their centre across, which lands on the record's x plus
  // the shift.
  EXPECT_FLOAT_EQ(wall->X + wall->Width / 2.0f, static_cast<float>(500 + dx));
  for (const TCheckLine* line : spritesOf<TCheckLine>(form)) {
    const float x = line->CheckNumber == 0 ? 300 : line->CheckNumber == 1 ? 5000 : 6000;
    EXPECT_FLOAT_EQ(line->X + line->Width / 2.0f, static_cast<float>(x + dx)) << line->CheckNumber;
  }
  EXPECT_FLOAT_EQ(spritesOf<TFinishLine>(form).at(0)->X, static_cast<float>(700 + dx));
  // Waypoints are numbered from 1; the one at (10, 20) ends at (-594, -1659).
  EXPECT_DOUBLE_EQ(form.Race.Waypoints[1].X, 10 + dx);
  EXPECT_DOUBLE_EQ(form.Race.Waypoints[1].Y, 20 + dy);
  // The ground takes the full shift at set-up, unlike the slower scroll in the Scenery test.
  EXPECT_FLOAT_EQ(spritesOf<TBackground>(form).at(0)->X, static_cast<float>(dx));
}

TEST(RaceSetUp, WaypointsAreSortedWithTheirPathDistances) {
  std::vector<TrackRecordSpec> track = gridOnly();
  addLines(track);
  // The waypoints are given out of order, 3, 1, 2, so the set-up has to sort them by their order
  // numbers.
  track.push_back({0, 30, 100, 3, 3});
  track.push_back({0, 0, 0, 1, 1});
  track.push_back({0, 30, 40, 2, 2});
  RaceGame race(track);
  race.form.EnterScreen(gsRace);
  TForm1& form = race.form;
  ASSERT_EQ(form.Race.WaypointCount, 3);
  EXPECT_EQ(form.Race.MarkedWaypointCount, 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(form.Race.Waypoints[static_cast<std::size_t>(i)].Order, i);
  // The legs measure 50 from (0, 0) to (30, 40) and 60 on to (30, 100); the table holds 0, 5 and
  // 11, a tenth of the running length.
  EXPECT_DOUBLE_EQ(form.Race.PathDistance[1], 0);
  EXPECT_DOUBLE_EQ(form.Race.PathDistance[2], 5);
  EXPECT_DOUBLE_EQ(form.Race.PathDistance[3], 11);
}

TEST(RaceSetUp, SpritesAreCreatedInFileOrderAfterTheGround) {
  std::vector<TrackRecordSpec> track = gridOnly();
  track.push_back({1, 0, 0});
  track.push_back({2, 0, 0});  // same layer: inserted later, drawn first
  RaceGame race(raceable(track));
  race.form.EnterScreen(gsRace);
  const auto parts = spritesOf<TRoadPart>(race.form);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0]->Name, "roadstrvert");
  EXPECT_EQ(parts[1]->Name, "roadstr");
  EXPECT_EQ(race.form.OmegaSprite1.Items(0)->Name, "") << "the ground is the bottom sprite";
}

TEST(RaceSetUp, AMissingTrackFileReturnsToTheChoiceOfTrackNamingIt) {
  RaceGame race(gridOnly());
  TForm1& form = race.form;
  form.Tracks[0].FileName = "Data\\nowhere.prd";
  form.Sound3D.PlayModule("gamemusic");
  // Guarded runs the entry and gives false when it fails; the game must then be back on the choice
  // of track, with menu music and no player car.
  const bool ok = race.game.application().Guarded([&] { form.EnterScreen(gsRace); });
  EXPECT_FALSE(ok);
  ASSERT_EQ(race.game.application().Messages().Shown().size(), 1u);
  EXPECT_NE(race.game.application().Messages().Shown()[0].find("nowhere.prd"), std::string::npos);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_EQ(form.Race.PlayerCar, nullptr);
  EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic"));
  // A few more frames show the game runs on from the choice of track after the refusal.
  race.game.frames(3);
}

TEST(RaceSetUp, ATrackThatCannotBeRacedIsRefusedOnceAndLeavesNoRaceBehind) {
  // A grid and nothing else: no path, no checkpoint lines, no finish line.
  RaceGame race(gridOnly());
  TForm1& form = race.form;
  form.Sound3D.PlayModule("gamemusic");
  const bool ok = race.game.application().Guarded([&] { form.EnterScreen(gsRace); });
  EXPECT_FALSE(ok);
  const std::vector<std::string>& shown = race.game.application().Messages().Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("data2.prd"), std::string::npos) << shown[0];
  // The one message names the file and both things it lacks, the finish line and the waypoints.
  EXPECT_NE(shown[0].find("finish line"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("waypoints"), std::string::npos) << shown[0];
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic"));
  EXPECT_FALSE(form.Sound3D.ModulePlaying("gamemusic"));
  EXPECT_EQ(form.Race.PlayerCar, nullptr);
  EXPECT_TRUE(form.Race.Opponents().empty());
  EXPECT_EQ(form.Race.StartArrows, nullptr);
  // No race sprite of any kind is left, so nothing of the half-built race is drawn.
  EXPECT_TRUE(spritesOf<TRaceSprite>(form).empty());
  // The choice of track runs on, and the refusal is not shown again.
  race.game.frames(60);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(spritesOf<TRaceSprite>(form).empty());
}

TEST(Scenery, TheGroundTilesTheScreenAndScrollsSlower) {
  CarWorld world;
  auto* ground = new TBackground(world.race());
  EXPECT_EQ(ground->TilesX, 4);
  EXPECT_EQ(ground->TilesY, 3);
  TPlayer& player = world.addPlayer();
  player.WorldShiftX = -10;
  ground->Move();
  // A world shift of -10 moves the ground by -7, seven tenths of the world's move, so it scrolls
  // slower.
  EXPECT_FLOAT_EQ(ground->X, -7.0f);
  // Drawing wraps X by 256 into the band from -256 to 0: 5 becomes -251, -300 becomes -44, and
  // -100 is left alone.
  const std::pair<float, float> wraps[] = {{5, 5 - 256}, {-300, -44}, {-100, -100}};
  for (auto [before, after] : wraps) {
    ground->X = before;
    ground->Draw();
    EXPECT_FLOAT_EQ(ground->X, after) << before;
  }
}

TEST(Scenery, WallsOfRowsAndColumnsArePlacedByTheirEdge) {
  CarWorld world;
  auto* row = new TRoadRock(world.race(), 100, 200, 12);
  EXPECT_FLOAT_EQ(row->X, 100.0f);
  // A row, kind 12, takes x as its left edge and is centred on y, so it spans 180 to 220.
  EXPECT_FLOAT_EQ(row->Y, 180.0f);
  EXPECT_EQ(row->Y + row->Height, 220.0f);
  auto* column = new TRoadRock(world.race(), 100, 200, 13);
  // A column, kind 13, is the other way round: it is centred on x, with y as its top edge.
  EXPECT_FLOAT_EQ(column->X, 80.0f);
  EXPECT_FLOAT_EQ(column->Y, 200.0f);
  auto* unknown = new TRoadRock(world.race(), 100, 200, 42);
  EXPECT_EQ(unknown->Image(), nullptr);
  EXPECT_EQ(unknown->Width, 10) << "an unknown kind still collides, as a 10 x 10 block";
}

TEST(Scenery, InvisibleRoadStillCountsForTheGroundProbe) {
  CarWorld world;
  // An invisible part, kind 5, at (100, 100): the probe at x = 105 falls on it and the one at 130
  // falls beyond it.
  new TRoadPart(world.race(), 100, 100, 5);
  auto* inside = new TGroundPoint(world.race(), 0, 0, 90);
  inside->X = 105;
  inside->Y = 105;
  auto* outside = new TGroundPoint(world.race(), 0, 0, 90);
  outside->X = 130;
  outside->Y = 105;
  inside->Move();
  outside->Move();
  EXPECT_TRUE(inside->OnRoad);
  EXPECT_FALSE(outside->OnRoad);
  EXPECT_FALSE(inside->Visible);
}

class RockResponse : public ::testing::Test {
 protected:
  // Every case has a player at the screen's middle, (396, 321), so rocks can be placed relative to
  // it.
  void SetUp() override { player = &world.addPlayer(); }
  // A 60 x 60 block ("bigblocks") centred at (x, y), not turned.
  TRoadRock* rock(double x, double y) {
    auto* r = new TRoadRock(world.race(), static_cast<float>(x), static_cast<float>(y), 1);
    r->Angle = 0;
    return r;
  }
  CarWorld world;
  TPlayer* player = nullptr;
};

TEST_F(RockResponse, AnOpponentHeadOnIsPushedBackAndKeepsSpeedAndHeading) {
  auto* opponent = new TEnemyCar(world.race(), 1000, 1000, 0, "enemy", 0, 0);
  opponent->UpdateCorners();
  opponent->Speed = 3;
  // The rock's centre is 40 straight ahead of the car's, close enough to overlap.
  TRoadRock* r = rock(opponent->CentreX() + 40, opponent->CentreY());
  const float x = opponent->X;
  const float y = opponent->Y;
  r->Move();
  ASSERT_TRUE(r->HitOpponent[0]);
  EXPECT_NEAR(opponent->X, x - 14, 1e-4);
  EXPECT_NEAR(opponent->Y, y, 1e-4);
  EXPECT_DOUBLE_EQ(opponent->Speed, 3);
  EXPECT_DOUBLE_EQ(opponent->Heading, 0);
}

TEST_F(RockResponse, ThePlayerIsPushedByMovingTheWorld) {
  player->MotionHeading = player->Heading = 45;
  player->Angle = static_cast<float>(player->Heading - 90);
  player->UpdateCorners();
  player->Speed = 4;
  // Straight ahead at 45 degrees, near enough to touch.
  TRoadRock* r = rock(396 + 30, 321 + 30);
  const float rockX = r->X;
  r->Move();
  ASSERT_TRUE(r->HitPlayer);
  // The push for a 45 degree approach is (0.7071 / 2 + 0.5) * 0.7071 * 2 = 0.8536 * 1.4142, about
  // 1.21.
  const double push = (0.70710678 / 2 + 0.5) * 0.70710678 * 2;
  EXPECT_NEAR(r->X - rockX, push, 1e-3) << "the world, the rock included, moves away";
  EXPECT_NEAR(push, 1.21, 0.01);
  // The player's own speed and heading are untouched; only the world moved.
  EXPECT_DOUBLE_EQ(player->Speed, 4);
  EXPECT_DOUBLE_EQ(player->Heading, 45);
}

TEST_F(RockResponse, ARockAheadTurnsTheCarAwayAndSlowsIt) {
  struct Case {
    double dy;  // the rock ahead at 45 degrees right (+) or left (-)
    double turn;
    double speedFactor;
  };
  // A rock to the right turns the car by -(2 + 1.414) * 4, about -13.66, and one to the left by (2
  // - 1.414) * 4, about 2.34. Both cut the speed by (0.5 - 0.7071) / 2 + 0.7, about 0.596, so 5
  // becomes about 2.98.
  const Case cases[] = {{1, -(2 + 2 * 0.70710678) * 4, (0.5 - 0.70710678) / 2 + 0.7},
                        {-1, (2 - 2 * 0.70710678) * 4, (0.5 - 0.70710678) / 2 + 0.7}};
  for (const Case& c : cases) {
    auto* opponent = new TEnemyCar(world.race(), 1000, 1000, 0, "enemy", 0, 0);
    opponent->Heading = opponent->MotionHeading = 0;
    opponent->Angle = -90;
    opponent->UpdateCorners();
    opponent->Speed = 5;
    // The rock sits 35 ahead and 35 to the side, at 45 degrees off the heading.
    TRoadRock* r = rock(opponent->CentreX() + 35, opponent->CentreY() + c.dy * 35);
    r->Move();
    ASSERT_TRUE(r->HitOpponent[0]);
    EXPECT_NEAR(opponent->Heading, c.turn, 1e-3);
    EXPECT_NEAR(opponent->MotionHeading, c.turn, 1e-3);
    EXPECT_NEAR(opponent->Speed, 5 * c.speedFactor, 1e-6);
    opponent->Dead();
    r->Dead();
    world.engine().Dead();
    // The next case's opponent takes the first slot again.
    world.race().OpponentCount = 0;
  }
}

TEST_F(RockResponse, ARockNearAnEyeWarnsTheOpponent) {
  auto* opponent = new TEnemyCar(world.race(), 1000, 1000, 0, "enemy", 90, 0);
  // Eye 0 is 10 across and 10 down from the rock's centre at (1110, 1110) and eye 1 is 210 away,
  // so only eye 0 is blocked.
  opponent->Eyes[0].X = 1100;
  opponent->Eyes[0].Y = 1100;
  opponent->Eyes[1].X = 900;
  opponent->Eyes[1].Y = 1100;
  TRoadRock* r = rock(1110, 1110);
  r->Move();
  EXPECT_TRUE(opponent->Eyes[0].Blocked);
  EXPECT_FALSE(opponent->Eyes[1].Blocked);
}

TEST(RaceWorld, ShiftWorldMovesTheGroundAndLeavesWhatStaysOnTheScreen) {
  CarWorld world;
  TPlayer& player = world.addPlayer();
  TEnemyCar& opponent = world.addOpponent(1000, 1000);
  auto* road = new TRoadPart(world.race(), 0, 0, 1);
  auto* smoke = new TDim(world.race(), 500, 500);
  auto* panel = new TPanel(world.race(), 0, 466, 0);
  world.setWaypoints({{10, 20}});
  struct Where {
    const TSprite* sprite;
    float x;
    float y;
  };
  const auto where = [](const TSprite* s) { return Where{s, s->X, s->Y}; };
  const Where moving[] = {where(&opponent), where(road), where(smoke)};
  const Where staying[] = {where(&player), where(player.GroundProbes[0]),
                           where(player.HeadingArrow), where(opponent.TargetArrow), where(panel)};
  // A shift of (-30, 12.5): world sprites and waypoints move by it, while the player, its probes
  // and arrow, the opponent's target arrow and the panel keep their screen places.
  world.race().ShiftWorld(-30, 12.5);
  for (const Where& w : moving) {
    EXPECT_FLOAT_EQ(w.sprite->X, w.x - 30) << w.sprite->Name;
    EXPECT_FLOAT_EQ(w.sprite->Y, w.y + 12.5f) << w.sprite->Name;
  }
  for (const Where& w : staying) {
    EXPECT_FLOAT_EQ(w.sprite->X, w.x) << w.sprite->Name;
    EXPECT_FLOAT_EQ(w.sprite->Y, w.y) << w.sprite->Name;
  }
  EXPECT_DOUBLE_EQ(world.race().Waypoints[1].X, -20);
  EXPECT_DOUBLE_EQ(world.race().Waypoints[1].Y, 32.5);
}

TEST(RaceWorld, AnOpponentEntersTheTableItselfUntilTheTableIsFull) {
  CarWorld world;
  EXPECT_TRUE(world.race().Opponents().empty());
  std::vector<TEnemyCar*> made;
  // One more opponent is made than the table holds; ResultPlaces of them enter it in the order
  // made and the last is left out.
  for (int i = 0; i < ResultPlaces + 1; ++i)
    made.push_back(&world.addOpponent(100.0 * i, 0));
  ASSERT_EQ(world.race().OpponentCount, ResultPlaces);
  const auto opponents = world.race().Opponents();
  ASSERT_EQ(opponents.size(), static_cast<std::size_t>(ResultPlaces));
  for (int i = 0; i < ResultPlaces; ++i)
    EXPECT_EQ(opponents[static_cast<std::size_t>(i)], made[static_cast<std::size_t>(i)]);
  world.race().ForgetRace();
  EXPECT_TRUE(world.race().Opponents().empty());
  EXPECT_EQ(world.race().PlayerCar, nullptr);
}

TEST(RaceWorld, AnOpponentStartsWithTheLapStateOfTheGrid) {
  CarWorld world;
  world.setWaypoints({{0, 0}, {100, 0}, {200, 0}, {300, 0}}, {1, 2, 3, 0});
  TEnemyCar& opponent = world.addOpponent(0, 0);
  // A new opponent must carry the grid's starting lap state: armed but not yet racing, with no
  // laps done.
  const TOpponentLapState expected = startingOpponentLapState(0, 3);
  const TOpponentLapState state = opponent.LapState();
  EXPECT_EQ(state.KindSeen, expected.KindSeen);
  EXPECT_TRUE(state.Armed);
  EXPECT_FALSE(state.Racing);
  EXPECT_EQ(state.LapsDone, 0);
}

TEST(RaceWorld, TheFormsRaceKnowsWhenAnOverlayCoversTheRace) {
  RaceGame race(raceable(gridOnly()));
  TForm1& form = race.form;
  form.Tracks[0].FileName = "Data\\data2.prd";
  form.CurrentTrack = 0;
  form.EnterScreen(gsRace);
  EXPECT_TRUE(form.Race.RaceScreenShown());
  // Entering the pause screen covers the race, so the race screen no longer counts as shown.
  form.EnterScreen(gsPause);
  EXPECT_FALSE(form.Race.RaceScreenShown());
}
