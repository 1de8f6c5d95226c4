// The current player: the live progress fields are copies of the current
// profile, and race results reach the profile only through StoreProgress.
#include "app/form.h"
#include "app/menu_sprites.h"

// Copies the five live progress fields into a TProgress; SetLiveProgress sets the same five back,
// so StoreProgress stores exactly these fields in the current profile.
TProgress TForm1::LiveProgress() const {
  TProgress progress;
  progress.UnlockedTracks = UnlockedTracks;
  progress.UnlockedCars = UnlockedCars;
  progress.Score = Score;
  progress.TargetScore = TargetScore;
  progress.UnlockStage = UnlockStage;
  return progress;
}

void TForm1::SetLiveProgress(const TProgress& progress) {
  UnlockedTracks = progress.UnlockedTracks;
  UnlockedCars = progress.UnlockedCars;
  Score = progress.Score;
  TargetScore = progress.TargetScore;
  UnlockStage = progress.UnlockStage;
  // Tracks and Cars are passed to markUnlocked along with the same progress, once the live fields
  // are set.
  markUnlocked(progress, Tracks, Cars);
}

void TForm1::StoreProgress() {
  storeProgress(LiveProgress(), Profiles[static_cast<std::size_t>(CurrentProfile)]);
}

void TForm1::ApplyCurrentProfile() {
  // Any index below 0 or at MaxProfiles or above falls back to profile 0 before it is used, e.g.
  // -1 becomes 0.
  if (CurrentProfile < 0 || CurrentProfile >= MaxProfiles)
    CurrentProfile = 0;
  const TPlayerProfile& profile = Profiles[static_cast<std::size_t>(CurrentProfile)];
  PlayerName = profile.Name;
  Difficulty = profile.Difficulty;
  SetLiveProgress(progressOf(profile));
}

void TForm1::StoreDifficulty() {
  // An out-of-range index is left alone here and nothing is written; with no profiles the
  // difficulty stays only in the live field.
  if (ProfileCount > 0 && CurrentProfile >= 0 && CurrentProfile < MaxProfiles)
    Profiles[static_cast<std::size_t>(CurrentProfile)].Difficulty = Difficulty;
}

void TForm1::RefreshRunningString() {
  if (RunningString == nullptr)
    return;
  // Reads the stored profile rather than the live fields, so progress not yet stored by
  // StoreProgress does not show; CurrentProfile must already be in range.
  const TPlayerProfile& profile = Profiles[static_cast<std::size_t>(CurrentProfile)];
  // This rebuild always names the target, even once everything is open.
  RunningString->Text = std::string(100, ' ') + "Hello, " + profile.Name +
                        "!         Your score is  " + std::to_string(profile.Score) +
                        "           Target score is:  " + std::to_string(profile.TargetScore) +
                        "           Cars available: " + std::to_string(profile.UnlockedCars) +
                        "           Tracks available: " + std::to_string(profile.UnlockedTracks) +
                        CreditLine;
  // The visible window is the first 110 characters: the 100 leading spaces and the greeting's
  // first 10.
  RunningString->VisibleText = RunningString->Text.substr(0, 110);
}
