/*
 * Turns contact between the race lines and the cars into lap events. Each line's Move scrolls it
 * by the world's shift (the player's car's WorldShift plus Push), rebuilds its corner quad and
 * tests it against the cars' corners. On contact, the car's lap fields and the form's finishing
 * table are copied into the lap rules' plain states, passed to touchCheckLine or touchFinishLine,
 * and copied back. Both sprites read the Form1 global on every move.
 */
#include "race/lines.h"

#include <cmath>
#include <numbers>

#include "app/form.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "race/lap_rules.h"

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Gives the corner angles in degrees of a width-by-height box seen from its centre: 100 by 100
// gives phi 45 and {135, -135, -45, 45}. A zero width takes phi as 90 rather than dividing by
// zero.
void setCornerAngles(std::array<double, 4>& cornerAngles, int width, int height) {
  const double phi = width != 0 ? std::atan(static_cast<double>(height) / width) / kDegrees : 90.0;
  cornerAngles = {180 - phi, phi - 180, -phi, phi};
}

void scroll(TSprite& sprite) {
  sprite.X = static_cast<float>(sprite.X + Form1->ShiftX());
  sprite.Y = static_cast<float>(sprite.Y + Form1->ShiftY());
}

// The lap rules work on plain lap states; these carry a car's fields there
// and back.
TPlayerLapState lapStateOf(const TPlayer& player) {
  TPlayerLapState state;
  state.Armed = player.Armed;
  state.NextCheckpoint = player.NextCheckpoint;
  state.LapsDone = player.LapsDone;
  state.LapTiming = player.LapTiming;
  state.LapTime = player.LapTime;
  state.BestLap = player.BestLap;
  state.FinishPlace = player.FinishPlace;
  return state;
}

void applyLapState(TPlayer& player, const TPlayerLapState& state) {
  player.Armed = state.Armed;
  player.NextCheckpoint = state.NextCheckpoint;
  player.LapsDone = state.LapsDone;
  player.LapTiming = state.LapTiming;
  player.LapTime = state.LapTime;
  player.BestLap = state.BestLap;
  player.FinishPlace = state.FinishPlace;
}

TFinishOrder finishOrderOf(const TForm1& form) {
  TFinishOrder order;
  order.Results = form.Results;
  order.NextPlace = form.NextPlace;
  order.PlayerFinished = form.PlayerFinished;
  return order;
}

void applyFinishOrder(TForm1& form, const TFinishOrder& order) {
  form.Results = order.Results;
  form.NextPlace = order.NextPlace;
  form.PlayerFinished = order.PlayerFinished;
}

}  // namespace

TCheckLine::TCheckLine(TOmegaSprite* engine, double x, double y, int checkNumber)
    : TSprite(engine), CheckNumber(checkNumber) {
  SetImage(Form1->GameImageList.Find("checkline"));
  Name = "checkline";
  PatternIndex = 0;
  SetZ(31);
  PivotX = 0.5f;
  PivotY = 0.5f;
  // The given point is the line's centre, but X and Y keep its top-left corner, so half the
  // picture's size comes off.
  X = static_cast<float>(x - Width / 2.0);
  Y = static_cast<float>(y - Height / 2.0);
  Alpha = 100;
  PulseDirection = 1;
  Visible = true;
  setCornerAngles(CornerAngles, Width, Height);
}

void TCheckLine::Move() {
  scroll(*this);
  TForm1& form = *Form1;
  TPlayer* player = form.PlayerCar;
  // Only the next line to cross is ever shown; the radar arrow points to it.
  if (player != nullptr && player->NextCheckpoint == CheckNumber) {
    // The car gets the centre back, undoing the constructor's corner offset.
    player->NextCheckpointX = X + Width / 2.0;
    player->NextCheckpointY = Y + Height / 2.0;
    Visible = true;
  } else {
    Visible = false;
  }
  // A checkpoint line is never turned.
  Corners = rectangleCorners(X, Y, Width, Height, 0.0);
  // These are the corners the car left last frame, because check lines move before the cars. Every
  // lap field is written back, whether it changed or not.
  if (player != nullptr && QuadsOverlap(Corners, player->Corners)) {
    TPlayerLapState state = lapStateOf(*player);
    touchCheckLine(state, CheckNumber, form.CheckLineCount);
    applyLapState(*player, state);
  }
  pulseCheckLine(Alpha, PulseDirection);
}

TFinishLine::TFinishLine(TOmegaSprite* engine, double x, double y, double angle) : TSprite(engine) {
  SetImage(Form1->GameImageList.Find("fline"));
  Name = "fline";
  PatternIndex = 0;
  SetZ(60);
  PivotX = 0.5f;
  PivotY = 0.5f;
  // Only Y is centred here; x is kept as given.
  X = static_cast<float>(x);
  Y = static_cast<float>(y - Height / 2.0);
  Angle = static_cast<float>(angle);
  // The painted start line shows where it is; this one only counts.
  Visible = false;
  setCornerAngles(CornerAngles, Width, Height);
}

void TFinishLine::Move() {
  scroll(*this);
  Corners = rectangleCorners(X, Y, Width, Height, Angle);
  TForm1& form = *Form1;
  // At most eight entries are looked at, whatever OpponentCount says.
  for (int i = 0; i < std::min(form.OpponentCount, 8); ++i) {
    TEnemyCar* opponent = form.OpponentCars[static_cast<std::size_t>(i)];
    if (opponent == nullptr || !opponent->Armed || !QuadsOverlap(Corners, opponent->Corners))
      continue;
    TOpponentLapState state;
    state.Armed = opponent->Armed;
    state.LapsDone = opponent->LapsDone;
    state.Racing = opponent->Racing;
    state.KindSeen = opponent->KindSeen;
    state.OpponentNumber = opponent->OpponentNumber;
    // This is a copy of the order. It and the opponent's lap fields are written back only when an
    // event comes, so a touch that counts for nothing leaves the form as it was.
    TFinishOrder order = finishOrderOf(form);
    if (touchFinishLine(state, opponent->RaceTime, form.RaceLaps, form.MarkedWaypointCount,
                        order) == TLapEvent::None) {
      continue;
    }
    applyFinishOrder(form, order);
    opponent->LapsDone = state.LapsDone;
    opponent->Racing = state.Racing;
    opponent->KindSeen = state.KindSeen;
  }
  // The player comes after every opponent, so an opponent finishing in the same frame takes the
  // earlier place.
  TPlayer* player = form.PlayerCar;
  if (player == nullptr || !player->Armed || !QuadsOverlap(Corners, player->Corners))
    return;
  TPlayerLapState state = lapStateOf(*player);
  TFinishOrder order = finishOrderOf(form);
  const TLapEvent event = touchFinishLine(state, player->RaceTime, form.RaceLaps, order);
  // Unlike an opponent's, these are written back whatever the event.
  applyLapState(*player, state);
  applyFinishOrder(form, order);
  if (event == TLapEvent::Finished) {
    player->ControlsEnabled = false;
    player->PlaceTracking = false;
    // The delay to the race-over screen starts here.
    form.AuxFrameCount = 0;
  }
}
