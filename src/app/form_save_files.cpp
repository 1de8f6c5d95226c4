// The form's side of the save files: what it stores, when it writes, and what
// it does with a file it cannot trust. A damaged file: keep what was read,
// default the rest, keep a copy of the file as it was, say so. A file that is
// there but cannot be read: say so, and never write over it in this run.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls_file.h"
#include "app/form.h"
#include "platform/files.h"
#include "platform/game_folders.h"

namespace {

void stripPercent(std::string& text) {
  while (!text.empty() && text.back() == '%')
    text.pop_back();
}

struct TLoadedText {
  std::string Text;
  bool Oversized = false;
};

// The text of a save file to parse; nothing when there is none: the file is
// missing, or it cannot be read, which the player is told, and then the file
// is held for the run.
std::optional<TLoadedText> readSaveFile(const std::filesystem::path& file, TSaveFileState& state,
                                        TApplication& application) {
  platform::removeLeftoverTemporaries(file);
  platform::FileRead read = platform::readFileAtMost(file, SaveFileSizeLimit);
  state.Writable = read.outcome != platform::ReadOutcome::Failed;
  switch (read.outcome) {
    case platform::ReadOutcome::Missing:
      return std::nullopt;
    case platform::ReadOutcome::Failed:
      application.ShowError(unreadableMessage(file.string(), read.reason));
      return std::nullopt;
    case platform::ReadOutcome::Read:
    case platform::ReadOutcome::TooLarge:
      break;
  }
  return TLoadedText{std::move(read.text), read.outcome == platform::ReadOutcome::TooLarge};
}

// Tells the player what is wrong with a file just read, once a copy of it as
// it was is kept beside it: the next save writes over it. Without a copy it
// is held for the run.
void reportDamage(const std::filesystem::path& file, std::string_view name,
                  const std::vector<TFileProblem>& problems, TSaveFileState& state,
                  TApplication& application) {
  if (problems.empty())
    return;
  const std::string copyName = std::string(name) + std::string(DamagedCopySuffix);
  std::filesystem::path copyPath = file;
  copyPath += DamagedCopySuffix;
  const platform::CopyResult copy = platform::keepCopy(file, copyPath);
  TDamagedCopy kept = TDamagedCopy::Kept;
  if (copy.outcome == platform::CopyOutcome::AlreadyThere)
    kept = TDamagedCopy::EarlierKept;
  if (copy.outcome == platform::CopyOutcome::Failed) {
    kept = TDamagedCopy::NotKept;
    state.Writable = false;
  }
  application.ShowError(damageMessage(name, problems) + " " +
                        damagedCopyNote(copyName, kept, copy.reason));
}

// Writes a save file unless it is held; a failure is shown and the game goes
// on with the last good file on disk.
void writeSaveFile(const std::filesystem::path& file, const std::string& text,
                   TSaveFileState& state, TApplication& application) {
  if (!state.Writable)
    return;
  try {
    platform::makePlayerFolder(file.parent_path());
    platform::writeFileAtomically(file, text);
    state.LastText = text;
  } catch (const std::exception& error) {
    application.ShowError(error.what());
  }
}

}  // namespace

TSettingsFile TForm1::SettingsNow() const {
  TSettingsFile settings;
  settings.FullScreenChoice = FullScreenChoice;
  settings.MusicOn = MusicOn;
  settings.SoundOn = SoundOn;
  settings.MusicVolume = MusicVolume;
  settings.EffectsVolume = EffectsVolume;
  settings.ExtraInfo = ExtraInfo;
  settings.PlayerName = PlayerName;
  settings.HighScores = HighScores;
  settings.ProfileCount = ProfileCount;
  settings.CurrentProfile = CurrentProfile;
  settings.Profiles = Profiles;
  return settings;
}

void TForm1::SaveSettingsFile() {
  const TSettingsFile settings = SettingsNow();
  // The padding "%" of a stored text is taken off again, so a text that ends
  // in "%" loses those characters once the file is written.
  stripPercent(ExtraInfo);
  stripPercent(PlayerName);
  writeSaveFile(PlayerPath(SettingsFileName), settingsFileText(settings), settingsFile_,
                Application);
}

void TForm1::SaveBestTimesFile() {
  writeSaveFile(PlayerPath(BestTimesFileName), bestTimesFileText(bestTimesOf(Tracks)),
                bestTimesFile_, Application);
}

void TForm1::SaveControlsFile() {
  writeSaveFile(PlayerPath(ControlsFileName), controlsFileText(PlayerControls), controlsFile_,
                Application);
}

void TForm1::SaveChangedFiles() {
  if (settingsFileText(SettingsNow()) != settingsFile_.LastText)
    SaveSettingsFile();
  if (bestTimesFileText(bestTimesOf(Tracks)) != bestTimesFile_.LastText)
    SaveBestTimesFile();
  if (controlsFileText(PlayerControls) != controlsFile_.LastText)
    SaveControlsFile();
}

void TForm1::NoteLoadedSaveFiles() {
  settingsFile_.LastText = settingsFileText(SettingsNow());
  bestTimesFile_.LastText = bestTimesFileText(bestTimesOf(Tracks));
}

bool TForm1::SettingsAskFullScreen() const {
  const platform::FileRead read =
      platform::readFileAtMost(PlayerPath(SettingsFileName), SaveFileSizeLimit);
  if (read.outcome != platform::ReadOutcome::Read)
    return false;
  const TSettingsRead settings = parseSettingsFile(read.text);
  return settings.Problems.empty() && settings.Settings.FullScreenChoice;
}

void TForm1::LoadSettingsFile() {
  const auto file = PlayerPath(SettingsFileName);
  const auto loaded = readSaveFile(file, settingsFile_, Application);
  if (!loaded)
    return;
  TSettingsRead read = parseSettingsFile(loaded->Text);
  if (loaded->Oversized)
    read.Problems.insert(read.Problems.begin(), oversizeProblem());
  const TSettingsFile& settings = read.Settings;
  if (settings.FullScreenChoice) {
    FullScreenChoice = true;
    FullScreenOn = true;
    if (!OmegaScreen1.FullScreen())
      OmegaScreen1.ToggleFullScreen();
  }
  MusicOn = settings.MusicOn;
  SoundOn = settings.SoundOn;
  MusicVolume = settings.MusicVolume;
  EffectsVolume = settings.EffectsVolume;
  ExtraInfo = settings.ExtraInfo;
  PlayerName = settings.PlayerName;
  HighScores = settings.HighScores;
  ProfileCount = settings.ProfileCount;
  CurrentProfile = settings.CurrentProfile;
  Profiles = settings.Profiles;
  reportDamage(file, SettingsFileName, read.Problems, settingsFile_, Application);
}

void TForm1::LoadBestTimesFile() {
  const auto file = PlayerPath(BestTimesFileName);
  const auto loaded = readSaveFile(file, bestTimesFile_, Application);
  if (!loaded)
    return;
  TBestTimesRead read = parseBestTimesFile(loaded->Text, bestTimesOf(Tracks));
  if (loaded->Oversized)
    read.Problems.insert(read.Problems.begin(), oversizeProblem());
  storeBestTimes(read.BestTimes, Tracks);
  reportDamage(file, BestTimesFileName, read.Problems, bestTimesFile_, Application);
}

// The controls file keeps the text it was read as: a damaged one is written
// mended at the end of the run (as the others are by the exit question), and
// a player who never changes a binding gets no file at all.
void TForm1::LoadControlsFile() {
  const auto file = PlayerPath(ControlsFileName);
  const auto loaded = readSaveFile(file, controlsFile_, Application);
  controlsFile_.LastText = controlsFileText(PlayerControls);
  if (!loaded)
    return;
  TControlsRead read = parseControlsFile(loaded->Text);
  if (loaded->Oversized)
    read.Problems.insert(read.Problems.begin(), oversizeProblem());
  PlayerControls = read.Players;
  controlsFile_.LastText = loaded->Text;
  reportDamage(file, ControlsFileName, read.Problems, controlsFile_, Application);
}
