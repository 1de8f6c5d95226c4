// Building a race: the dashboard, the track, the player's car on the grid
// slot behind the opponents, the opponents, and one shift of the whole world
// that brings the player's slot under the fixed car.
#include <algorithm>

#include "app/form.h"
#include "app/menu_sprites.h"
#include "cars/dashboard.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/random.h"
#include "race/lines.h"
#include "race/scenery.h"
#include "race/start_arrows.h"
#include "race/track_file.h"

namespace {

// Where the player's car sits for the whole race.
constexpr double kPlayerX = 396;
constexpr double kPlayerY = 321;
// The results table has a row for the player and seven opponents.
constexpr std::int32_t kMostOpponents = 7;

}  // namespace

double TForm1::ShiftX() const {
  return PlayerCar != nullptr ? PlayerCar->WorldShiftX + PlayerCar->PushX : 0.0;
}

double TForm1::ShiftY() const {
  return PlayerCar != nullptr ? PlayerCar->WorldShiftY + PlayerCar->PushY : 0.0;
}

void TForm1::EnterRaceScreen() {
  ClearKeysReleased();
  OmegaFont1.SetFont("Arial Black", 8);
  OmegaFont1.SetColor(0, 0, 0, 255);
  CurrentScreen = gsRace;
  NextPlace = 1;
  Results = {};
  try {
    SetUpRace();
  } catch (const TTrackFileError& error) {
    // No race without its track: clear what was built and go back to the
    // choice of track with the menus as they were.
    LeaveScreen(gsRace);
    if (MusicOn) {
      Sound3D.StopModule("gamemusic");
      Sound3D.PlayModule("menumusic");
    }
    CreateMenuDecorations();
    EnterScreen(gsChooseTrack);
    throw std::runtime_error(error.what());
  }
  RaceReward = {};
  ScreenFrameCount = 0;
  StartArrows = new TBegArrows(&OmegaSprite1, kPlayerX, kPlayerY);
  if (GameCursor != nullptr)
    GameCursor->Visible = false;
}

void TForm1::SetUpRace() {
  const TTrackInfo& track = Tracks[static_cast<std::size_t>(CurrentTrack)];
  PlayerCar = nullptr;
  OpponentCars.fill(nullptr);
  OpponentCount = 0;
  PlayerProgress = 0;
  OpponentProgress.fill(0);
  new TPanel(&OmegaSprite1, 0, 466, 0);
  new TPanel(&OmegaSprite1, 0, 472, 1);
  RaceOpponents = std::clamp(track.Opponents, 0, kMostOpponents);
  WallPattern = Random(5);
  LoadTrackFile(track.FileName);
  RaceLaps = track.Laps;
  const TGridSlot slot = GridSlots[static_cast<std::size_t>(RaceOpponents + 1)];
  PlayerCar = new TPlayer(&OmegaSprite1, kPlayerX, kPlayerY, CurrentCar, "player", slot.Heading);
  new TSpeedArrow(&OmegaSprite1, 0, 480, PlayerCar->MaxSpeed, PlayerCar->MaxReverse);
  new TRadarArrow(&OmegaSprite1, 171, 569);
  OpponentCount = 0;
  for (int i = 0; i < RaceOpponents; ++i) {
    const TGridSlot& grid = GridSlots[static_cast<std::size_t>(i + 1)];
    // Opponents only ever drive cars the player has unlocked.
    const int model = Random(std::max(1, UnlockedCars));
    OpponentCars[static_cast<std::size_t>(i)] =
        new TEnemyCar(&OmegaSprite1, grid.X, grid.Y, model, "enemy", grid.Heading, i);
  }
  ShiftWorld(kPlayerX - slot.X, kPlayerY - slot.Y);
  PrepareWaypoints();
  PlayerFinished = false;
}

void TForm1::ShiftWorld(double DX, double DY) {
  for (int i = 0; i < std::min(OpponentCount, 8); ++i) {
    if (TEnemyCar* opponent = OpponentCars[static_cast<std::size_t>(i)]) {
      opponent->X = static_cast<float>(opponent->X + DX);
      opponent->Y = static_cast<float>(opponent->Y + DY);
    }
  }
  shiftWaypoints(Waypoints, WaypointCount, DX, DY);
  for (int i = 0; i < OmegaSprite1.Count(); ++i) {
    TSprite* sprite = OmegaSprite1.Items(i);
    if (dynamic_cast<TRoadRock*>(sprite) || dynamic_cast<TRoadPart*>(sprite) ||
        dynamic_cast<TBackground*>(sprite) || dynamic_cast<TRoadPaint*>(sprite) ||
        dynamic_cast<TCheckLine*>(sprite) || dynamic_cast<TFinishLine*>(sprite)) {
      sprite->X = static_cast<float>(sprite->X + DX);
      sprite->Y = static_cast<float>(sprite->Y + DY);
    }
  }
}

void TForm1::PrepareWaypoints() {
  ::PrepareWaypoints(Waypoints, WaypointCount, PathDistance);
}
