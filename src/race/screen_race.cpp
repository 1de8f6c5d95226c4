// The race screen: the start lights hold the cars for 250 frames, the race
// clock counts hundredths from the start signal, and 150 frames after the
// player's finish the results open over the frozen race.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/keys.h"
#include "race/start_arrows.h"

namespace {

// Frame at which the last light sound plays, the player's controls turn on, the race clock starts
// and the opponents are released.
constexpr int kStartSignal = 250;
// From kStartSignal up to this frame the lights and the start arrows fade out; at this frame the
// arrows are removed and the frame counter stops.
constexpr int kLightsOut = 300;
// Frames counted by AuxFrameCount after the player finishes before the results screen opens.
constexpr int kFinishDelay = 150;

}  // namespace

// Subtracting half the width and height puts the picture's centre on (x, y), and the 0.5 pivots
// make it turn about that same centre.
TBegArrows::TBegArrows(TOmegaSprite* engine, double x, double y) : TSprite(engine) {
  SetImage(Form1->GameImageList.Find("begarrows"));
  Name = "begarrows";
  PatternIndex = 0;
  Angle = 0;
  PivotX = 0.5f;
  PivotY = 0.5f;
  SetZ(550);
  X = static_cast<float>(x - Width / 2.0);
  Y = static_cast<float>(y - Height / 2.0);
  Alpha = 255;
}

void TBegArrows::Move() {
  Angle += 1;
}

// Each tick adds one hundredth to the player's race time, and to the lap time only while LapTiming
// is set. It also adds one to the race time of each non-null opponent among the first eight slots;
// std::min keeps the loop to eight slots even if OpponentCount is larger.
void TForm1::RaceTimerTimer() {
  if (PlayerCar == nullptr)
    return;
  if (PlayerCar->LapTiming)
    AdvanceHundredth(PlayerCar->LapTime);
  AdvanceHundredth(PlayerCar->RaceTime);
  for (int i = 0; i < std::min(OpponentCount, 8); ++i) {
    if (TEnemyCar* opponent = OpponentCars[static_cast<std::size_t>(i)]) {
      AdvanceHundredth(opponent->RaceTime);
    }
  }
}

// With FastForward set, nothing is cleared, drawn or presented, but sprites still die and move,
// and the frame counter, sounds, start and finish logic all run. This lets a frame pass without
// being shown.
void TForm1::FrameRaceScreen() {
  const int F = ScreenFrameCount;
  const bool draw = !FastForward;
  if (draw)
    OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaSprite1.Dead();
  if (draw) {
    OmegaScreen1.BeginScene();
    OmegaSprite1.Draw();
  }
  OmegaSprite1.Move();

  // One sound for each of the two lights that come on before the start: red at frame 50 and yellow
  // at frame 150.
  if (F == 50 || F == 150)
    PlaySound("svet1");
  if (F == kStartSignal)
    PlaySound("svet2");
  if (draw) {
    if (F > 0 && F < kStartSignal)
      DrawPicture(GameImageList, "svetophor", 300, 50);
    if (F > 50 && F < kStartSignal)
      DrawPicture(GameImageList, "redlight", 280, 28);
    if (F > 150 && F < kStartSignal)
      DrawPicture(GameImageList, "yellowlight", 345, 28);
  }
  if (F >= kStartSignal && F < kLightsOut) {
    // All four fade out together with the start arrows.
    const int alpha = (kLightsOut - F) * 5 + 5;
    if (draw) {
      DrawPicture(GameImageList, "svetophor", 300, 50, alpha);
      DrawPicture(GameImageList, "redlight", 280, 28, alpha);
      DrawPicture(GameImageList, "yellowlight", 345, 28, alpha);
      DrawPicture(GameImageList, "greenlight", 410, 28, alpha);
    }
    // The arrows are built with Alpha 255, and 50 steps of 5 bring them to 5 by frame 299, so they
    // match the lights' fade.
    if (StartArrows != nullptr)
      StartArrows->Alpha -= 5;
  }
  // Written every frame before the signal, so an opponent's speed stays 0 whatever its own Move
  // does.
  if (F < kStartSignal) {
    for (int i = 0; i < std::min(OpponentCount, 8); ++i) {
      if (TEnemyCar* opponent = OpponentCars[static_cast<std::size_t>(i)])
        opponent->Speed = 0;
    }
  }
  if (F == kStartSignal) {
    if (PlayerCar != nullptr)
      PlayerCar->ControlsEnabled = true;
    RaceTimer.SetEnabled(true);
    for (int i = 0; i < std::min(OpponentCount, 8); ++i) {
      if (TEnemyCar* opponent = OpponentCars[static_cast<std::size_t>(i)])
        opponent->Racing = true;
    }
  }
  // The second Dead() call removes the arrows in this same frame, not in the next one.
  if (F == kLightsOut) {
    MarkDead(StartArrows);
    OmegaSprite1.Dead();
  }
  // When F is 300 the counter becomes 301 and then never changes, so each event keyed to an exact
  // frame fires only once. A negative count is never advanced.
  if (F >= 0 && F <= kLightsOut)
    ScreenFrameCount = F + 1;
  if (draw)
    DrawRaceTexts();
  ShiftWaypointsWithWorld();
  // When the player finishes, this block counts frames up to kFinishDelay, then stops the clock
  // and opens the race-over screen.
  if (PlayerFinished) {
    if (AuxFrameCount == kFinishDelay) {
      RaceTimer.SetEnabled(false);
      EnterScreen(gsRaceOver);
    } else {
      ++AuxFrameCount;
    }
  }
  // Every car is in: the clock has nothing left to time.
  if (NextPlace == OpponentCount + 2)
    RaceTimer.SetEnabled(false);
  if (draw) {
    OmegaScreen1.EndScene();
    OmegaScreen1.Present();
  }

  // EnterScreen above may already have left the race, and then keys are not read for a screen this
  // frame no longer belongs to.
  if (CurrentScreen != gsRace)
    return;
  // Each handled key is cleared so one release acts once. Escape wins over pause. A Return release
  // is cleared with no action, so it is not still pending when a later screen reads it.
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    PlaySoundAlways("check1");
    EnterScreen(gsExitRace);
  } else if (KeysReleased[vk::F1] || KeysReleased[vk::KeyP]) {
    KeysReleased[vk::F1] = false;
    KeysReleased[vk::KeyP] = false;
    PlaySoundAlways("check1");
    EnterScreen(gsPause);
  } else if (KeysReleased[vk::Return]) {
    KeysReleased[vk::Return] = false;
  }
}
