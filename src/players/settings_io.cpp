// The form's side of the save files: what it stores, when it writes, and what
// it does with a damaged file (keep what was read, default the rest, say so).
#include "app/form.h"
#include "platform/files.h"

namespace {

void stripPercent(std::string& text) {
  while (!text.empty() && text.back() == '%')
    text.pop_back();
}

}  // namespace

void TForm1::SaveSettingsFile() {
  TSettingsFile settings;
  settings.FullScreenChoice = FullScreenChoice;
  settings.MusicOn = MusicOn;
  settings.SoundOn = SoundOn;
  settings.ExtraInfo = ExtraInfo;
  settings.PlayerName = PlayerName;
  settings.HighScores = HighScores;
  settings.ProfileCount = ProfileCount;
  settings.CurrentProfile = CurrentProfile;
  settings.Profiles = Profiles;
  // The padding "%" of a stored text is taken off again, so a text that ends
  // in "%" loses those characters once the file is written.
  stripPercent(ExtraInfo);
  stripPercent(PlayerName);
  try {
    platform::writeFileAtomically(GamePath(SettingsFileName), settingsFileText(settings));
  } catch (const std::exception& error) {
    // The last good file stays whole; the game goes on.
    Application.ShowError(error.what());
  }
}

void TForm1::SaveBestTimesFile() {
  try {
    platform::writeFileAtomically(GamePath(BestTimesFileName),
                                  bestTimesFileText(bestTimesOf(Tracks)));
  } catch (const std::exception& error) {
    Application.ShowError(error.what());
  }
}

void TForm1::LoadSettingsFile() {
  const auto text = platform::readTextFile(GamePath(SettingsFileName));
  if (!text)
    return;
  const TSettingsRead read = parseSettingsFile(*text);
  const TSettingsFile& settings = read.Settings;
  if (settings.FullScreenChoice) {
    FullScreenChoice = true;
    FullScreenOn = true;
    if (!OmegaScreen1.FullScreen())
      OmegaScreen1.ToggleFullScreen();
  }
  MusicOn = settings.MusicOn;
  SoundOn = settings.SoundOn;
  ExtraInfo = settings.ExtraInfo;
  PlayerName = settings.PlayerName;
  HighScores = settings.HighScores;
  ProfileCount = settings.ProfileCount;
  CurrentProfile = settings.CurrentProfile;
  Profiles = settings.Profiles;
  if (!read.Problems.empty())
    Application.ShowError(damageMessage(SettingsFileName, read.Problems));
}

void TForm1::LoadBestTimesFile() {
  const auto text = platform::readTextFile(GamePath(BestTimesFileName));
  if (!text)
    return;
  const TBestTimesRead read = parseBestTimesFile(*text, bestTimesOf(Tracks));
  storeBestTimes(read.BestTimes, Tracks);
  if (!read.Problems.empty())
    Application.ShowError(damageMessage(BestTimesFileName, read.Problems));
}
