#pragma once
// The two files the game remembers between runs, as plain data and as text.
//
// "Config.cfg": the three switches of the options screen, the options' free
// text, the player name, the local high-score table, the profile counters and
// the profiles in use, 27 + 6 x ProfileCount lines; then, when a profile in
// use races at another difficulty than Normal, one line of every profile's
// difficulty, a letter each in slot order ("difficulty NEH"); then, when the
// music or the effects are below full volume, one line of the two volumes.
// A file without one of those lines (every file from before they were kept)
// is at Normal, or at full volume, and a file that is all Normal or at full
// volume is written without it, as the game wrote it before. "Configdat.cfg":
// the best time of every track slot, 75 lines. Every line is the EncodeText
// form of one value (the volumes' line: its tag and the two levels,
// "volumes 7 10"), and every line ends with CR LF. The tagged lines are told
// only by their tags: a game from before them takes them for nothing.
//
// Reading never throws and never trusts the file: a value that is missing,
// not a number, out of range or longer than the game could have written keeps
// its default (or is mended from the values around it), and every such fault
// is listed in the answer so the player can be told. The file itself is left
// as it is until the game next writes it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_volume.h"
#include "players/player_profile.h"
#include "race/race_time.h"
#include "race/track_catalogue.h"

inline constexpr std::string_view SettingsFileName = "Config.cfg";
inline constexpr std::string_view BestTimesFileName = "Configdat.cfg";

struct THighScoreRow {
  std::string Place;
  std::string Name;
  std::string Score;

  bool operator==(const THighScoreRow&) const = default;
};

inline constexpr std::int32_t HighScoreRows = 10;
using THighScoreTable = std::array<THighScoreRow, HighScoreRows>;

// Row i (1 to 10) becomes place i, "Anonymous", 1100 - 100 x i.
void ResetHighScores(THighScoreTable& HighScores);
THighScoreTable defaultHighScores();

// Everything "Config.cfg" holds; a default-constructed one is what the game
// starts with when there is no file.
struct TSettingsFile {
  bool FullScreenChoice = false;
  bool MusicOn = true;
  bool SoundOn = true;
  // 0 to FullVolume (platform/sound_volume.h); the switches above still mute.
  std::int32_t MusicVolume = FullVolume;
  std::int32_t EffectsVolume = FullVolume;
  std::string ExtraInfo;
  std::string PlayerName;
  // Only Name and Score are stored; Place keeps its default.
  THighScoreTable HighScores = defaultHighScores();
  std::int32_t ProfileCount = 0;
  std::int32_t CurrentProfile = 0;
  TProfileTable Profiles{};

  bool operator==(const TSettingsFile&) const = default;
};

// Everything "Configdat.cfg" holds: the best time of each track slot.
using TBestTimes = std::array<TRaceTime, TrackSlots>;
TBestTimes bestTimesOf(const TTrackTable& Tracks);
void storeBestTimes(const TBestTimes& bestTimes, TTrackTable& Tracks);

// The value forms of a line before it is encoded. Padding makes every value a
// whole number of 5-byte groups, which is what lets it decode exactly; because
// the reader removes every trailing "%", a text cannot end in "%" of its own.
std::string switchValue(bool on);
std::string paddedText(std::string_view text, std::size_t multiple);
std::string paddedNumber(std::int32_t number, std::size_t multiple);
std::string withoutPadding(std::string_view value);

// The values of the lines before encoding, and the whole file text.
std::vector<std::string> settingsFileValues(const TSettingsFile& settings);
std::string settingsFileText(const TSettingsFile& settings);
std::vector<std::string> bestTimesFileValues(const TBestTimes& bestTimes);
std::string bestTimesFileText(const TBestTimes& bestTimes);

// A fault found while reading; Line counts from 1.
struct TFileProblem {
  std::int32_t Line = 0;
  std::string What;

  bool operator==(const TFileProblem&) const = default;
};

struct TSettingsRead {
  TSettingsFile Settings;
  // Empty when the file was sound; in line order otherwise.
  std::vector<TFileProblem> Problems;
};

struct TBestTimesRead {
  TBestTimes BestTimes{};
  std::vector<TFileProblem> Problems;
};

TSettingsRead parseSettingsFile(std::string_view text);
// Slots whose three lines are not all sound keep their time from defaults.
TBestTimesRead parseBestTimesFile(std::string_view text, const TBestTimes& defaults);

// A message for the player about a damaged file; empty when nothing was wrong.
// A problem of line 0 is one of the whole file.
std::string damageMessage(std::string_view fileName, const std::vector<TFileProblem>& problems);

// The game never writes a save file of more than a few kilobytes: only this
// much of one is read, and a file that goes on past it is damaged.
inline constexpr std::size_t SaveFileSizeLimit = 1024 * 1024;
TFileProblem oversizeProblem();

// A damaged file is kept under its name and this ending before the game
// first writes over it; one copy, never written over itself.
inline constexpr std::string_view DamagedCopySuffix = ".damaged";

enum class TDamagedCopy {
  Kept,
  // The name of the copy already holds an earlier damaged file.
  EarlierKept,
  // No copy could be made: the game does not write over the file.
  NotKept,
};

// The sentence that follows damageMessage: what became of the copy.
std::string damagedCopyNote(std::string_view copyName, TDamagedCopy copy,
                            std::string_view reason = {});

// A message for the player about a file that is there but cannot be read.
std::string unreadableMessage(std::string_view file, std::string_view reason);

// What the game knows of one of its save files during a run.
struct TSaveFileState {
  // False until the file has been read or found missing, and for the whole
  // run once it could not be read or a damaged one could not be copied: the
  // game does not write over what it could not keep.
  bool Writable = false;
  // The file text of the values as last read or written: the end of a run
  // writes only what changed since.
  std::string LastText;
};
