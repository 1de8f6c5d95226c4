/*
 * Races three laps against seven opponents on a generated loop track, written over the first
 * track's file, and prints every opponent's position, target waypoint, speed and other steering
 * state every 250 frames; it checks nothing. The image list is loaded and its textures made before
 * the track records are built from it.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "cars/enemy_car.h"
#include "cars/loop_track.h"
#include "cars/player.h"
#include "support/headless_game.h"
TEST(ZzDebug, Opponents) {
  testing_support::HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  form.LeaveScreen(form.CurrentScreen);
  form.GameImageList.LoadFromFile(form.GamePath("Data\\data2.oil"));
  form.GameImageList.CreateTextures(form.OmegaScreen1);
  form.UnlockedCars = 5;
  TTrackInfo& track = form.Tracks[0];
  track.FileName = "Data\\cars_loop.prd";
  car_testing::writeTrackFile(form.GamePath(track.FileName), car_testing::loopTrackRecords({}, form.GameImageList));
  track.Laps = 3; track.Opponents = 7;
  form.EnterScreen(gsRace);
  for (int f = 0; f < 3000; ++f) {
    game.frame();
    // Prints at frames 0, 250, … 2750: twelve reports over the 3000 frames.
    if (f % 250 == 0) {
      for (int i = 0; i < form.OpponentCount; ++i) {
        auto* c = form.OpponentCars[i];
        std::printf("f%d o%d c=(%.0f,%.0f) wp%d=(%.0f,%.0f) sp=%.2f tr=%.1f laps=%d racing=%d H=%.0f seen2=%d seen3=%d\n", f, i, c->CentreX(), c->CentreY(), c->TargetWaypoint,
          form.Waypoints[c->TargetWaypoint].X, form.Waypoints[c->TargetWaypoint].Y, c->Speed, c->Traction, c->LapsDone, c->Racing, c->Heading, c->KindSeen[2], c->KindSeen[3]);
      }
    }
  }
}
