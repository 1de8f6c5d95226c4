#include "players/save_files.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/sound_volume.h"
#include "players/text_encoding.h"
#include "players/unlocking.h"

namespace {

constexpr std::size_t ShortPadding = 5;
constexpr std::size_t LongPadding = 10;

constexpr std::int32_t ProfileCountLine = 26;
constexpr std::int32_t CurrentProfileLine = 27;
constexpr std::int32_t FirstProfileLine = 28;
constexpr std::int32_t ProfileLines = 6;
constexpr std::int32_t BestTimeLines = 3;

constexpr std::int32_t MaxHundredths = 99;
constexpr std::int32_t MaxSeconds = 59;

// The volumes' line is its tag and the two levels: "volumes 7 10".
constexpr std::string_view VolumesTag = "volumes ";
// The difficulties' line is its tag and a letter a profile: "difficulty NEH".
constexpr std::string_view DifficultiesTag = "difficulty ";

const std::string EndsEarly = "the file ends before this line";
const std::string NotANumber = "not a number";
const std::string OutOfRange = "out of range";
const std::string TooLong = "longer than 12 characters";
const std::string Unprintable = "holds characters that cannot be typed";
const std::string DoesNotMatch = "does not match the unlock stage";
const std::string NotADifficulty = "a difficulty that is not E, N or H";
const std::string DifficultiesDoNotMatch = "not one difficulty for every player";

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::int32_t> parseNumber(std::string_view text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end)
    return std::nullopt;
  return value;
}

bool inRange(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

// The decoded lines of a file, noting every fault it meets.
class TLineReader {
 public:
  TLineReader(std::string_view text, std::vector<TFileProblem>& problems)
      : lines_(splitLines(text)), problems_(problems) {}

  std::int32_t lineCount() const { return static_cast<std::int32_t>(lines_.size()); }

  // The last line has been read for what it is: no other value is read from
  // it, and the file ends before it for the rest.
  void takeLastLine() {
    if (!lines_.empty())
      lines_.pop_back();
  }

  void report(std::int32_t line, const std::string& what) { problems_.push_back({line, what}); }

  // The end of the file is told once, at the first line that is missing.
  void reportEnd(std::int32_t line) {
    if (!endReported_)
      report(line, EndsEarly);
    endReported_ = true;
  }

  // The decoded line, or nothing past the end of the file.
  std::optional<std::string> value(std::int32_t line) {
    if (line < 1 || line > lineCount()) {
      reportEnd(line);
      return std::nullopt;
    }
    return DecodeText(lines_[static_cast<std::size_t>(line - 1)]);
  }

  // A padded text value without its padding.
  std::optional<std::string> text(std::int32_t line) {
    auto decoded = value(line);
    if (!decoded)
      return std::nullopt;
    return withoutPadding(*decoded);
  }

  // A text the game can show: only the characters a name can be typed with,
  // at most 12 of them, and nothing at its end that the next write would lose
  // (a "%") or that a name may not have (a space).
  std::optional<std::string> shownText(std::int32_t line, bool trimSpaces) {
    auto raw = text(line);
    if (!raw)
      return std::nullopt;
    std::string shown;
    for (const char c : *raw) {
      if (c >= ' ' && c <= '~')
        shown.push_back(c);
    }
    if (shown.size() != raw->size())
      report(line, Unprintable);
    if (trimSpaces)
      shown = nameFromEdit(shown);
    if (shown.size() > MaxNameLength) {
      report(line, TooLong);
      shown.resize(MaxNameLength);
    }
    while (!shown.empty() && (shown.back() == '%' || (trimSpaces && shown.back() == ' '))) {
      shown.pop_back();
    }
    return shown;
  }

  std::optional<std::int32_t> number(std::int32_t line) {
    auto raw = text(line);
    if (!raw)
      return std::nullopt;
    auto parsed = parseNumber(*raw);
    if (!parsed)
      report(line, NotANumber);
    return parsed;
  }

  // A number from low to high, or nothing.
  std::optional<std::int32_t> number(std::int32_t line, std::int32_t low, std::int32_t high) {
    auto parsed = number(line);
    if (parsed && !inRange(*parsed, low, high)) {
      report(line, OutOfRange);
      return std::nullopt;
    }
    return parsed;
  }

 private:
  std::vector<std::string_view> lines_;
  std::vector<TFileProblem>& problems_;
  bool endReported_ = false;
};

// The stage whose target this is, when it is one.
std::optional<std::int32_t> stageOfTarget(std::int32_t target) {
  for (std::int32_t stage = 0; stage <= UnlockSteps; ++stage) {
    if (progressAfterSteps(stage).TargetScore == target)
      return stage;
  }
  return std::nullopt;
}

// One profile record. The stage decides what the record must at least hold:
// a damaged count or target is mended from it, so a player never loses what
// the stage has opened, and never keeps a target the score has already passed.
TPlayerProfile readProfile(TLineReader& in, std::int32_t first) {
  TPlayerProfile profile;
  if (auto name = in.shownText(first, true))
    profile.Name = std::move(*name);
  const auto cars = in.number(first + 1, FirstCars, AllCars);
  const auto tracks = in.number(first + 2, FirstTracks, AllTracks);
  const auto score = in.number(first + 3, 0, MaxScore);
  const auto target = in.number(first + 4, 0, progressAfterSteps(UnlockSteps).TargetScore);
  auto stage = in.number(first + 5, 0, UnlockSteps);
  if (!stage && target)
    stage = stageOfTarget(*target);
  const TProgress opened = progressAfterSteps(stage.value_or(0));

  profile.UnlockStage = opened.UnlockStage;
  profile.Score = score.value_or(0);
  profile.UnlockedCars = std::max(cars.value_or(opened.UnlockedCars), opened.UnlockedCars);
  profile.UnlockedTracks = std::max(tracks.value_or(opened.UnlockedTracks), opened.UnlockedTracks);
  profile.TargetScore = opened.TargetScore;
  if (cars && *cars < opened.UnlockedCars)
    in.report(first + 1, DoesNotMatch);
  if (tracks && *tracks < opened.UnlockedTracks)
    in.report(first + 2, DoesNotMatch);
  if (target && *target != opened.TargetScore)
    in.report(first + 4, DoesNotMatch);

  // A score at or past the target would never unlock again: take the steps it
  // has earned.
  TProgress progress = progressOf(profile);
  if (progress.UnlockStage < UnlockSteps && progress.Score >= progress.TargetScore) {
    in.report(first + 5, DoesNotMatch);
  }
  while (progress.UnlockStage < UnlockSteps && progress.Score >= progress.TargetScore) {
    UnlockNextStage(progress, StandardTargetIncrements);
  }
  storeProgress(progress, profile);
  return profile;
}

// The volumes, from their line's text after the tag.
void readVolumes(TLineReader& in, std::int32_t last, std::string_view levels,
                 TSettingsFile& settings) {
  const auto space = levels.find(' ');
  const std::string_view fields[2] = {levels.substr(0, space), space == std::string_view::npos
                                                                   ? std::string_view()
                                                                   : levels.substr(space + 1)};
  std::int32_t* const values[2] = {&settings.MusicVolume, &settings.EffectsVolume};
  bool told = false;
  for (std::size_t i = 0; i < 2; ++i) {
    const auto level = parseNumber(fields[i]);
    const bool sound = level && inRange(*level, 0, FullVolume);
    if (sound) {
      *values[i] = *level;
    } else if (!told) {
      in.report(last, level ? OutOfRange : NotANumber);
      told = true;
    }
  }
}

// The difficulties' letters, slot by slot; they are given to the profiles
// once those are read.
struct TDifficultiesLine {
  std::int32_t Line = 0;
  std::string Letters;
};

// The tagged lines at the end of the file (the difficulties', then the
// volumes'), in either order. Only the game's own tags tell them: such a line
// is never taken for a profile's, however many records the count line claims.
std::optional<TDifficultiesLine> readTaggedLines(TLineReader& in, TSettingsFile& settings) {
  std::optional<TDifficultiesLine> difficulties;
  bool volumesSeen = false;
  while (in.lineCount() > CurrentProfileLine) {
    const std::int32_t last = in.lineCount();
    const std::optional<std::string> text = in.text(last);
    if (!text)
      break;
    std::string_view value = *text;
    if (!volumesSeen && value.starts_with(VolumesTag)) {
      volumesSeen = true;
      in.takeLastLine();
      value.remove_prefix(VolumesTag.size());
      readVolumes(in, last, value, settings);
    } else if (!difficulties && value.starts_with(DifficultiesTag)) {
      in.takeLastLine();
      value.remove_prefix(DifficultiesTag.size());
      difficulties = TDifficultiesLine{last, std::string(value)};
    } else {
      break;
    }
  }
  return difficulties;
}

// Each profile in use takes its letter; a letter that names no difficulty,
// or a line of another length than the profiles in use, is told once, and
// every profile it leaves without a sound letter races at Normal.
void giveDifficulties(TLineReader& in, const TDifficultiesLine& line, TSettingsFile& settings) {
  bool unknown = false;
  for (std::int32_t slot = 0; slot < settings.ProfileCount; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    if (at >= line.Letters.size())
      break;
    const std::optional<TDifficulty> difficulty = difficultyOfLetter(line.Letters[at]);
    if (difficulty) {
      settings.Profiles[at].Difficulty = *difficulty;
    } else {
      unknown = true;
    }
  }
  if (unknown) {
    in.report(line.Line, NotADifficulty);
  } else if (static_cast<std::int32_t>(line.Letters.size()) != settings.ProfileCount) {
    in.report(line.Line, DifficultiesDoNotMatch);
  }
}

void sortByLine(std::vector<TFileProblem>& problems) {
  std::stable_sort(problems.begin(), problems.end(),
                   [](const TFileProblem& a, const TFileProblem& b) { return a.Line < b.Line; });
}

std::string fileText(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) {
    text += EncodeText(value);
    text += "\r\n";
  }
  return text;
}

}  // namespace

void ResetHighScores(THighScoreTable& HighScores) {
  for (std::int32_t i = 1; i <= HighScoreRows; ++i) {
    THighScoreRow& row = HighScores[static_cast<std::size_t>(i - 1)];
    row.Place = std::to_string(i);
    row.Name = "Anonymous";
    row.Score = std::to_string(1100 - 100 * i);
  }
}

THighScoreTable defaultHighScores() {
  THighScoreTable rows;
  ResetHighScores(rows);
  return rows;
}

TBestTimes bestTimesOf(const TTrackTable& Tracks) {
  TBestTimes times{};
  for (std::size_t slot = 0; slot < times.size(); ++slot)
    times[slot] = Tracks[slot].BestTime;
  return times;
}

void storeBestTimes(const TBestTimes& bestTimes, TTrackTable& Tracks) {
  for (std::size_t slot = 0; slot < bestTimes.size(); ++slot)
    Tracks[slot].BestTime = bestTimes[slot];
}

std::string switchValue(bool on) {
  return on ? "true" : "false";
}

std::string paddedText(std::string_view text, std::size_t multiple) {
  std::string padded(text);
  while (padded.size() % multiple != 0)
    padded.push_back('%');
  return padded;
}

std::string paddedNumber(std::int32_t number, std::size_t multiple) {
  return paddedText(std::to_string(number), multiple);
}

std::string withoutPadding(std::string_view value) {
  const auto last = value.find_last_not_of('%');
  return last == std::string_view::npos ? std::string() : std::string(value.substr(0, last + 1));
}

std::vector<std::string> settingsFileValues(const TSettingsFile& settings) {
  // Only whole records are ever written, so a count outside the table is kept
  // to it: line 26 always tells how many records follow.
  const std::int32_t count = std::clamp(settings.ProfileCount, 0, MaxProfiles);
  std::vector<std::string> values;
  values.reserve(static_cast<std::size_t>(CurrentProfileLine + ProfileLines * count + 1));
  values.push_back(switchValue(settings.FullScreenChoice));
  values.push_back(switchValue(settings.MusicOn));
  values.push_back(switchValue(settings.SoundOn));
  values.push_back(paddedText(settings.ExtraInfo, ShortPadding));
  values.push_back(paddedText(settings.PlayerName, ShortPadding));
  for (const THighScoreRow& row : settings.HighScores) {
    values.push_back(paddedText(row.Name, ShortPadding));
    values.push_back(paddedText(row.Score, ShortPadding));
  }
  values.push_back(paddedNumber(count, LongPadding));
  values.push_back(paddedNumber(settings.CurrentProfile, LongPadding));
  for (std::int32_t slot = 0; slot < count; ++slot) {
    const TPlayerProfile& profile = settings.Profiles[static_cast<std::size_t>(slot)];
    values.push_back(paddedText(profile.Name, LongPadding));
    values.push_back(paddedNumber(profile.UnlockedCars, LongPadding));
    values.push_back(paddedNumber(profile.UnlockedTracks, LongPadding));
    values.push_back(paddedNumber(profile.Score, LongPadding));
    values.push_back(paddedNumber(profile.TargetScore, LongPadding));
    values.push_back(paddedNumber(profile.UnlockStage, LongPadding));
  }
  // All Normal is what a file without the line means.
  std::string letters;
  for (std::int32_t slot = 0; slot < count; ++slot)
    letters += difficultyLetter(settings.Profiles[static_cast<std::size_t>(slot)].Difficulty);
  if (letters.find_first_not_of(difficultyLetter(TDifficulty::Normal)) != std::string::npos)
    values.push_back(paddedText(std::string(DifficultiesTag) + letters, ShortPadding));
  // Full volume is what a file without the line means: the file stays as the
  // game wrote it before the volumes were kept.
  const std::int32_t music = std::clamp(settings.MusicVolume, 0, FullVolume);
  const std::int32_t effects = std::clamp(settings.EffectsVolume, 0, FullVolume);
  if (music != FullVolume || effects != FullVolume) {
    values.push_back(
        paddedText(std::string(VolumesTag) + std::to_string(music) + " " + std::to_string(effects),
                   ShortPadding));
  }
  return values;
}

std::string settingsFileText(const TSettingsFile& settings) {
  return fileText(settingsFileValues(settings));
}

std::vector<std::string> bestTimesFileValues(const TBestTimes& bestTimes) {
  std::vector<std::string> values;
  values.reserve(bestTimes.size() * BestTimeLines);
  for (const TRaceTime& time : bestTimes) {
    values.push_back(paddedNumber(time.Hundredths, ShortPadding));
    values.push_back(paddedNumber(time.Seconds, ShortPadding));
    values.push_back(paddedNumber(time.Minutes, ShortPadding));
  }
  return values;
}

std::string bestTimesFileText(const TBestTimes& bestTimes) {
  return fileText(bestTimesFileValues(bestTimes));
}

TSettingsRead parseSettingsFile(std::string_view text) {
  TSettingsRead read;
  TSettingsFile& settings = read.Settings;
  TLineReader in(text, read.Problems);

  // A switch is off exactly when its line says "false"; "true" decodes with a
  // byte of code 0 in front, so it is never compared.
  if (auto line = in.value(1))
    settings.FullScreenChoice = *line != "false";
  if (auto line = in.value(2))
    settings.MusicOn = *line != "false";
  if (auto line = in.value(3))
    settings.SoundOn = *line != "false";
  if (auto line = in.shownText(4, false))
    settings.ExtraInfo = std::move(*line);
  if (auto line = in.shownText(5, false))
    settings.PlayerName = std::move(*line);
  std::int32_t line = 6;
  for (THighScoreRow& row : settings.HighScores) {
    // An empty cell keeps its default.
    if (auto name = in.shownText(line++, false); name && !name->empty())
      row.Name = *name;
    if (auto score = in.shownText(line++, false); score && !score->empty())
      row.Score = *score;
  }

  const std::optional<TDifficultiesLine> difficulties = readTaggedLines(in, settings);
  // Records that are at least begun in the file; a count that cannot be
  // trusted is taken from them instead.
  const std::int32_t recordLines = std::max(in.lineCount() - CurrentProfileLine, 0);
  const std::int32_t records =
      std::min((recordLines + ProfileLines - 1) / ProfileLines, MaxProfiles);
  const auto count = in.number(ProfileCountLine, 0, MaxProfiles);
  settings.ProfileCount = count ? std::min(*count, records) : records;
  const auto current = in.number(CurrentProfileLine, 0, std::max(settings.ProfileCount - 1, 0));
  settings.CurrentProfile = current.value_or(0);

  for (std::int32_t slot = 0; slot < settings.ProfileCount; ++slot) {
    settings.Profiles[static_cast<std::size_t>(slot)] =
        readProfile(in, FirstProfileLine + ProfileLines * slot);
  }
  if (count && *count > records)
    in.reportEnd(FirstProfileLine + ProfileLines * records);
  if (difficulties)
    giveDifficulties(in, *difficulties, settings);
  sortByLine(read.Problems);
  return read;
}

TBestTimesRead parseBestTimesFile(std::string_view text, const TBestTimes& defaults) {
  TBestTimesRead read{defaults, {}};
  TLineReader in(text, read.Problems);
  for (std::size_t slot = 0; slot < read.BestTimes.size(); ++slot) {
    const auto first = static_cast<std::int32_t>(slot) * BestTimeLines + 1;
    const auto hundredths = in.number(first, 0, MaxHundredths);
    const auto seconds = in.number(first + 1, 0, MaxSeconds);
    const auto minutes = in.number(first + 2, 0, NoTimeMinutes);
    if (hundredths && seconds && minutes)
      read.BestTimes[slot] = {*hundredths, *seconds, *minutes};
  }
  sortByLine(read.Problems);
  return read;
}

std::string damageMessage(std::string_view fileName, const std::vector<TFileProblem>& problems) {
  if (problems.empty())
    return {};
  constexpr std::size_t Listed = 5;
  std::string message = "The file \"" + std::string(fileName) + "\" is damaged (";
  for (std::size_t i = 0; i < problems.size() && i < Listed; ++i) {
    if (i > 0)
      message += "; ";
    if (problems[i].Line > 0)
      message += "line " + std::to_string(problems[i].Line) + ": ";
    message += problems[i].What;
  }
  if (problems.size() > Listed) {
    message += "; and " + std::to_string(problems.size() - Listed) + " more";
  }
  message += "). The game goes on with what could be read and the defaults for the rest.";
  return message;
}

TFileProblem oversizeProblem() {
  static_assert(SaveFileSizeLimit == 1024 * 1024, "the text names the limit");
  return {0, "larger than 1 MiB, far more than the game writes: only its first 1 MiB was read"};
}

std::string damagedCopyNote(std::string_view copyName, TDamagedCopy copy, std::string_view reason) {
  const std::string name = "\"" + std::string(copyName) + "\"";
  switch (copy) {
    case TDamagedCopy::Kept:
      return "The file as it was found is kept as " + name + " beside it.";
    case TDamagedCopy::EarlierKept:
      return name +
             " already keeps an earlier damaged file and is left as it is; this one is not "
             "kept, and the next save writes over it.";
    case TDamagedCopy::NotKept:
      break;
  }
  return "It could not be kept as " + name + " (" + std::string(reason) +
         "), so your progress will not be saved until this is fixed and the game started "
         "again.";
}

std::string unreadableMessage(std::string_view file, std::string_view reason) {
  return "The file \"" + std::string(file) + "\" cannot be read (" + std::string(reason) +
         "). The game goes on, but your progress will not be saved until the file is fixed and "
         "the game started again.";
}
