/*
 * Rules that hold for every answer of the settings and best-times readers, however damaged the
 * file, plus GoogleTest printers for failed comparisons. Each violations function gathers one
 * label per broken rule without stopping, so callers compare the result with an empty vector and
 * see every break at once.
 */
#pragma once
// What must hold for whatever the readers answer, however damaged or hostile
// the file was. Shared by the tests and the fuzzing harness.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "players/save_files.h"
#include "players/unlocking.h"

namespace save_file_invariants {

// Empty text passes; otherwise it may have at most MaxNameLength characters, all printable ASCII
// from space to tilde.
inline bool isShowable(std::string_view text, bool isName) {
  if (text.size() > MaxNameLength)
    return false;
  for (const char c : text) {
    if (c < ' ' || c > '~')
      return false;
  }
  // Reading strips trailing '%' padding, so such a text could not read back: "100%" returns as
  // "100".
  if (!text.empty() && text.back() == '%')
    return false;
  if (isName && !text.empty() && (text.front() == ' ' || text.back() == ' '))
    return false;
  return true;
}

// Every broken rule, described; empty when all hold.
inline std::vector<std::string> settingsViolations(const TSettingsFile& s) {
  std::vector<std::string> broken;
  const auto check = [&](bool holds, const std::string& what) {
    if (!holds)
      broken.push_back(what);
  };
  check(s.ProfileCount >= 0 && s.ProfileCount <= MaxProfiles, "ProfileCount");
  // With no profiles the bound is 0, so CurrentProfile must be exactly 0; with three in use it may
  // be 0 to 2.
  check(s.CurrentProfile >= 0 && s.CurrentProfile <= std::max(s.ProfileCount - 1, 0),
        "CurrentProfile");
  check(s.MusicVolume >= 0 && s.MusicVolume <= FullVolume, "MusicVolume");
  check(s.EffectsVolume >= 0 && s.EffectsVolume <= FullVolume, "EffectsVolume");
  check(isShowable(s.ExtraInfo, false), "ExtraInfo");
  check(isShowable(s.PlayerName, false), "PlayerName");
  for (const THighScoreRow& row : s.HighScores) {
    check(!row.Name.empty() && isShowable(row.Name, false), "high-score name");
    check(!row.Score.empty() && isShowable(row.Score, false), "high-score score");
  }
  for (std::int32_t slot = 0; slot < MaxProfiles; ++slot) {
    const TPlayerProfile& p = s.Profiles[static_cast<std::size_t>(slot)];
    const std::string at = "profile " + std::to_string(slot) + ": ";
    // Slots past ProfileCount must equal a default profile, so nothing of a dropped profile may
    // remain.
    if (slot >= s.ProfileCount) {
      check(p == TPlayerProfile{}, at + "unused slot is not the default profile");
      continue;
    }
    check(isShowable(p.Name, true), at + "Name");
    check(p.UnlockStage >= 0 && p.UnlockStage <= UnlockSteps, at + "UnlockStage");
    // The stage fixes the exact target and the fewest cars and tracks; more than it opened is
    // allowed, up to the totals.
    const TProgress opened = progressAfterSteps(p.UnlockStage);
    check(p.UnlockedCars >= opened.UnlockedCars && p.UnlockedCars <= AllCars, at + "UnlockedCars");
    check(p.UnlockedTracks >= opened.UnlockedTracks && p.UnlockedTracks <= AllTracks,
          at + "UnlockedTracks");
    check(p.TargetScore == opened.TargetScore, at + "TargetScore");
    check(p.Score >= 0 && p.Score <= MaxScore, at + "Score");
    // Below the last step the score stays under the target, since reaching it would already have
    // taken the next step.
    check(p.UnlockStage == UnlockSteps || p.Score < p.TargetScore, at + "Score past the target");
    // The round trip through its number rejects any value outside the known difficulties.
    check(difficultyOfNumber(static_cast<std::uint8_t>(p.Difficulty)).has_value(),
          at + "Difficulty");
  }
  return broken;
}

inline std::vector<std::string> bestTimesViolations(const TBestTimes& times) {
  std::vector<std::string> broken;
  for (std::size_t slot = 0; slot < times.size(); ++slot) {
    const TRaceTime& t = times[slot];
    // Only ranges are checked, and each bad slot gives one label.
    if (t.Hundredths < 0 || t.Hundredths > 99 || t.Seconds < 0 || t.Seconds > 59 || t.Minutes < 0 ||
        t.Minutes > NoTimeMinutes) {
      broken.push_back("best time of slot " + std::to_string(slot));
    }
  }
  return broken;
}

}  // namespace save_file_invariants

// Readable failure messages for the answers of the readers.
inline void PrintTo(const TFileProblem& problem, std::ostream* out) {
  *out << "line " << problem.Line << ": " << problem.What;
}

inline void PrintTo(const TPlayerProfile& p, std::ostream* out) {
  *out << "{\"" << p.Name << "\" cars " << p.UnlockedCars << " tracks " << p.UnlockedTracks
       << " score " << p.Score << " target " << p.TargetScore << " stage " << p.UnlockStage << "}";
}

inline void PrintTo(const TSettingsFile& s, std::ostream* out) {
  *out << "{full screen " << s.FullScreenChoice << " music " << s.MusicOn << " sound " << s.SoundOn
       << " extra \"" << s.ExtraInfo << "\" player \"" << s.PlayerName << "\" scores";
  for (const THighScoreRow& row : s.HighScores)
    *out << " " << row.Name << "/" << row.Score;
  *out << " count " << s.ProfileCount << " current " << s.CurrentProfile;
  for (const TPlayerProfile& p : s.Profiles) {
    *out << " ";
    // Unused slots are printed too, so stray values past ProfileCount show in the message.
    PrintTo(p, out);
  }
  *out << "}";
}
