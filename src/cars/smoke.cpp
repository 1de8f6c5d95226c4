/*
 * A smoke puff sprite centred near a given point with a small random shift, which on every third
 * frame grows and fades until its alpha is no longer above the last level, and then dies.
 */
#include "cars/smoke.h"

#include "race/race_frame.h"

namespace {

// A smoke puff grows and fades every third frame and is gone at the fifth
// step.
constexpr int kPuffStep = 3;
constexpr float kPuffGrowth = 0.05f;
constexpr int kPuffFade = 40;
constexpr int kPuffLastAlpha = 50;

}  // namespace

TDim::TDim(TRaceState& world, double x, double y) : TRaceSprite(world, TRaceLayer::Ground) {
  SetImage(world.Picture("dim"));
  Visible = true;
  PatternIndex = 0;
  PivotX = 0.5f;
  PivotY = 0.5f;
  Alpha = 200;
  Age = 1;
  const int r1 = world.Random(10);
  const int r2 = world.Random(10);
  // The image is centred on (x, y), then each axis is moved by 5 minus its random draw.
  X = static_cast<float>(x - Width / 2.0 + 5 - r1);
  Y = static_cast<float>(y - Height / 2.0 + 5 - r2);
  SetZ(ZSmoke);
  ScaleX = 0.3f;
  ScaleY = 0.3f;
}

void TDim::Move() {
  followWorld();
  // Alpha 200 falls to 160, 120, 80 and 40 at ages 3, 6, 9 and 12; at age 15 it is 40, not above
  // 50, so the puff dies.
  if (Age % kPuffStep == 0) {
    ScaleX += kPuffGrowth;
    ScaleY += kPuffGrowth;
    if (Alpha > kPuffLastAlpha) {
      Alpha -= kPuffFade;
    } else {
      Dead();
    }
  }
  ++Age;
}
