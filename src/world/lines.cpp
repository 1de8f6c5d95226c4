/*
 * Checkpoint and finish line sprites, each moved once a frame by the sprite engine. Each Move
 * first follows the world's shift, rebuilds the line's corner quad and tests it against every
 * car's corners. On an overlap, the car's lap state is copied out, passed to touchCheckLine or
 * touchFinishLine, and written back with SetLapState. Checkpoint lines also set the radar target
 * of each player whose next checkpoint they are, and are visible only while they are the first
 * player's next line. The finish line reads only Armed cars, and takes a finishing player's
 * controls away.
 */
#include "world/lines.h"

#include <cmath>

#include "cars/enemy_car.h"
#include "cars/player.h"
#include "race/angles.h"
#include "race/lap_rules.h"
#include "race/race_frame.h"

namespace {

// phi is the angle in degrees between the picture's diagonal and its horizontal edge; a picture of
// width 0 takes 90 so nothing is divided by zero. A 40 by 40 picture gives phi 45 and corner
// angles 135, -135, -45 and 45.
void setCornerAngles(std::array<double, 4>& cornerAngles, int width, int height) {
  const double phi =
      width != 0 ? std::atan(static_cast<double>(height) / width) / RadiansPerDegree : 90.0;
  cornerAngles = {180 - phi, phi - 180, -phi, phi};
}

}  // namespace

TCheckLine::TCheckLine(TRaceState& world, double x, double y, int checkNumber)
    : TRaceSprite(world, TRaceLayer::Ground), CheckNumber(checkNumber) {
  SetImage(world.Picture("checkline"));
  Name = "checkline";
  PatternIndex = 0;
  SetZ(ZCheckLines);
  PivotX = 0.5f;
  PivotY = 0.5f;
  // The constructor's x and y are the line's centre, so half the picture's size is taken off to
  // get its top-left corner.
  X = static_cast<float>(x - Width / 2.0);
  Y = static_cast<float>(y - Height / 2.0);
  Alpha = 100;
  PulseDirection = 1;
  Visible = true;
  setCornerAngles(CornerAngles, Width, Height);
}

void TCheckLine::Move() {
  // followWorld runs before X and Y are read, so the radar targets and corners below use the
  // position after it.
  followWorld();
  TPlayer* player = World.PlayerCar;
  // Only the next line to cross is ever shown; the radar arrow points to it.
  if (player != nullptr && player->NextCheckpoint == CheckNumber) {
    // The radar target is the line's centre, undoing the constructor's offset.
    player->NextCheckpointX = X + Width / 2.0;
    player->NextCheckpointY = Y + Height / 2.0;
    Visible = true;
  } else {
    Visible = false;
  }
  // A checkpoint line is never turned.
  Corners = rectangleCorners(X, Y, Width, Height, 0.0);
  // The first player is skipped only for the radar, which was set above; every player, the first
  // included, is still tested for overlap.
  for (TPlayer* car : World.Players()) {
    // Each player's radar points to that player's next line.
    if (car != player && car->NextCheckpoint == CheckNumber) {
      car->NextCheckpointX = X + Width / 2.0;
      car->NextCheckpointY = Y + Height / 2.0;
    }
    if (QuadsOverlap(Corners, car->Corners)) {
      TPlayerLapState state = car->LapState();
      // Without SetLapState afterwards, the change touchCheckLine makes to the copy would be lost.
      touchCheckLine(state, CheckNumber, World.CheckLineCount);
      car->SetLapState(state);
    }
  }
  pulseCheckLine(Alpha, PulseDirection);
}

TFinishLine::TFinishLine(TRaceState& world, double x, double y, double angle)
    : TRaceSprite(world, TRaceLayer::Ground) {
  SetImage(world.Picture("fline"));
  Name = "fline";
  PatternIndex = 0;
  SetZ(ZFinishLine);
  PivotX = 0.5f;
  PivotY = 0.5f;
  // Unlike a checkpoint line, x stays the left edge; only y is centred.
  X = static_cast<float>(x);
  Y = static_cast<float>(y - Height / 2.0);
  Angle = static_cast<float>(angle);
  // The painted start line shows where it is; this one only counts.
  Visible = false;
  setCornerAngles(CornerAngles, Width, Height);
}

void TFinishLine::Move() {
  followWorld();
  // The quad is rebuilt every frame because the world's shift moves X and Y; the angle is kept.
  Corners = rectangleCorners(X, Y, Width, Height, Angle);
  for (TEnemyCar* opponent : World.Opponents()) {
    // A car that is not Armed drives over the line without its lap state changing.
    if (!opponent->Armed || !QuadsOverlap(Corners, opponent->Corners))
      continue;
    TOpponentLapState state = opponent->LapState();
    touchFinishLine(state, opponent->RaceTime, World.RaceLaps, World.MarkedWaypointCount, World);
    opponent->SetLapState(state);
  }
  for (TPlayer* player : World.Players()) {
    if (!player->Armed || !QuadsOverlap(Corners, player->Corners))
      continue;
    TPlayerLapState state = player->LapState();
    const TLapEvent event =
        touchFinishLine(state, player->RaceTime, World.RaceLaps, World, player->Seat);
    player->SetLapState(state);
    // The race screen starts the delay to the results when it sees every
    // player finished.
    if (event == TLapEvent::Finished) {
      // Only a Finished event ends the player's driving and place tracking; a lap completed
      // mid-race changes neither.
      player->ControlsEnabled = false;
      player->PlaceTracking = false;
    }
  }
}
