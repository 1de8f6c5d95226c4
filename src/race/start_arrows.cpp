/*
 * Builds the start arrows as a screen-layer sprite shown on the first player's dashboard, centred
 * on the given point at full opacity, and turns them by one each frame.
 */
#include "race/start_arrows.h"

#include "race/race_frame.h"

TBegArrows::TBegArrows(TRaceState& world, double x, double y)
    : TRaceSprite(world, TRaceLayer::Screen) {
  Traits |= OnFirstPlayersDashboard;
  SetImage(world.Picture("begarrows"));
  Name = "begarrows";
  PatternIndex = 0;
  Angle = 0;
  PivotX = 0.5f;
  PivotY = 0.5f;
  SetZ(ZStartArrows);
  X = static_cast<float>(x - Width / 2.0);
  Y = static_cast<float>(y - Height / 2.0);
  Alpha = 255;
}

void TBegArrows::Move() {
  Angle += 1;
}
