/*
 * Tests the race dashboard: the speed dial and its rim, the speed needle, the radar arrow, smoke
 * puffs and the race text lines. Each sprite test builds a CarWorld, sets the player's fields that
 * the sprite reads, calls Move once and checks the sprite's picture, layer, frame or angle. The
 * text tests check raceTextLines directly, then draw them on a headless game and count the lit
 * pixels.
 */
#include <gtest/gtest.h>

#include "cars/car_world.h"
#include "cars/dashboard.h"
#include "cars/race_places.h"
#include "cars/race_texts.h"
#include "cars/smoke.h"
#include "support/headless_game.h"

using car_testing::CarWorld;

TEST(Dashboard, PanelsTakeTheirPictureAndLayerByKind) {
  CarWorld world;
  auto* dial = new TPanel(world.race(), 0, 466, 0);
  auto* rim = new TPanel(world.race(), 0, 472, 1);
  // Kind 0 makes the dial at layer 480 and kind 1 makes the rim at layer 520, so the rim is drawn
  // over the dial.
  EXPECT_EQ(dial->Name, "speeder");
  EXPECT_EQ(dial->Z(), 480);
  EXPECT_FLOAT_EQ(dial->Y, 466.0f);
  EXPECT_EQ(rim->Name, "upspeeder");
  EXPECT_EQ(rim->Z(), 520);
  EXPECT_FLOAT_EQ(rim->Y, 472.0f);
  EXPECT_EQ(rim->Alpha, 255);
}

TEST(Dashboard, TheDialShowsItsReverseFrameWhileReversing) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  auto* dial = new TPanel(world.race(), 0, 466, 0);
  auto* rim = new TPanel(world.race(), 0, 472, 1);
  // Any negative speed, even -0.001, selects reverse frame 1, while zero counts as forward.
  const std::pair<double, int> cases[] = {{0.0, 0}, {3.0, 0}, {-1.0, 1}, {-0.001, 1}};
  for (const auto& [speed, frame] : cases) {
    player.Speed = speed;
    dial->Move();
    rim->Move();
    EXPECT_EQ(dial->PatternIndex, frame) << speed;
    EXPECT_EQ(rim->PatternIndex, 0) << "only the dial changes";
  }
}

TEST(Dashboard, TheNeedleSweeps190DegreesForwardOrBackward) {
  struct Case {
    int model;
    double speed;
    double needle;
    float angle;
  };
  // The needle is the speed's share of the car's top speed, or of its reverse speed, times 190,
  // and the angle is 585 minus the needle. It is not clamped: in car 1, 5.5 gives the full 190, so
  // 5.58 gives 5.58 / 5.5 × 190 = 192.76 and an angle of 392.24.
  const Case cases[] = {{0, 0.0, 0, 585},   {0, -1.0, 95, 490},
                        {1, 5.5, 190, 395}, {0, -2.0, 190, 395},
                        {0, 5.0, 95, 490},  {1, 5.58, 192.763636, 392.236364f}};
  for (const Case& c : cases) {
    CarWorld world;
    TPlayer& player = world.addPlayer(c.model, 0);
    auto* needle = new TSpeedArrow(world.race(), 0, 480, player.MaxSpeed, player.MaxReverse);
    // Before the first Move the needle rests at -315 degrees, pivoting on its bottom centre.
    EXPECT_FLOAT_EQ(needle->Angle, -315.0f);
    EXPECT_FLOAT_EQ(needle->PivotX, 0.5f);
    EXPECT_FLOAT_EQ(needle->PivotY, 1.0f);
    EXPECT_EQ(needle->Name, "speedarrow");
    player.Speed = c.speed;
    needle->Move();
    EXPECT_NEAR(needle->Needle, c.needle, 1e-5) << c.speed;
    EXPECT_NEAR(needle->Angle, c.angle, 1e-3) << c.speed;
  }
}

TEST(Dashboard, TheRadarArrowPointsTowardTheNextCheckpoint) {
  struct Case {
    double dx;  // player centre minus checkpoint
    double dy;
    float angle;
  };
  // The expected angles are compared as stored, not reduced modulo 360, so 450 and 90 would not
  // match.
  const Case cases[] = {
      {0, 100, 360},      // checkpoint straight above
      {0, -100, 180},     // straight below
      {0, 0, 180},        // on the player
      {-100, 0, 450},     // level, to the right
      {100, 0, 270},      // level, to the left
      {100, 100, 315},    // up and to the left
      {-100, 100, 45},    // up and to the right: A = -45 - 180
      {-100, -100, 495},  // down and to the right
      {100, -100, 225},   // down and to the left
  };
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  auto* radar = new TRadarArrow(world.race(), 171, 569);
  EXPECT_FLOAT_EQ(radar->X + radar->Width / 2.0f, 171.0f);
  EXPECT_FLOAT_EQ(radar->Y + radar->Height / 2.0f, 569.0f);
  EXPECT_EQ(radar->Z(), 510);
  for (const Case& c : cases) {
    // The checkpoint is placed relative to (396, 321), so dx and dy are the player's centre minus
    // the checkpoint.
    player.NextCheckpointX = 396 - c.dx;
    player.NextCheckpointY = 321 - c.dy;
    radar->Move();
    EXPECT_NEAR(radar->Angle, c.angle, 1e-3) << c.dx << ", " << c.dy;
  }
}

TEST(Dashboard, ASmokePuffLivesFifteenFramesGrowingAndFading) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  player.WorldShiftX = -2;
  player.WorldShiftY = 1;
  player.PushX = 0.5;
  auto* puff = new TDim(world.race(), 100, 200);
  EXPECT_EQ(puff->Age, 1);
  EXPECT_EQ(puff->Alpha, 200);
  EXPECT_EQ(puff->Z(), 49);
  EXPECT_FLOAT_EQ(puff->ScaleX, 0.3f);
  // Centred up to 4 pixels before and 5 past the point on each axis.
  const float cx = puff->X + puff->Width / 2.0f;
  const float cy = puff->Y + puff->Height / 2.0f;
  EXPECT_GE(cx, 96.0f);
  EXPECT_LE(cx, 105.0f);
  EXPECT_GE(cy, 196.0f);
  EXPECT_LE(cy, 205.0f);

  const float x0 = puff->X;
  std::vector<std::pair<float, int>> steps;
  // The puff grows by 0.05 and loses 40 alpha on every third frame. Sampling at frames 3, 6, 9 and
  // 12 catches each step just after it happens.
  for (int frame = 1; frame <= 14; ++frame) {
    puff->Move();
    if (frame % 3 == 0)
      steps.emplace_back(puff->ScaleX, puff->Alpha);
    EXPECT_FALSE(puff->IsDead()) << frame;
  }
  EXPECT_NEAR(puff->X, x0 + 14 * -1.5, 1e-3);
  const std::vector<std::pair<float, int>> expected = {
      {0.35f, 160}, {0.40f, 120}, {0.45f, 80}, {0.50f, 40}};
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_NEAR(steps[i].first, expected[i].first, 1e-5) << i;
    EXPECT_EQ(steps[i].second, expected[i].second) << i;
  }
  puff->Move();
  EXPECT_TRUE(puff->IsDead()) << "the fifth step ends it";
  EXPECT_NEAR(puff->ScaleX, 0.55f, 1e-5);
  // Dead() must remove exactly this one puff from the engine, and no other sprite.
  const int before = world.engine().Count();
  world.engine().Dead();
  EXPECT_EQ(world.engine().Count(), before - 1);
}

TEST(Dashboard, RaceTextLinesShowLapPlaceTimeAndBestLap) {
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  player.LapsDone = 1;
  player.RacePlace = 2;
  // The time fields are printed last to first: {7, 5, 1} becomes "1:05:07".
  player.RaceTime = {7, 5, 1};
  player.BestLap = {15, 41, 0};
  // With 5 opponents there are 6 places, which gives "2/6".
  const auto lines = raceTextLines(player, 3, 5);
  const std::pair<std::pair<int, int>, std::string> expected[] = {
      {{700, 517}, "Lap:            "},   {{775, 517}, "1/3"},
      {{695, 535}, "Position:   "},       {{775, 535}, "2/6"},
      {{692, 553}, "Time:      1:05:07"}, {{690, 571}, "Best Lap: -:--:--"},
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].X, expected[i].first.first) << i;
    EXPECT_EQ(lines[i].Y, expected[i].first.second) << i;
    EXPECT_EQ(lines[i].Text, expected[i].second) << i;
  }
}

TEST(Dashboard, TheLapIsAtLeastOneAndTheBestLapShowsFromTheSecondLap) {
  struct Case {
    int lapsDone;
    std::string lap;
    std::string best;
  };
  // The lap shown is at least 1 and is not capped at the race's laps, so 5 laps done in a 4-lap
  // race shows "5/4". The best lap stays dashes until 2 laps are done.
  const Case cases[] = {{0, "1/4", "Best Lap: -:--:--"},
                        {1, "1/4", "Best Lap: -:--:--"},
                        {2, "2/4", "Best Lap: 0:41:15"},
                        {5, "5/4", "Best Lap: 0:41:15"}};
  CarWorld world;
  TPlayer& player = world.addPlayer(0, 0);
  player.BestLap = {15, 41, 0};
  for (const Case& c : cases) {
    player.LapsDone = c.lapsDone;
    const auto lines = raceTextLines(player, 4, 0);
    EXPECT_EQ(lines[1].Text, c.lap);
    EXPECT_EQ(lines[5].Text, c.best);
    EXPECT_EQ(lines[3].Text, "1/1");
  }
}

TEST(Dashboard, TheRaceTextsAreDrawnInTheLowerRightCorner) {
  testing_support::HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  form.OmegaFont1.SetFont("Arial Black", 8);
  form.OmegaFont1.SetColor(255, 255, 255);
  // Counts the pixels whose colour is not black, with the top byte masked off, either inside the
  // 800×600 screen's lower right corner from (688, 515) or anywhere else.
  auto inked = [&] {
    const auto pixels = form.OmegaScreen1.ReadPixels();
    int right = 0;
    int elsewhere = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        if ((pixels[static_cast<std::size_t>(y * 800 + x)] & 0xFFFFFF) == 0)
          continue;
        (x >= 688 && y >= 515 ? right : elsewhere) += 1;
      }
    }
    return std::pair{right, elsewhere};
  };
  form.OmegaScreen1.Clear(0, 0, 0, 0);
  drawRaceTexts(form.OmegaFont1, form.Race);
  // With no player car, drawRaceTexts draws nothing at all.
  EXPECT_EQ(inked(), std::pair(0, 0)) << "no race, no texts";
  form.Race.PlayerCar = new TPlayer(form.Race, PlayerCarX, PlayerCarY, 0, "player", 0);
  form.Race.RaceLaps = 3;
  drawRaceTexts(form.OmegaFont1, form.Race);
  const auto [right, elsewhere] = inked();
  EXPECT_GT(right, 200);
  EXPECT_EQ(elsewhere, 0);
}
