/*
 * Tests the writers and readers of the two save files. The settings file holds switches, free
 * texts, high scores, a profile count and the profiles, with optional difficulty and volume lines;
 * the best-times file holds three lines per slot. Most tests start from a fixture or from
 * settingsFileText, edit single lines through linesOf and joinLines, and parse the result. They
 * compare it with threePlayers or catalogueBestTimes after each case's edits. Every settings
 * answer then goes through expectSound, which applies the shared invariants and requires that
 * writing and reading it again gives the same value with no problems.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "players/save_files.h"
#include "players/text_encoding.h"
#include "save_file_invariants.h"

using namespace std::string_literals;

namespace {

// The problem texts the readers must report, compared exactly.
const std::string EndsEarly = "the file ends before this line";
const std::string NotANumber = "not a number";
const std::string OutOfRange = "out of range";
const std::string TooLong = "longer than 12 characters";
const std::string Unprintable = "holds characters that cannot be typed";
const std::string DoesNotMatch = "does not match the unlock stage";

// A missing fixture is reported as a test failure and read as empty, so the test goes on and fails
// on its content.
std::string fixture(const std::string& name) {
  const auto text =
      platform::readTextFile(std::string(VANTORIX_SOURCE_DIR) + "/tests/players/fixtures/" + name);
  if (!text)
    ADD_FAILURE() << "missing fixture " << name;
  return text.value_or("");
}

// Splits on CRLF only; a final line without CRLF is kept, and a trailing CRLF adds no empty line,
// so joinLines restores a writer's text exactly.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines)
    text += line + "\r\n";
  return text;
}

std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos;
       at = text.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

// What the fixture "config_three_players.cfg" holds.
TSettingsFile threePlayers() {
  TSettingsFile s;
  s.FullScreenChoice = false;
  s.MusicOn = true;
  s.SoundOn = false;
  s.ExtraInfo = "fast";
  s.PlayerName = "Mia";
  s.HighScores[0].Name = "Champion10";
  s.ProfileCount = 3;
  s.CurrentProfile = 1;
  // Mia is at stage 2 with 950 of 1200 points; Bo is at the last stage, 9, the only one whose
  // score may pass his 17700 target.
  s.Profiles[0] = {"Mia", 3, 5, 950, 1200, 2};
  s.Profiles[1] = {"Twelve Chars", 2, 3, 250, 300, 0};
  s.Profiles[2] = {"Bo", 5, 12, 20000, 17700, 9};
  return s;
}

// The times a fresh track catalogue holds, used as the defaults a damaged best-times slot falls
// back to; current and last are filled by the call and not used.
TBestTimes catalogueBestTimes() {
  TTrackTable tracks;
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  return bestTimesOf(tracks);
}

void expectSameTimes(const TBestTimes& actual, const TBestTimes& expected) {
  for (std::size_t slot = 0; slot < actual.size(); ++slot) {
    EXPECT_EQ(actual[slot].Hundredths, expected[slot].Hundredths) << "slot " << slot;
    EXPECT_EQ(actual[slot].Seconds, expected[slot].Seconds) << "slot " << slot;
    EXPECT_EQ(actual[slot].Minutes, expected[slot].Minutes) << "slot " << slot;
  }
}

// Every settings answer under test passes through here, so the invariants must hold even when the
// file it came from was damaged.
void expectSound(const TSettingsFile& settings) {
  EXPECT_EQ(save_file_invariants::settingsViolations(settings), std::vector<std::string>{});
  // What was read writes back into a file that reads without a fault.
  const TSettingsRead again = parseSettingsFile(settingsFileText(settings));
  EXPECT_EQ(again.Problems, std::vector<TFileProblem>{});
  EXPECT_EQ(again.Settings, settings);
}

}  // namespace

// ResetHighScores overwrites every row, including row 4 filled beforehand. Place i gets score 1100
// - 100 * i, so place 1 has 1000 and place 10 has 100, and a default TSettingsFile holds the same
// table.
TEST(SaveFiles, DefaultHighScoresRunFrom1000Down) {
  THighScoreTable rows;
  rows[4] = {"x", "y", "z"};
  ResetHighScores(rows);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(rows[static_cast<std::size_t>(i - 1)],
              (THighScoreRow{std::to_string(i), "Anonymous", std::to_string(1100 - 100 * i)}));
  }
  EXPECT_EQ(TSettingsFile{}.HighScores, rows);
}

TEST(SaveFiles, ValueForms) {
  EXPECT_EQ(switchValue(true), "true");
  EXPECT_EQ(switchValue(false), "false");
  // paddedText appends '%' up to the next multiple; a text already on one, such as ten characters
  // with 5, stays as it is. Twelve characters become 15 with 5 and 20 with 10.
  const struct {
    std::string text;
    std::size_t multiple;
    std::string padded;
  } texts[] = {
      {"", 5, ""},
      {"Mia", 5, "Mia%%"},
      {"Champion10", 5, "Champion10"},
      {"Twelve Chars", 5, "Twelve Chars%%%"},
      {"Twelve Chars", 10, "Twelve Chars%%%%%%%%"},
  };
  for (const auto& t : texts)
    EXPECT_EQ(paddedText(t.text, t.multiple), t.padded) << t.text;
  // Numbers pad the same way after conversion, sign included: the 32-bit minimum has eleven
  // characters and pads to twenty.
  EXPECT_EQ(paddedNumber(300, 10), "300%%%%%%%") << "seven %";
  EXPECT_EQ(paddedNumber(-7, 5), "-7%%%");
  EXPECT_EQ(paddedNumber(-2147483647 - 1, 10), "-2147483648%%%%%%%%%");
  // Only trailing '%' go, so one inside the text survives.
  EXPECT_EQ(withoutPadding("a%b%%"), "a%b");
  EXPECT_EQ(withoutPadding("%%%"), "");
  EXPECT_EQ(withoutPadding(""), "");
}

TEST(SaveFiles, AFirstStartWritesTheDefaults) {
  const TSettingsFile defaults;
  EXPECT_FALSE(defaults.FullScreenChoice);
  EXPECT_TRUE(defaults.MusicOn);
  EXPECT_TRUE(defaults.SoundOn);
  EXPECT_EQ(defaults.ProfileCount, 0);
  EXPECT_EQ(defaults.CurrentProfile, 0);
  for (const auto& profile : defaults.Profiles) {
    EXPECT_EQ(profile, (TPlayerProfile{"", 2, 3, 0, 300, 0}));
  }
  // With no profiles the file has 27 lines: three switches, the extra text, the player name, 20
  // high-score lines, the count and the current profile.
  const std::vector<std::string> lines = linesOf(settingsFileText(defaults));
  ASSERT_EQ(lines.size(), 27U);
  const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"CSGPRWV5", "1T74XB5", "1T74XB5", "", "",
                                            "85Q6YVKSDNQQAWS5", "64R30C15", "85Q6YVKSDNQQAWS5"}));
  // The last two lines, count and current profile, both hold 0 and so encode alike.
  EXPECT_EQ(lines[25], "60JJA9954MJJA995");
  EXPECT_EQ(lines[26], "60JJA9954MJJA995");
}

TEST(SaveFiles, ThreePlayersFileLineByLine) {
  const std::string text = fixture("config_three_players.cfg");
  // 27 lines plus six per profile give 45 for three profiles; the writer must reproduce the
  // fixture byte for byte.
  EXPECT_EQ(lineCount(text), 45U);
  EXPECT_EQ(settingsFileText(threePlayers()), text);
  const TSettingsRead read = parseSettingsFile(text);
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
  EXPECT_EQ(read.Settings, threePlayers());
  EXPECT_EQ(damageMessage(SettingsFileName, read.Problems), "");
}

TEST(SaveFiles, LinesCountTheProfilesInUse) {
  const struct {
    std::int32_t count;
    std::size_t lines;
  } cases[] = {{0, 27}, {3, 45}, {10, 87}, {12, 87}, {-3, 27}};
  for (const auto& c : cases) {
    TSettingsFile s;
    s.ProfileCount = c.count;
    const std::string text = settingsFileText(s);
    EXPECT_EQ(lineCount(text), c.lines) << c.count;
    EXPECT_EQ(settingsFileValues(s).size(), c.lines) << c.count;
    // The guard keeps substr from failing on a text shorter than two characters.
    EXPECT_EQ(text.size() >= 2 ? text.substr(text.size() - 2) : "", "\r\n");
    EXPECT_EQ(parseSettingsFile(text).Settings.ProfileCount, std::clamp(c.count, 0, 10));
  }
}

TEST(SaveFiles, PaddingOfTheStoredValues) {
  // values[k] is line k + 1. Values 3 and 4 are the extra text and player name, 5 and 6 the first
  // high-score row, all padded to multiples of 5. Value 25 is the count, and from 27 each
  // profile's six lines are padded to multiples of 10.
  const std::vector<std::string> values = settingsFileValues(threePlayers());
  EXPECT_EQ(values[3], "fast%");
  EXPECT_EQ(values[4], "Mia%%");
  EXPECT_EQ(values[5], "Champion10") << "ten characters need no padding";
  EXPECT_EQ(values[6], "1000%");
  EXPECT_EQ(values[25], "3%%%%%%%%%");
  EXPECT_EQ(values[27], "Mia%%%%%%%");
  EXPECT_EQ(values[31], "1200%%%%%%");
  EXPECT_EQ(values[33], "Twelve Chars%%%%%%%%");
  EXPECT_EQ(values[37], "300%%%%%%%");

  // The player name pads to 15, not 20, and reads back unchanged.
  TSettingsFile s;
  s.PlayerName = "Twelve Chars";
  EXPECT_EQ(settingsFileValues(s)[4], "Twelve Chars%%%");
  EXPECT_EQ(parseSettingsFile(settingsFileText(s)).Settings.PlayerName, "Twelve Chars");
}

TEST(SaveFiles, SwitchesReadOffOnlyFromFalse) {
  const std::string trueLine = EncodeText("true");
  EXPECT_EQ(DecodeText(trueLine), "\0true"s) << "an unpadded switch decodes with a zero in front";
  // Only the exact line the writer produces for a false switch, as in the defaults, reads as off.
  // An encoded true, an empty line or any other text reads as on, and none of them is a problem.
  const struct {
    std::string line1, line2, line3;
    bool fullScreen, music, sound;
  } cases[] = {
      {"CSGPRWV5", trueLine, trueLine, false, true, true},
      {trueLine, "CSGPRWV5", "CSGPRWV5", true, false, false},
      {"", "", "", true, true, true},  // an empty switch line counts as on
      {EncodeText("no%%%"), trueLine, "CSGPRWV5", true, true, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = linesOf(settingsFileText(TSettingsFile{}));
    lines[0] = c.line1;
    lines[1] = c.line2;
    lines[2] = c.line3;
    const TSettingsRead read = parseSettingsFile(joinLines(lines));
    EXPECT_EQ(read.Settings.FullScreenChoice, c.fullScreen);
    EXPECT_EQ(read.Settings.MusicOn, c.music);
    EXPECT_EQ(read.Settings.SoundOn, c.sound);
    EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
  }
}

TEST(SaveFiles, WhatIsWrittenReadsBack) {
  TSettingsFile s;
  s.FullScreenChoice = true;
  s.MusicOn = false;
  // Leading, doubled and trailing spaces and an inner '%' survive in free text, and an empty
  // player name is allowed.
  s.ExtraInfo = " a b%c  ";
  s.PlayerName = "";
  // High-score cells hold text: any printable characters, and a score such as -12 that is stored
  // as written.
  s.HighScores[9].Name = "~!@#$%^&*()";
  s.HighScores[9].Score = "-12";
  s.ProfileCount = 10;
  s.CurrentProfile = 9;
  for (std::int32_t i = 0; i < 10; ++i) {
    TPlayerProfile& p = s.Profiles[static_cast<std::size_t>(i)];
    p = {"Player " + std::to_string(i), 2, 3, 7 * i, 300, 0};
  }
  // The last profile's score is far past its target, which only the last stage allows.
  s.Profiles[9] = {"x", 5, 12, 999999, 17700, 9};
  const TSettingsRead read = parseSettingsFile(settingsFileText(s));
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
  EXPECT_EQ(read.Settings, s);
  EXPECT_EQ(read.Settings.HighScores[9].Place, "10") << "the place is not stored";
}

TEST(SaveFiles, ReadingAcceptsBareLineFeedsAndAMissingLastLineEnd) {
  std::string text = fixture("config_three_players.cfg");
  std::string bare;
  for (const char c : text) {
    if (c != '\r')
      bare.push_back(c);
  }
  EXPECT_EQ(parseSettingsFile(bare).Settings, threePlayers());
  // Dropping the final CRLF leaves the last line unterminated; it must still be read with no
  // problem told.
  text.resize(text.size() - 2);
  const TSettingsRead read = parseSettingsFile(text);
  EXPECT_EQ(read.Settings, threePlayers());
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
}

TEST(SaveFiles, AnEmptyCellKeepsItsDefaultButTheNamesAreTakenAsTheyAre) {
  std::vector<std::string> lines = linesOf(fixture("config_three_players.cfg"));
  lines[3] = "";  // ExtraInfo
  lines[5] = "";  // first high-score name
  lines[6] = "";  // first high-score score
  // An empty extra text reads as empty, while empty high-score cells leave the default row,
  // Anonymous with 1000, and no problem is told.
  const TSettingsRead read = parseSettingsFile(joinLines(lines));
  EXPECT_EQ(read.Settings.ExtraInfo, "");
  EXPECT_EQ(read.Settings.HighScores[0], (THighScoreRow{"1", "Anonymous", "1000"}));
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
}

// A file that ends early keeps what it holds; profiles that are not begun are
// not in use, a begun one is completed from its stage.
TEST(SaveFiles, ATruncatedSettingsFileKeepsWhatItHolds) {
  // Each case keeps the first keep lines and expects one EndsEarly at keep + 1, plus any problem
  // the shortened data causes.
  const std::vector<std::string> lines = linesOf(fixture("config_three_players.cfg"));
  const struct {
    std::size_t keep;
    std::function<void(TSettingsFile&)> expect;
    std::vector<TFileProblem> problems;
  } cases[] = {
      {0, [](TSettingsFile& s) { s = TSettingsFile{}; }, {{1, EndsEarly}}},
      {3,
       [](TSettingsFile& s) {
         // With only the switches read, SoundOn is the one that differs from the defaults.
         const bool sound = s.SoundOn;
         s = TSettingsFile{};
         s.SoundOn = sound;
       },
       {{4, EndsEarly}}},
      {26,
       [](TSettingsFile& s) {
         s.ProfileCount = 0;
         s.CurrentProfile = 0;
         s.Profiles = TProfileTable{};
       },
       {{27, EndsEarly}}},
      {30,
       [](TSettingsFile& s) {
         // Mia's stage is lost with her score: she keeps what she had opened.
         s.ProfileCount = 1;
         s.CurrentProfile = 0;
         s.Profiles = TProfileTable{};
         s.Profiles[0] = {"Mia", 3, 5, 0, 300, 0};
       },
       {{27, OutOfRange}, {31, EndsEarly}}},
      {39,
       [](TSettingsFile& s) {
         s.ProfileCount = 2;
         s.Profiles[2] = TPlayerProfile{};
       },
       {{40, EndsEarly}}},
      {44,
       [](TSettingsFile&) {
         // Only Bo's stage line is missing; his target tells it.
       },
       {{45, EndsEarly}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("lines kept: " + std::to_string(c.keep));
    const std::vector<std::string> kept(lines.begin(),
                                        lines.begin() + static_cast<std::ptrdiff_t>(c.keep));
    const TSettingsRead read = parseSettingsFile(joinLines(kept));
    TSettingsFile expected = threePlayers();
    c.expect(expected);
    EXPECT_EQ(read.Settings, expected);
    EXPECT_EQ(read.Problems, c.problems);
    expectSound(read.Settings);
  }
}

// One damaged value in a sound file: how the answer differs from the sound one.
TEST(SaveFiles, ADamagedValueIsMendedAndTold) {
  const std::vector<std::string> lines = linesOf(fixture("config_three_players.cfg"));
  const struct {
    std::size_t line;
    std::string value;
    std::function<void(TSettingsFile&)> expect;
    std::vector<TFileProblem> problems;
  } cases[] = {
      {26, "x", [](TSettingsFile&) {}, {{26, NotANumber}}},
      {26, "11", [](TSettingsFile&) {}, {{26, OutOfRange}}},
      {26, "-1", [](TSettingsFile&) {}, {{26, OutOfRange}}},
      {26,
       "2",
       [](TSettingsFile& s) {
         s.ProfileCount = 2;
         s.Profiles[2] = {};
       },
       {}},
      {26,
       "0",
       [](TSettingsFile& s) {
         s.ProfileCount = 0;
         s.CurrentProfile = 0;
         s.Profiles = TProfileTable{};
       },
       {{27, OutOfRange}}},
      {27, "3", [](TSettingsFile& s) { s.CurrentProfile = 0; }, {{27, OutOfRange}}},
      {27, "2147483648", [](TSettingsFile& s) { s.CurrentProfile = 0; }, {{27, NotANumber}}},
      {27, " 1", [](TSettingsFile& s) { s.CurrentProfile = 0; }, {{27, NotANumber}}},
      {29, "6", [](TSettingsFile&) {}, {{29, OutOfRange}}},
      {30, "4", [](TSettingsFile&) {}, {{30, DoesNotMatch}}},
      {30, "12", [](TSettingsFile& s) { s.Profiles[0].UnlockedTracks = 12; }, {}},
      {31, "-5", [](TSettingsFile& s) { s.Profiles[0].Score = 0; }, {{31, OutOfRange}}},
      {32, "1300", [](TSettingsFile&) {}, {{32, DoesNotMatch}}},
      {33, "12", [](TSettingsFile&) {}, {{33, OutOfRange}}},
      // Stage 0 with 950 points: the steps the score has earned are taken again.
      {33, "0", [](TSettingsFile&) {}, {{32, DoesNotMatch}, {33, DoesNotMatch}}},
      {28,
       "An Overly Long Player Name",
       [](TSettingsFile& s) { s.Profiles[0].Name = "An Overly Lo"; },
       {{28, TooLong}}},
      {28,
       "Twelve %%%%% chars",
       [](TSettingsFile& s) { s.Profiles[0].Name = "Twelve"; },
       {{28, TooLong}}},
      {28, "\tMia\x7f", [](TSettingsFile&) {}, {{28, Unprintable}}},
      {5, "M\xe9lanie", [](TSettingsFile& s) { s.PlayerName = "Mlanie"; }, {{5, Unprintable}}},
  };
  for (const auto& c : cases) {
    // Names are cut to twelve characters. The cut of "Twelve %%%%% chars" ends in '%' and a space,
    // which also go, leaving "Twelve". Unprintable characters are dropped, so the tab and DEL
    // leave Mia unchanged.
    SCOPED_TRACE("line " + std::to_string(c.line) + " = \"" + c.value + "\"");
    std::vector<std::string> damaged = lines;
    // Line numbers count from 1; each value is padded to 10, as profile lines are written.
    damaged[c.line - 1] = EncodeText(paddedText(c.value, 10));
    const TSettingsRead read = parseSettingsFile(joinLines(damaged));
    TSettingsFile expected = threePlayers();
    c.expect(expected);
    EXPECT_EQ(read.Settings, expected);
    EXPECT_EQ(read.Problems, c.problems);
    expectSound(read.Settings);
  }
}

// The volumes' line: only below full volume, after the profiles, and read
// back as written. A level outside 0 to 10 is written as the nearest one.
TEST(SaveFiles, TheVolumesLineFollowsTheProfilesOnlyBelowFullVolume) {
  // At full volume on both no volumes line is written, so the last value is Bo's stage or, with no
  // profiles, the current profile. Otherwise one line "volumes M E" follows, padded to 5, with
  // levels written within 0 to 10, as -4 and 15 become 0 and 10.
  const struct {
    std::int32_t music, effects;
    std::int32_t profiles;
    std::size_t lines;
    std::string value;  // the last line's value
    std::int32_t readMusic, readEffects;
  } cases[] = {
      {10, 10, 0, 27, "0%%%%%%%%%", 10, 10},     {10, 10, 3, 45, "9%%%%%%%%%", 10, 10},
      {7, 3, 0, 28, "volumes 7 3%%%%", 7, 3},    {0, 10, 3, 46, "volumes 0 10%%%", 0, 10},
      {10, 0, 10, 88, "volumes 10 0%%%", 10, 0}, {0, 0, 1, 34, "volumes 0 0%%%%", 0, 0},
      {-4, 15, 0, 28, "volumes 0 10%%%", 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.music) + " " + std::to_string(c.effects));
    TSettingsFile s = threePlayers();
    // CurrentProfile is set to 0 so it stays in range even with no profiles; slots past three hold
    // default profiles.
    s.ProfileCount = c.profiles;
    s.CurrentProfile = 0;
    s.MusicVolume = c.music;
    s.EffectsVolume = c.effects;
    const std::string text = settingsFileText(s);
    EXPECT_EQ(lineCount(text), c.lines);
    EXPECT_EQ(settingsFileValues(s).back(), c.value);
    const TSettingsRead read = parseSettingsFile(text);
    EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
    EXPECT_EQ(read.Settings.MusicVolume, c.readMusic);
    EXPECT_EQ(read.Settings.EffectsVolume, c.readEffects);
    EXPECT_EQ(read.Settings.ProfileCount, std::min(c.profiles, MaxProfiles));
    expectSound(read.Settings);
  }
}

// A file from before the volumes were kept is sound and at full volume.
TEST(SaveFiles, AFileWithoutTheVolumesLineIsAtFullVolume) {
  const TSettingsRead read = parseSettingsFile(fixture("config_three_players.cfg"));
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
  EXPECT_EQ(read.Settings.MusicVolume, FullVolume);
  EXPECT_EQ(read.Settings.EffectsVolume, FullVolume);
  EXPECT_EQ(TSettingsFile{}.MusicVolume, FullVolume);
  EXPECT_EQ(TSettingsFile{}.EffectsVolume, FullVolume);
}

// A damaged volume keeps full volume, the other one is kept, and the line is
// told once.
TEST(SaveFiles, ADamagedVolumeKeepsFullVolume) {
  const struct {
    std::string value;
    std::int32_t music, effects;
    std::string what;
  } cases[] = {
      {"volumes 4 x", 4, 10, NotANumber},    {"volumes x 4", 10, 4, NotANumber},
      {"volumes 11 3", 10, 3, OutOfRange},   {"volumes 3 -1", 3, 10, OutOfRange},
      {"volumes -1 99", 10, 10, OutOfRange}, {"volumes 6", 6, 10, NotANumber},
      {"volumes ", 10, 10, NotANumber},      {"volumes 5 5 5", 5, 10, NotANumber},
      {"volumes  5 5", 10, 10, NotANumber},  {"volumes 2147483648 1", 10, 1, NotANumber},
  };
  std::vector<std::string> lines = linesOf(fixture("config_three_players.cfg"));
  lines.push_back("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    lines.back() = EncodeText(paddedText(c.value, 5));
    const TSettingsRead read = parseSettingsFile(joinLines(lines));
    TSettingsFile expected = threePlayers();
    expected.MusicVolume = c.music;
    expected.EffectsVolume = c.effects;
    EXPECT_EQ(read.Settings, expected);
    EXPECT_EQ(read.Problems, (std::vector<TFileProblem>{{46, c.what}}));
    expectSound(read.Settings);
  }
}

// Only the tag tells the volumes' line: it is never read as a profile's, and
// no other last line is read as the volumes.
TEST(SaveFiles, TheVolumesLineIsToldByItsTagWhateverTheCountSays) {
  std::vector<std::string> lines = linesOf(fixture("config_three_players.cfg"));
  const std::string volumes = EncodeText(paddedText("volumes 3 8", 5));
  // The tag is matched exactly, so "Volumes 3 8" is ignored without a problem.
  const struct {
    std::string what;
    std::function<void(std::vector<std::string>&)> change;
    std::function<void(TSettingsFile&)> expect;
    std::vector<TFileProblem> problems;
  } cases[] = {
      {"a count that is no number: the records are counted without the line",
       [&](std::vector<std::string>& l) {
         // With a count that is not a number the three records present are kept, and the volumes
         // line after them is not taken as a fourth.
         l[25] = EncodeText("x%%%%%%%%%");
         l.push_back(volumes);
       },
       [](TSettingsFile& s) {
         s.MusicVolume = 3;
         s.EffectsVolume = 8;
       },
       {{26, NotANumber}}},
      {"a count below the records",
       [&](std::vector<std::string>& l) {
         // A count of 2 ignores Bo's record, yet the volumes line at the end is still read by its
         // tag.
         l[25] = EncodeText("2%%%%%%%%%");
         l.push_back(volumes);
       },
       [](TSettingsFile& s) {
         s.ProfileCount = 2;
         s.Profiles[2] = {};
         s.MusicVolume = 3;
         s.EffectsVolume = 8;
       },
       {}},
      {"the last record cut short: it ends before the volumes",
       [&](std::vector<std::string>& l) {
         l.resize(41);
         l.push_back(volumes);
       },
       [](TSettingsFile& s) {
         // Only Bo's name and cars are left: the rest is stage 0's.
         s.Profiles[2] = {"Bo", 5, 3, 0, 300, 0};
         s.MusicVolume = 3;
         s.EffectsVolume = 8;
       },
       {{42, EndsEarly}}},
      {"the line is not the last",
       [&](std::vector<std::string>& l) {
         // A value after the volumes line makes it no longer last, so it is not read, and the
         // extra line is no problem.
         l.push_back(volumes);
         l.push_back(EncodeText("7%%%%%%%%%"));
       },
       [](TSettingsFile&) {},
       {}},
      {"a last line without the tag",
       [&](std::vector<std::string>& l) { l.push_back(EncodeText(paddedText("Volumes 3 8", 5))); },
       [](TSettingsFile&) {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> changed = lines;
    c.change(changed);
    const TSettingsRead read = parseSettingsFile(joinLines(changed));
    TSettingsFile expected = threePlayers();
    c.expect(expected);
    EXPECT_EQ(read.Settings, expected);
    EXPECT_EQ(read.Problems, c.problems);
    expectSound(read.Settings);
  }
}

// The difficulties' line: only when a player in use is off Normal, a letter
// a profile in slot order, after the profiles and before the volumes; read
// back as written. A file without it (every file from before) is all Normal.
TEST(SaveFiles, TheDifficultiesLineFollowsTheProfilesOnlyOffNormal) {
  // Each profile in use adds one letter, E, N or H, in slot order. The line is written only when
  // some letter is not N, after the profiles and before any volumes line, padded to 5.
  const TDifficulty E = TDifficulty::Easy, N = TDifficulty::Normal, H = TDifficulty::Hard;
  const struct {
    std::array<TDifficulty, 3> difficulties;
    std::int32_t music;
    std::size_t lines;
    std::vector<std::string> tail;  // the values of the last lines
  } cases[] = {
      {{N, N, N}, 10, 45, {"9%%%%%%%%%"}},
      {{E, N, H}, 10, 46, {"9%%%%%%%%%", "difficulty ENH%"}},
      {{N, N, H}, 7, 47, {"difficulty NNH%", "volumes 7 10%%%"}},
      {{H, H, H}, 10, 46, {"difficulty HHH%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail.back());
    TSettingsFile s = threePlayers();
    for (std::size_t slot = 0; slot < 3; ++slot)
      s.Profiles[slot].Difficulty = c.difficulties[slot];
    s.MusicVolume = c.music;
    const std::string text = settingsFileText(s);
    EXPECT_EQ(lineCount(text), c.lines);
    const std::vector<std::string> values = settingsFileValues(s);
    EXPECT_EQ(std::vector<std::string>(values.end() - static_cast<std::ptrdiff_t>(c.tail.size()),
                                       values.end()),
              c.tail);
    const TSettingsRead read = parseSettingsFile(text);
    EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
    EXPECT_EQ(read.Settings, s);
    expectSound(read.Settings);
  }
  // The fixture has no difficulty line, so every slot reads as Normal, unused ones included.
  const TSettingsRead old = parseSettingsFile(fixture("config_three_players.cfg"));
  for (const TPlayerProfile& profile : old.Settings.Profiles)
    EXPECT_EQ(profile.Difficulty, N);
}

// A damaged line: each player with a sound letter keeps it, the others race
// at Normal, and the line is told once. Only the tag tells the line, after
// the volumes' or before them.
TEST(SaveFiles, ADamagedDifficultyIsNormalAndTold) {
  const std::string NotADifficulty = "a difficulty that is not E, N or H";
  const std::string NotOneEach = "not one difficulty for every player";
  const TDifficulty E = TDifficulty::Easy, N = TDifficulty::Normal, H = TDifficulty::Hard;
  const std::string volumes = EncodeText(paddedText("volumes 3 8", 5));
  // A letter outside E, N and H, lower case included, puts only that player at Normal. Too few
  // letters leave the rest at Normal, extra ones are ignored, and no letters at all count as too
  // few. Either order with the volumes line reads both, and a capitalised tag is ignored.
  const struct {
    std::vector<std::string> tail;  // the lines after the profiles, as values
    std::array<TDifficulty, 3> read;
    std::vector<TFileProblem> problems;
    bool volumesRead;
  } cases[] = {
      {{"difficulty EXH"}, {E, N, H}, {{46, NotADifficulty}}, false},
      {{"difficulty ehn"}, {N, N, N}, {{46, NotADifficulty}}, false},
      {{"difficulty HE"}, {H, E, N}, {{46, NotOneEach}}, false},
      {{"difficulty HENE"}, {H, E, N}, {{46, NotOneEach}}, false},
      {{"difficulty "}, {N, N, N}, {{46, NotOneEach}}, false},
      {{"volumes 3 8", "difficulty NEE"}, {N, E, E}, {}, true},
      {{"difficulty NEE", "volumes 3 8"}, {N, E, E}, {}, true},
      {{"Difficulty HHH"}, {N, N, N}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail.front());
    std::vector<std::string> lines = linesOf(fixture("config_three_players.cfg"));
    for (const std::string& value : c.tail)
      lines.push_back(EncodeText(paddedText(value, 5)));
    const TSettingsRead read = parseSettingsFile(joinLines(lines));
    TSettingsFile expected = threePlayers();
    for (std::size_t slot = 0; slot < 3; ++slot)
      expected.Profiles[slot].Difficulty = c.read[slot];
    if (c.volumesRead) {
      expected.MusicVolume = 3;
      expected.EffectsVolume = 8;
    }
    EXPECT_EQ(read.Settings, expected);
    EXPECT_EQ(read.Problems, c.problems);
    expectSound(read.Settings);
  }
}

// Built by hand: an over-long free text, a control character in the name,
// stray characters in a line, an empty high-score cell, 99 profiles of which
// two are begun, a negative current profile, and in the first profile a car
// count of 40, a score that is no number and a target beyond 32 bits.
TEST(SaveFiles, AHostileSettingsFileStartsWithWhatCanBeTrusted) {
  const TSettingsRead read = parseSettingsFile(fixture("config_hostile.cfg"));
  TSettingsFile expected;
  expected.ExtraInfo = "abcdefghijkl";
  expected.PlayerName = "Evil";
  expected.HighScores[0].Name = "Champion";
  expected.ProfileCount = 2;
  expected.CurrentProfile = 0;
  expected.Profiles[0] = {"Ann", 3, 7, 0, 2200, 3};
  expected.Profiles[1] = {"Zed", 2, 3, 0, 300, 0};
  EXPECT_EQ(read.Settings, expected);
  EXPECT_EQ(read.Problems, (std::vector<TFileProblem>{{4, TooLong},
                                                      {5, Unprintable},
                                                      {26, OutOfRange},
                                                      {27, OutOfRange},
                                                      {29, OutOfRange},
                                                      {31, NotANumber},
                                                      {32, NotANumber},
                                                      {37, EndsEarly}}));
  expectSound(read.Settings);
  const std::string message = damageMessage(SettingsFileName, read.Problems);
  EXPECT_NE(message.find("\"Config.cfg\""), std::string::npos) << message;
  EXPECT_NE(message.find("line 4: longer than 12 characters"), std::string::npos) << message;
  EXPECT_NE(message.find("and 3 more"), std::string::npos) << message;
  EXPECT_EQ(message.find("line 31"), std::string::npos) << "five problems are listed";
}

TEST(SaveFiles, GarbageNeverLeavesTheTables) {
  const std::string huge = EncodeText(std::string(100000, 'a'));
  // Empty text, bare line ends, zero bytes, over-long lines, too many lines and stray bytes. Each
  // must give at least one problem and settings that pass expectSound, and read as best times it
  // must keep every time in range.
  const std::string inputs[] = {
      "",
      "\r\n",
      std::string(5000, '\n'),
      "\0\0\0\0\0\0\0\0"s,
      std::string(200, 'Z') + "\r\n" + std::string(200, '0'),
      joinLines(std::vector<std::string>(27, huge)),
      joinLines(std::vector<std::string>(100, EncodeText("7%%%%%%%%%"))),
      "\xff\xfe\x00\x01\r\r\r\n\n"s,
  };
  for (const std::string& input : inputs) {
    const TSettingsRead read = parseSettingsFile(input);
    EXPECT_FALSE(read.Problems.empty());
    expectSound(read.Settings);
    const TBestTimesRead times = parseBestTimesFile(input, catalogueBestTimes());
    EXPECT_EQ(save_file_invariants::bestTimesViolations(times.BestTimes),
              std::vector<std::string>{});
  }
  // Each of the 27 lines holds 100000 letters; the extra text keeps only its first twelve.
  const TSettingsRead read = parseSettingsFile(joinLines(std::vector<std::string>(27, huge)));
  EXPECT_EQ(read.Settings.ExtraInfo, "aaaaaaaaaaaa");
}

TEST(SaveFiles, ATextEndingInPercentCannotBeStored) {
  TSettingsFile s;
  s.ExtraInfo = "100%";
  // The writer cannot tell this '%' from padding: it pads to "100%%", and reading strips both.
  EXPECT_EQ(settingsFileValues(s)[3], "100%%");
  EXPECT_EQ(s.ExtraInfo, "100%") << "writing pads a copy";
  EXPECT_EQ(parseSettingsFile(settingsFileText(s)).Settings.ExtraInfo, "100");
}

TEST(SaveFiles, BestTimesFileLineByLine) {
  const std::string text = fixture("configdat_one_best_time.cfg");
  // Twenty-five slots of hundredths, seconds and minutes make 75 lines; slot 0 holds 1:23.45 and
  // the rest the catalogue's times.
  EXPECT_EQ(lineCount(text), 75U);
  TBestTimes times = catalogueBestTimes();
  times[0] = {45, 23, 1};
  EXPECT_EQ(bestTimesFileText(times), text);
  const std::vector<std::string> lines = linesOf(text);
  EXPECT_EQ(lines[3], "60JJA995");   // slot 1: 0 hundredths
  EXPECT_EQ(lines[5], "64R30C15");   // slot 1: 1000 minutes, no time yet
  EXPECT_EQ(lines[74], "60JJA995");  // slot 24: unused

  const TBestTimesRead read = parseBestTimesFile(text, TBestTimes{});
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{});
  expectSameTimes(read.BestTimes, times);

  TTrackTable tracks;
  storeBestTimes(read.BestTimes, tracks);
  expectSameTimes(bestTimesOf(tracks), times);
}

TEST(SaveFiles, BestTimesAlwaysHave75Lines) {
  EXPECT_EQ(lineCount(bestTimesFileText(TBestTimes{})), 75U);
  // Value 2 is slot 0's minutes, 1000 for a track with no time yet; value 38 is slot 12's minutes,
  // 0 for an unused slot.
  EXPECT_EQ(bestTimesFileValues(catalogueBestTimes())[2], "1000%");
  EXPECT_EQ(bestTimesFileValues(catalogueBestTimes())[38], "0%%%%") << "slot 12 is unused";
}

TEST(SaveFiles, ADamagedBestTimeKeepsTheSlotsDefault) {
  TBestTimes sound = catalogueBestTimes();
  sound[0] = {45, 23, 1};
  sound[1] = {2, 50, 0};
  sound[2] = {99, 59, 3};
  // Slots 0 to 2 get distinct times so a fallback to the catalogue's defaults shows.
  const std::vector<std::string> lines = linesOf(bestTimesFileText(sound));
  const TBestTimes defaults = catalogueBestTimes();
  const struct {
    std::vector<std::string> lines;
    std::vector<std::size_t> defaultSlots;
    std::vector<TFileProblem> problems;
  } cases[] = {
      {{lines.begin(), lines.begin() + 7}, {2, 3, 4}, {{8, EndsEarly}}},
      {{}, {0, 1, 2}, {{1, EndsEarly}}},
  };
  for (const auto& c : cases) {
    const TBestTimesRead read = parseBestTimesFile(joinLines(c.lines), defaults);
    TBestTimes expected = sound;
    for (const std::size_t slot : c.defaultSlots)
      expected[slot] = defaults[slot];
    expectSameTimes(read.BestTimes, expected);
    EXPECT_EQ(read.Problems, c.problems);
  }
  const struct {
    std::size_t line;
    std::string value;
    std::string what;
  } damages[] = {
      {1, "100", OutOfRange}, {2, "60", OutOfRange}, {3, "1001", OutOfRange},
      {1, "-1", OutOfRange},  {2, "x", NotANumber},  {3, "", NotANumber},
  };
  for (const auto& d : damages) {
    std::vector<std::string> damaged = lines;
    damaged[d.line - 1] = EncodeText(paddedText(d.value, 5));
    const TBestTimesRead read = parseBestTimesFile(joinLines(damaged), defaults);
    TBestTimes expected = sound;
    expected[0] = defaults[0];
    expectSameTimes(read.BestTimes, expected);
    EXPECT_EQ(read.Problems,
              (std::vector<TFileProblem>{{static_cast<std::int32_t>(d.line), d.what}}));
  }
}

TEST(SaveFiles, DamageMessageNamesTheFileAndTheLines) {
  // No problems give an empty message; one problem sits in parentheses as "line N: text" inside
  // fixed sentences naming the file.
  EXPECT_EQ(damageMessage(BestTimesFileName, {}), "");
  EXPECT_EQ(damageMessage(BestTimesFileName, {{8, EndsEarly}}),
            "The file \"Configdat.cfg\" is damaged (line 8: the file ends before this line). "
            "The game goes on with what could be read and the defaults for the rest.");
  // A fault of the whole file comes first and has no line.
  EXPECT_EQ(damageMessage(SettingsFileName, {oversizeProblem(), {30, NotANumber}}),
            "The file \"Config.cfg\" is damaged (larger than 1 MiB, far more than the game "
            "writes: only its first 1 MiB was read; line 30: not a number). The game goes on with "
            "what could be read and the defaults for the rest.");
}
