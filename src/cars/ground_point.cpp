#include "cars/ground_point.h"

#include <algorithm>

#include "race/geometry.h"
#include "race/race_frame.h"

TGroundPoint::TGroundPoint(TRaceState& world, double x, double y, double probeAngle)
    : TRaceSprite(world, TRaceLayer::Screen), ProbeAngle(probeAngle) {
  SetImage(world.Picture("groundpoint"));
  SetZ(ZGroundProbes);
  PivotX = 0.5f;
  PivotY = 0.5f;
  Visible = false;
  X = static_cast<float>(x - Width / 2.0);
  Y = static_cast<float>(y - Height / 2.0);
}

void TGroundPoint::Move() {
  OnRoad = false;
  const double px = X;
  const double py = Y;
  TOmegaSprite* engine = Engine();
  for (int i = 0; i < engine->Count(); ++i) {
    TSprite* sprite = engine->Items(i);
    if ((sprite->Traits & CountsAsRoad) == 0)
      continue;
    const double left = sprite->X;
    const double top = sprite->Y;
    const double w = sprite->Width;
    const double h = sprite->Height;
    // The angle-sum test also takes points a hair outside an edge; far from
    // the rectangle it can never answer yes, so those are passed over.
    const double margin = 0.05 * std::max(w, h) + 1;
    if (px < left - margin || px > left + w + margin || py < top - margin ||
        py > top + h + margin) {
      continue;
    }
    if (PointInQuad(px, py, left, top, left, top + h, left + w, top + h, left + w, top)) {
      OnRoad = true;
      return;
    }
  }
}
