// The race screen: the start lights hold the cars for 250 frames, the race
// clock counts hundredths from the start signal, and 150 frames after the
// player's finish the results open over the frozen race. The race itself
// lives in the race world (race_world.h); this file is the screen around it.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "cars/race_texts.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "race/race_frame.h"
#include "race/replay_store.h"
#include "race/start_arrows.h"
#include "race/track_file.h"
#include "world/race_session.h"

namespace {

constexpr int kStartSignal = StartSignalFrame;
constexpr int kLightsOut = LightsOutFrame;
constexpr int kFinishDelay = FinishDelayFrames;
// The ghost is half see-through; its note shows for three seconds.
constexpr int kGhostAlpha = 128;
constexpr int kGhostNote = 270;

}  // namespace

void TForm1::EnterRaceScreen() {
  ClearKeysReleased();
  OmegaFont1.SetFont("Arial Black", 8);
  OmegaFont2.SetFont("Arial Black", 10);
  OmegaFont1.SetColor(0, 0, 0, 255);
  CurrentScreen = gsRace;
  try {
    SetUpRace();
  } catch (const TTrackFileError& error) {
    // No race without a track it can run on: the track was refused before
    // any of the race was built. Back to the choice of track with the menus
    // as they were; the message box shows why, once.
    LeaveScreen(gsRace);
    BackToTrackChoice(error.what());
  }
  // The delay after the finish counts from the finish.
  AuxFrameCount = 0;
  ScreenFrameCount = 0;
  Race.StartArrows = new TBegArrows(Race, PlayerCarX, PlayerCarY);
  if (GameCursor != nullptr)
    GameCursor->Visible = false;
}

void TForm1::SetUpRace() {
  TRaceStart start;
  start.Track = CurrentTrack;
  start.Car = CurrentCar;
  start.UnlockedCars = UnlockedCars;
  Race.SetUpRace(raceSetupOf(GameFolder(), Tracks, start));
  RaceAutopilot.reset();
  if (options_.Autopilot)
    RaceAutopilot.emplace(Race);
  // The ghost comes from the best replay run again now, whether it is shown
  // or not, so G shows it at once. A best replay that cannot be read or run
  // gives no ghost and no message: the race goes on without one.
  Ghost.reset();
  GhostNoteFrames = 0;
  const platform::FileRead read =
      platform::readFileAtMost(PlayerPath(bestReplayName(CurrentTrack)), MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read)
    return;
  try {
    std::optional<TGhostLap> lap = ghostLapOf(
        ReplayRunner(),
        std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()));
    if (lap) {
      Ghost.emplace(std::move(*lap));
      GhostNoteFrames = kGhostNote;
    }
  } catch (const std::exception&) {
    Ghost.reset();
  }
}

void TForm1::SwitchGhost() {
  ReplaySettings.Ghost = !ReplaySettings.Ghost;
  GhostNoteFrames = kGhostNote;
  try {
    saveReplaySettings(PlayerPath(ReplaySettingsName), ReplaySettings);
  } catch (const std::exception& error) {
    Application.ShowError(error.what());
  }
}

void TForm1::DrawGhost() {
  if (Ghost && ReplaySettings.Ghost) {
    const TGhostPose* pose = Ghost->pose();
    const TPicture* picture = Race.Picture(Ghost->Picture());
    if (pose != nullptr && picture != nullptr) {
      TDrawParams params;
      params.Alpha = kGhostAlpha;
      params.Angle = pose->Angle;
      params.PivotX = 0.5f;
      params.PivotY = 0.5f;
      picture->Draw(pose->Pattern, static_cast<float>(pose->X + Race.WorldOffsetX),
                    static_cast<float>(pose->Y + Race.WorldOffsetY), params);
    }
  }
  if (GhostNoteFrames > 0) {
    const std::string note = ReplaySettings.Ghost ? "Ghost on (G)" : "Ghost off (G)";
    OmegaFont2.SetColor(0, 0, 0, 255);
    OmegaFont2.TextOut(note, 401 - OmegaFont2.TextWidth(note) / 2, 131);
    OmegaFont2.SetColor(255, 255, 255, 255);
    OmegaFont2.TextOut(note, 400 - OmegaFont2.TextWidth(note) / 2, 130);
  }
}

void TForm1::DrawStartLights(int F) {
  if (F > 0 && F < kStartSignal)
    DrawPicture(GameImageList, "svetophor", 300, 50);
  if (F > 50 && F < kStartSignal)
    DrawPicture(GameImageList, "redlight", 280, 28);
  if (F > 150 && F < kStartSignal)
    DrawPicture(GameImageList, "yellowlight", 345, 28);
  // All four fade out together with the start arrows.
  if (F >= kStartSignal && F < kLightsOut) {
    const int alpha = (kLightsOut - F) * 5 + 5;
    DrawPicture(GameImageList, "svetophor", 300, 50, alpha);
    DrawPicture(GameImageList, "redlight", 280, 28, alpha);
    DrawPicture(GameImageList, "yellowlight", 345, 28, alpha);
    DrawPicture(GameImageList, "greenlight", 410, 28, alpha);
  }
}

void TForm1::DrawRaceTexts() {
  if (Race.PlayerCar == nullptr)
    return;
  for (const TRaceTextLine& line :
       raceTextLines(*Race.PlayerCar, Race.RaceLaps, Race.OpponentCount)) {
    OmegaFont1.TextOut(line.Text, line.X, line.Y);
  }
}

void TForm1::RaceTimerTimer() {
  // A message over the race holds its clock: the ticks pass uncounted.
  if (MessagePanel.Up())
    return;
  Race.TickClock();
}

void TForm1::FrameRaceScreen() {
  const int F = ScreenFrameCount;
  const bool draw = !FastForward;
  if (draw)
    OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaSprite1.Dead();
  if (draw) {
    OmegaScreen1.BeginScene();
    OmegaSprite1.Draw();
    DrawGhost();
  }
  const bool finishedBefore = Race.PlayerFinished;
  // The race's own frame: every rule of the race is in it, and the frame
  // is the same in a replay. The car's input is the autopilot's when it
  // drives, else the player's keys; the releases the car acted on are gone
  // from the keys as from the input.
  if (RaceAutopilot) {
    Race.StepFrame(RaceAutopilot->Step());
  } else {
    const TCarInput input = Controls.CarInput(KeysDown, KeysReleased);
    Race.StepFrame(input);
    Controls.TakeActedOn(input, Race.InputLeft(), KeysDown, KeysReleased);
  }
  // The player crossed the line for the last time: the delay to the results
  // starts.
  if (Race.PlayerFinished && !finishedBefore)
    AuxFrameCount = 0;
  if (Ghost)
    Ghost->afterFrame(Race);
  if (GhostNoteFrames > 0)
    --GhostNoteFrames;

  if (F == 50 || F == 150)
    PlaySound("svet1");
  if (F == kStartSignal)
    PlaySound("svet2");
  if (draw)
    DrawStartLights(F);
  if (F == kStartSignal)
    RaceTimer.SetEnabled(true);
  if (F >= 0 && F <= kLightsOut)
    ScreenFrameCount = F + 1;
  if (draw)
    DrawRaceTexts();
  if (Race.PlayerFinished) {
    if (AuxFrameCount == kFinishDelay) {
      RaceTimer.SetEnabled(false);
      EnterScreen(gsRaceOver);
    } else {
      ++AuxFrameCount;
    }
  }
  // Every car is in: the clock has nothing left to time.
  if (Race.NextPlace == Race.OpponentCount + 2)
    RaceTimer.SetEnabled(false);
  if (draw) {
    OmegaScreen1.EndScene();
    OmegaScreen1.Present();
  }

  if (CurrentScreen != gsRace)
    return;
  if (Controls.TakeRaceAction(TRaceAction::Leave, KeysReleased)) {
    PlaySoundAlways("check1");
    EnterScreen(gsExitRace);
  } else if (Controls.TakeRaceAction(TRaceAction::Pause, KeysReleased)) {
    PlaySoundAlways("check1");
    EnterScreen(gsPause);
  } else if (Controls.TakeRaceAction(TRaceAction::Ghost, KeysReleased)) {
    SwitchGhost();
  } else if (KeysReleased[vk::Return]) {
    KeysReleased[vk::Return] = false;
  }
}

void TForm1::LeaveRaceScreen() {
  for (int i = OmegaSprite1.Count() - 1; i >= 0; --i) {
    TSprite* sprite = OmegaSprite1.Items(i);
    if (sprite->Name != "cursor")
      sprite->Dead();
  }
  OmegaSprite1.Dead();
  // Everything but the cursor is gone, menu decorations included.
  MenuLights.fill(nullptr);
  MenuPlanets.fill(nullptr);
  RunningString = nullptr;
  RaceAutopilot.reset();
  Race.ForgetRace();
}

void TForm1::HoldRaceClock() {
  RaceTimer.SetEnabled(false);
}

void TForm1::ResumeRaceClock() {
  // Before the start signal and after the finish the clock stays stopped.
  if (Race.PlayerCar != nullptr && Race.PlayerCar->ControlsEnabled)
    RaceTimer.SetEnabled(true);
}

void TForm1::ShowRacePointer(bool shown) {
  if (GameCursor != nullptr)
    GameCursor->Visible = shown;
}

void TForm1::DrawRaceBelow(bool ghost, const std::function<void()>& over) {
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Draw();
  if (ghost)
    DrawGhost();
  if (over)
    over();
  if (GameCursor != nullptr) {
    GameCursor->Move();
    GameCursor->Draw();
  }
  DrawRaceTexts();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}

void TForm1::AbandonRace(TGameScreen from) {
  if (MusicOn) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("menumusic");
  }
  LeaveScreen(from);
  LeaveScreen(gsRace);
  EnterScreen(gsMainMenu);
  CreateMenuDecorations();
}

void TForm1::BackToTrackChoice(const std::string& fault) {
  if (MusicOn) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("menumusic");
  }
  CreateMenuDecorations();
  EnterScreen(gsChooseTrack);
  throw std::runtime_error(fault);
}

void TForm1::StartRace() {
  if (MusicOn) {
    Sound3D.StopModule("menumusic");
    Sound3D.PlayModule("gamemusic");
  }
  FreeMenuDecorations();
  LeaveScreen(gsChooseCar);
  try {
    LoadRacePictures();
  } catch (const std::exception& error) {
    // Without its pictures there is no race: back to the choice of track
    // with the menus as they were.
    BackToTrackChoice(error.what());
  }
  EnterScreen(gsRace);
}

void TForm1::LoadRacePictures() {
  if (!RaceImagesPending)
    return;
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  DrawPicture(OmegaImageList1, "loading", 0, 0);
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
  GameImageList.LoadFromFile(GamePath(RacePicturesFile));
  GameImageList.CreateTextures(OmegaScreen1);
  RaceImagesPending = false;
}
