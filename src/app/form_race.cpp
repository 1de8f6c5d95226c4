// The form's side of a race: what the race screen and the watching of a
// replay ask of the game around them (TRaceHost), and the race clock's timer.
#include <algorithm>
#include <span>

#include "app/form.h"
#include "app/menu_sprites.h"
#include "app/screen_watch_replay.h"
#include "platform/files.h"
#include "race/replay_store.h"
#include "world/race_session.h"

void TForm1::RaceTimerTimer() {
  // A message over the race holds its clock: the ticks pass uncounted.
  if (MessagePanel.Up())
    return;
  Race.TickClock();
}

TRaceSetup TForm1::ChosenRace() {
  TRaceStart start;
  start.Track = CurrentTrack;
  start.Car = CurrentCar;
  start.UnlockedCars = UnlockedCars;
  start.Difficulty = Difficulty;
  // Friends racing drive the first player's car too: the choice of car is
  // the first player's.
  for (std::int32_t seat = 1; seat < std::clamp(RacePlayers, 1, MaxPlayers); ++seat)
    start.OtherPlayerCars.push_back(CurrentCar);
  start.Rules = RaceRules;
  return raceSetupOf(GameFolder(), Tracks, start);
}

TRaceSetup TForm1::ReplaySetup(const TReplay& replay) {
  return raceSetupOf(GameFolder(), replay);
}

std::optional<TGhostLap> TForm1::BestLapGhost() {
  // A best replay that cannot be read or run gives no ghost and no message.
  const platform::FileRead read =
      platform::readFileAtMost(PlayerPath(bestReplayName(CurrentTrack)), MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read)
    return std::nullopt;
  try {
    return ghostLapOf(
        ReplayRunner(),
        std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TForm1::SwitchGhost() {
  ReplaySettings.Ghost = !ReplaySettings.Ghost;
  try {
    saveReplaySettings(PlayerPath(ReplaySettingsName), ReplaySettings);
  } catch (const std::exception& error) {
    Application.ShowError(error.what());
  }
}

const TReplayRunner& TForm1::ReplayRunner() {
  if (replayRunner_ == nullptr)
    replayRunner_ = std::make_unique<TReplayRunner>(GameFolder());
  return *replayRunner_;
}

void TForm1::WatchLastRace() {
  WatchScreen().Watch(writeReplay(Race.Recording()), gsRaceOver);
}

void TForm1::PlayRaceMusic() {
  if (MusicOn) {
    Sound3D.StopModule("menumusic");
    Sound3D.PlayModule("gamemusic");
  }
}

void TForm1::PlayMenuMusic() {
  if (MusicOn) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("menumusic");
  }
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

void TForm1::ShowPointer(bool shown) {
  if (GameCursor != nullptr)
    GameCursor->Visible = shown;
}

void TForm1::DrawPointer() {
  if (GameCursor != nullptr) {
    GameCursor->Move();
    GameCursor->Draw();
  }
}

void TForm1::ShowError(const std::string& text) {
  Application.ShowError(text);
}
