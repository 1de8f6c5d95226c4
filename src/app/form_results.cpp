// The form's side of the results: the player's progress and files, the race's
// replays, the music and the score, as the race-over screen asks for them.
#include "app/form.h"
#include "race/replay_store.h"

void TForm1::KeepProgress(bool newBest) {
  StoreProgress();
  SaveSettingsFile();
  if (newBest)
    SaveBestTimesFile();
}

void TForm1::KeepRaceReplays() {
  try {
    keepRaceReplays(Race.Recording(), CurrentTrack,
                    [this](std::string_view name) { return PlayerPath(name); });
  } catch (const std::exception& error) {
    Application.ShowError(error.what());
  }
}

std::filesystem::path TForm1::BestRaceFile() const {
  return PlayerPath(bestReplayName(CurrentTrack));
}

void TForm1::PlayResultsMusic() {
  if (MusicOn) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("losemusic");
  }
}

void TForm1::SendScore() {
  const TPlayerProfile& profile = Profiles[static_cast<std::size_t>(CurrentProfile)];
  Score = profile.Score;
  PlayerName = profile.Name;
  SubmitScore();
}

void TForm1::GoOnToTrackChoice() {
  if (MusicOn) {
    Sound3D.StopModule("losemusic");
    Sound3D.PlayModule("menumusic");
  }
  LeaveScreen(gsRaceOver);
  LeaveScreen(gsRace);
  EnterScreen(gsChooseTrack);
  CreateMenuDecorations();
}

void TForm1::ShowNote(const std::string& text) {
  Application.Messages().ShowInfo(Application.Title, text);
}
