/*
 * Checks wrapText, which splits a text into lines no wider than a column count or a width given by
 * a measure function. It breaks at spaces and keeps the text's own line breaks; a word too wide
 * for a line is broken after a folder sign, or else anywhere; a UTF-8 sequence counts as one
 * character. MessageBoxes records every message it is given. It hands each message to a panel
 * callback when one is set, and otherwise opens a system box that holds the wrapped lines joined
 * by newlines.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::wrapText;

namespace {

using Lines = std::vector<std::string>;

// Runs of spaces shrink to one and are trimmed at the line ends, so text that is only spaces gives
// no lines. "\r\n" counts as one break and a trailing break adds no line, yet a blank line between
// two breaks stays as "". At 10 columns, "the quick" is 9 characters, and adding " brown" would
// make 15, so "brown" starts the next line.
TEST(WrapText, BreaksAtSpacesAndKeepsTheTextsOwnLines) {
  struct Case {
    const char* text;
    int columns;
    Lines lines;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"   ", 10, {}},
      {"short", 10, {"short"}},
      {"the quick brown fox", 10, {"the quick", "brown fox"}},
      {"abcde fghij", 5, {"abcde", "fghij"}},
      {"abcde fghij", 11, {"abcde fghij"}},
      {"  runs   of  spaces  ", 20, {"runs of spaces"}},
      {"one\ntwo", 20, {"one", "two"}},
      {"one\r\ntwo\r\n", 20, {"one", "two"}},
      {"a\n\nb", 20, {"a", "", "b"}},
      {"first line is long\nnext", 10, {"first line", "is long", "next"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << '"' << c.text << "\" in " << c.columns;
}

// At 16 columns the path's first 16 characters end with '/', so the break falls just after it. For
// "/a/bb/ccc/dddd" at 8 columns, the last '/' in the first 8 characters follows "bb", which gives
// "/a/bb/" (6) and then "ccc/dddd" (8). With 0 columns, the one-character minimum keeps the wrap
// moving forward.
TEST(WrapText, AWordWiderThanALineIsBrokenAfterAFolderOrElseAnywhere) {
  struct Case {
    const char* text;
    int columns;
    Lines lines;
  };
  const Case cases[] = {
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"/home/ann/games/Data/data1.oil", 16, {"/home/ann/games/", "Data/data1.oil"}},
      {"see /a/bb/ccc/dddd now", 8, {"see", "/a/bb/", "ccc/dddd", "now"}},
      {"C:\\Games\\Vantorix\\Data", 12, {"C:\\Games\\", "Vantorix\\", "Data"}},
      // A folder sign at the very start is no place to break.
      {"/abcdefgh", 4, {"/abc", "defg", "h"}},
      // However narrow, every line takes a character.
      {"abc", 0, {"a", "b", "c"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrapText(c.text, c.columns), c.lines) << '"' << c.text << "\" in " << c.columns;
}

// "h\xC3\xA9llo" is 6 bytes but 5 characters, so it fits 5 columns. Five two-byte characters at 2
// columns give 2, 2 and 1 characters, and no sequence is ever cut.
TEST(WrapText, AUtf8CharacterCountsOneAndIsNeverSplit) {
  EXPECT_EQ(wrapText("h\xC3\xA9llo w\xC3\xB6rld", 5), (Lines{"h\xC3\xA9llo", "w\xC3\xB6rld"}));
  EXPECT_EQ(wrapText("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2),
            (Lines{"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
}

// With a measure function, the limit is a width rather than a count of characters. "aa bb cc"
// measures 80 and fits exactly, but adding " dd" would exceed it. "WW bb" measures 60 + 10 + 20 =
// 90, so "WW" stands alone. A single W is 30, so at 50 only one fits on each line.
TEST(WrapText, ByAnyMeasure) {
  // Wide "W"s, narrow everything else: the same words break differently.
  const auto measure = [](std::string_view text) {
    int width = 0;
    for (char c : text)
      width += c == 'W' ? 30 : 10;
    return width;
  };
  EXPECT_EQ(wrapText("aa bb cc dd", 80, measure), (Lines{"aa bb cc", "dd"}));
  EXPECT_EQ(wrapText("WW bb cc dd", 80, measure), (Lines{"WW", "bb cc dd"}));
  EXPECT_EQ(wrapText("WWWW", 50, measure), (Lines{"W", "W", "W", "W"}));
}

// A real message: no line over the width, and not a word lost or changed.
TEST(WrapText, ALongMessageKeepsEveryWord) {
  const std::string text =
      "The file \"Config.cfg\" is damaged (line 3: the music setting is not 0 or 1; line 9: "
      "a high score is not a number; line 12: the profile count is out of range). The game "
      "goes on with what could be read and the defaults for the rest.";
  // The joined check below holds because the text has only single spaces and no word wider than a
  // line: each break then replaces exactly one space.
  const Lines lines = wrapText(text, platform::SystemBoxColumns);
  ASSERT_GE(lines.size(), 3U);
  std::string joined;
  for (const std::string& line : lines) {
    // size() counts bytes; the text is plain ASCII, so bytes and columns agree.
    EXPECT_LE(line.size(), static_cast<std::size_t>(platform::SystemBoxColumns)) << line;
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
    joined += (joined.empty() ? "" : " ") + line;
  }
  EXPECT_EQ(joined, text);
}

TEST(MessageBoxes, WithoutAPanelASystemBoxShowsTheWrappedText) {
  platform::MessageBoxes boxes;
  boxes.SetHeadless(true);
  const std::string text(40, 'a');
  // Three 40-character words come out one per line, so this test expects the system box width to
  // take one such word but not two words with the space between them.
  boxes.Show("Vantorix", text + " " + text + " " + text);
  ASSERT_EQ(boxes.Shown().size(), 1U);
  // Shown() keeps the text whole; only SystemBoxTexts() holds the wrapped form.
  EXPECT_EQ(boxes.Shown()[0], text + " " + text + " " + text) << "the record keeps the text whole";
  ASSERT_EQ(boxes.SystemBoxTexts().size(), 1U);
  EXPECT_EQ(boxes.SystemBoxTexts()[0], text + "\n" + text + "\n" + text);
}

TEST(MessageBoxes, WithAPanelEveryMessageGoesToThePanelAndNoSystemBoxOpens) {
  platform::MessageBoxes boxes;
  boxes.SetHeadless(true);
  std::vector<platform::Message> panel;
  // The panel gets a Message that carries the kind, title and text, so Show and ShowInfo can be
  // told apart by Kind.
  boxes.SetPanel([&](const platform::Message& message) { panel.push_back(message); });
  boxes.Show("Vantorix", "broken");
  boxes.ShowInfo("Vantorix", "Can't connect to server!");
  EXPECT_TRUE(boxes.SystemBoxTexts().empty());
  ASSERT_EQ(panel.size(), 2U);
  EXPECT_EQ(panel[0].Kind, platform::MessageKind::Error);
  EXPECT_EQ(panel[0].Title, "Vantorix");
  EXPECT_EQ(panel[0].Text, "broken");
  EXPECT_EQ(panel[1].Kind, platform::MessageKind::Information);
  EXPECT_EQ(panel[1].Text, "Can't connect to server!");
  // Shown() records messages no matter where they were sent.
  EXPECT_EQ(boxes.Shown(), (Lines{"broken", "Can't connect to server!"}));

  // Without the panel again (the window is gone): system boxes.
  boxes.SetPanel({});
  boxes.Show("Vantorix", "after the window");
  // After the panel is cleared, it receives nothing more. The short text fits on one line, so the
  // system box holds it unchanged.
  EXPECT_EQ(panel.size(), 2U);
  EXPECT_EQ(boxes.SystemBoxTexts(), (Lines{"after the window"}));
}

}  // namespace
