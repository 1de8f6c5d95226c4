// "Controls.cfg": its text and its careful reading, and the game that reads
// it at start-up and writes it when the bindings change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/controls_file.h"
#include "platform/files.h"
#include "support/headless_game.h"

namespace controls_file_test {

namespace fs = std::filesystem;
using Pads = platform::Gamepads;
using testing_support::HeadlessGame;

const std::string Header = "vantorix-controls 1\r\n";

// Differs from the defaults in each way a line can: a car action's key, two keys on a race action,
// a key taken away, pad parts moved to other actions, and an action left with no pad part at all.
TPlayerControls changedControls() {
  TPlayerControls players = defaultPlayerControls();
  players[0].BindKey(TControlAction::Accelerate, 'W');
  players[0].BindKey(TControlAction::Ghost, vk::KeyP);
  // RaceKeys[0] is the pause action, so this pair is written as "player 1 key pause Pause Num7":
  // Numpad0 + 7 is named Num7.
  players[0].RaceKeys[0] = {vk::Pause, vk::Numpad0 + 7};
  // Key 0 takes the second handbrake's key away, and the file then says "none" for it.
  players[1].BindKey(TControlAction::SecondHandbrake, 0);
  players[2].BindKey(TControlAction::Leave, vk::Back);
  // Binding a part adds it to the action, so player 4's brake line lists LB beside DpadDown,
  // StickDown and LT.
  players[3].BindPadPart(TControlAction::Brake, Pads::LeftShoulder);
  players[3].BindPadPart(TControlAction::Pause, Pads::ButtonA);
  // Clears each part steer left had, so its line reads "player 2 pad left none".
  for (const TPadPart part : players[1].PadParts(TControlAction::SteerLeft))
    players[1].PadActions[part] = NoPadAction;
  return players;
}

// Both the defaults and a set touching every kind of line must survive a write and a read with no
// problem reported.
TEST(ControlsFile, WhatIsWrittenIsReadBackTheSame) {
  for (const TPlayerControls& players : {defaultPlayerControls(), changedControls()}) {
    const std::string text = controlsFileText(players);
    const TControlsRead read = parseControlsFile(text);
    // The streamed message is built only when the check fails, which is when Problems is not
    // empty, so front() has an entry to read.
    EXPECT_TRUE(read.Problems.empty()) << read.Problems.front().What;
    EXPECT_EQ(read.Players, players);
    // Writing what was read gives the same text again, so the written text depends only on the
    // bindings.
    EXPECT_EQ(controlsFileText(read.Players), text);
  }
}

TEST(ControlsFile, LinesAreEasyToReadAndEndWithCrLf) {
  const std::string text = controlsFileText(changedControls());
  // Actions are written as short words (handbrake2, left), keys by name (W, Pause, Num7) and pad
  // parts by their labels, and an empty binding is "none".
  for (const std::string line :
       {"vantorix-controls 1\r\n", "player 1 key accelerate W\r\n",
        "player 1 key pause Pause Num7\r\n", "player 2 key handbrake2 none\r\n",
        "player 2 pad left none\r\n", "player 1 pad accelerate DpadUp StickUp RT A\r\n",
        "player 4 pad brake DpadDown StickDown LT LB\r\n", "player 4 pad pause A Start\r\n"}) {
    // Each line is looked for anywhere in the text, so this test fixes neither the order of the
    // lines nor what else is written.
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
}

// A hand-written file: any case, extra blanks, notes, LF alone, and only the
// lines a player cared to write.
TEST(ControlsFile, ReadingToleratesWhatAPersonWouldWrite) {
  // Notes, blank lines, capitals, runs of blanks and bare LF are all accepted, and key names such
  // as uparrow and rightctrl match whatever their case.
  const TControlsRead read = parseControlsFile(
      "# mine\n\n  VANTORIX-CONTROLS   1\nPlayer 2 KEY Accelerate   uparrow\n"
      "player 1 key handbrake2 rightctrl\n"
      "player 1 pad handbrake LB\n");
  EXPECT_TRUE(read.Problems.empty()) << read.Problems.front().What;
  TPlayerControls expected = defaultPlayerControls();
  expected[1].BindKey(TControlAction::Accelerate, vk::Up);
  // A pad line replaces the action's whole set: the handbrake's default X and RB are cleared
  // before LB is bound, not kept beside it.
  expected[0].PadActions[Pads::ButtonX] = NoPadAction;
  expected[0].PadActions[Pads::RightShoulder] = NoPadAction;
  expected[0].BindPadPart(TControlAction::Handbrake, Pads::LeftShoulder);
  EXPECT_EQ(read.Players[1], expected[1]);
  // For player 1 only the pad table and the second handbrake are compared, the two things its
  // lines set.
  EXPECT_EQ(read.Players[0].PadActions, expected[0].PadActions);
  EXPECT_EQ(read.Players[0].Keys(TControlAction::SecondHandbrake),
            std::vector<std::uint16_t>{vk::RightControl});
}

// A line that cannot be used is left out whole and named; the other lines
// are still read, and what is missing keeps its default.
TEST(ControlsFile, EachFaultyLineIsNamedAndItsBindingKeepsTheDefault) {
  // what names the case in the trace, line is the faulty line, and fault is the exact text
  // expected in its problem.
  struct Case {
    const char* what;
    std::string line;
    std::string fault;
  };
  // A car action holds one key and a race action two, so "S X" and "P F1 F2" are each one key too
  // many; a part repeated within one line spoils the whole line.
  const Case cases[] = {
      {"an unknown key", "player 1 key accelerate Hyper", "no key Hyper"},
      {"two keys for a car action", "player 1 key brake S X", "too many keys"},
      {"three keys for a race action", "player 1 key pause P F1 F2", "too many keys"},
      {"no key at all", "player 1 key brake", "not a binding"},
      {"an empty pad line", "player 1 pad brake", "not a binding"},
      {"a fifth player", "player 5 key brake S", "no player 5"},
      {"player zero", "player 0 key brake S", "no player 0"},
      {"an unknown action", "player 1 key jump S", "no action jump"},
      {"neither key nor pad", "player 1 wheel brake S", "neither key nor pad"},
      {"an unknown part", "player 1 pad brake Paddle", "no pad part Paddle"},
      {"a part named twice in a line", "player 1 pad brake LB LB", "LB named twice"},
      {"cut off", "play", "not a binding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TControlsRead read = parseControlsFile(Header + c.line + "\r\nplayer 1 key ghost H\r\n");
    ASSERT_EQ(read.Problems.size(), 1U);
    // Line numbers count from 1 and include the header.
    EXPECT_EQ(read.Problems[0], (TFileProblem{2, c.fault}));
    TPlayerControls expected = defaultPlayerControls();
    expected[0].BindKey(TControlAction::Ghost, 'H');
    EXPECT_EQ(read.Players, expected);
  }
}

TEST(ControlsFile, ABindingGivenTwiceKeepsTheFirstAndAPartTheFirstLineThatNamedIt) {
  const TControlsRead read = parseControlsFile(Header +
                                               "player 1 key brake S\r\n"
                                               "player 1 key brake X\r\n"
                                               "player 1 pad pause LB\r\n"
                                               "player 1 pad ghost LB Y\r\n");
  const std::vector<TFileProblem> expected{{3, "the same binding twice"}, {5, "LB named twice"}};
  EXPECT_EQ(read.Problems, expected);
  EXPECT_EQ(read.Players[0].Keys(TControlAction::Brake), std::vector<std::uint16_t>{'S'});
  EXPECT_EQ(read.Players[0].PadParts(TControlAction::Pause),
            std::vector<TPadPart>{Pads::LeftShoulder});
  EXPECT_EQ(read.Players[0].PadParts(TControlAction::Ghost), std::vector<TPadPart>{Pads::ButtonY});
}

TEST(ControlsFile, AFileWithoutItsFirstLineIsNotTrustedAtAll) {
  const std::pair<const char*, TFileProblem> cases[] = {
      {"player 1 key accelerate W\r\n", {1, "not a controls file"}},
      {"vantorix-controls one\r\nplayer 1 key accelerate W\r\n", {1, "not a controls file"}},
      {"# a note\r\nvantorix-controls 0\r\nplayer 1 key accelerate W\r\n",
       {2, "not a controls file"}},
      {"", {0, "empty"}},
      {"# only a note\r\n", {0, "empty"}},
  };
  for (const auto& [text, fault] : cases) {
    SCOPED_TRACE(text);
    const TControlsRead read = parseControlsFile(text);
    EXPECT_EQ(read.Problems, std::vector<TFileProblem>{fault});
    EXPECT_EQ(read.Players, defaultPlayerControls());
  }
}

TEST(ControlsFile, ALaterVersionIsReadAsFarAsThisGameUnderstandsIt) {
  const TControlsRead read = parseControlsFile(
      "vantorix-controls 2\r\nplayer 1 key boost B\r\nplayer 1 wheel brake S\r\n"
      "seat 1 left\r\nplayer 1 key accelerate W\r\nplayer 9 key brake S\r\n");
  EXPECT_EQ(read.Problems, std::vector<TFileProblem>{(TFileProblem{6, "no player 9"})})
      << "a player past four is wrong in any version";
  EXPECT_EQ(read.Players[0].Keys(TControlAction::Accelerate), std::vector<std::uint16_t>{'W'});
}

// ---------------------------------------------------------------------------
// The game and its file.

void writeControlsText(const fs::path& file, const std::string& text) {
  // Binary mode writes the text byte for byte, so CRLF line ends stay as given, and trunc empties
  // an earlier file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string controlsTextOf(const fs::path& file) {
  // A file that cannot be read turns into a text no controls file holds, so the comparisons fail
  // with a readable message.
  return platform::readTextFile(file).value_or("(cannot be read)");
}

TEST(ControlsFileInGame, ThePlayersBindingsComeFromTheFile) {
  HeadlessGame game;
  // The file is written before start, because the game reads it when it starts.
  writeControlsText(game.folder() / ControlsFileName, controlsFileText(changedControls()));
  game.start();
  EXPECT_EQ(game.form().PlayerControls, changedControls());
  EXPECT_EQ(game.form().Controls.Keys(TControlAction::Accelerate), std::vector<std::uint16_t>{'W'})
      << "the race's are player 1's";
  // A sound file raises no message.
  EXPECT_TRUE(game.application().Messages().Shown().empty());
}

// The first game changes nothing, so finishing it leaves no file. The second changes one binding,
// and the file it then writes reads back to exactly the game's bindings.
TEST(ControlsFileInGame, NoFileMeansTheDefaultsAndNoFileIsWrittenUntilABindingChanges) {
  {
    HeadlessGame game;
    game.start();
    EXPECT_EQ(game.form().PlayerControls, defaultPlayerControls());
    game.finish();
    EXPECT_FALSE(fs::exists(game.folder() / ControlsFileName));
  }
  HeadlessGame game;
  game.start();
  game.form().PlayerControls[1].BindKey(TControlAction::Brake, 'X');
  game.finish();
  const TControlsRead read = parseControlsFile(controlsTextOf(game.folder() / ControlsFileName));
  EXPECT_EQ(read.Players, game.form().PlayerControls);
}

TEST(ControlsFileInGame, ADamagedFileIsKeptTheDefaultsStandInAndThePlayerIsToldOnce) {
  const std::string damaged = Header + "player 1 key accelerate W\r\nplayer 1 key brake Hyper\r\n";
  const testing_support::TempFolder players;
  const fs::path file = players.path() / ControlsFileName;
  // The damaged text is kept under this name beside the file, which is written over later.
  const fs::path copy = players.path() / "Controls.cfg.damaged";
  writeControlsText(file, damaged);
  TPlayerControls expected = defaultPlayerControls();
  expected[0].BindKey(TControlAction::Accelerate, 'W');
  {
    // Both runs share one player folder, so the second finds what the first wrote.
    HeadlessGame game(testing_support::GameSetup{.playerFolder = players.path()});
    game.start();
    const auto& shown = game.application().Messages().Shown();
    ASSERT_EQ(shown.size(), 1U);
    // The message names the file, the first bad line with its fault, and the copy.
    EXPECT_NE(shown[0].find("\"Controls.cfg\" is damaged (line 3: no key Hyper)"),
              std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find("kept as \"Controls.cfg.damaged\""), std::string::npos) << shown[0];
    EXPECT_EQ(controlsTextOf(copy), damaged);
    EXPECT_EQ(game.form().PlayerControls, expected) << "what could be read is kept";
    // Finishing rewrites the file from the mended bindings, though no binding was changed during
    // the run.
    game.finish();
    EXPECT_EQ(controlsTextOf(file), controlsFileText(expected)) << "written mended at the end";
  }
  // The next run finds a sound file and says nothing.
  HeadlessGame game(testing_support::GameSetup{.playerFolder = players.path()});
  game.start();
  EXPECT_TRUE(game.application().Messages().Shown().empty());
  EXPECT_EQ(game.form().PlayerControls, expected);
  // The second run neither removes the copy nor writes over it.
  EXPECT_EQ(controlsTextOf(copy), damaged);
}

TEST(ControlsFileInGame, AFileThatCannotBeReadIsNamedAndNeverWrittenOver) {
  HeadlessGame game;
  const fs::path file = game.folder() / ControlsFileName;
  // A directory where the file should be makes it unreadable; the message names the full path and
  // says changes will not be saved.
  fs::create_directory(file);
  game.start();
  const auto& shown = game.application().Messages().Shown();
  ASSERT_EQ(shown.size(), 1U);
  EXPECT_NE(shown[0].find("\"" + file.string() + "\""), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("will not be saved"), std::string::npos) << shown[0];
  EXPECT_EQ(game.form().PlayerControls, defaultPlayerControls());
  // A changed binding would lead to a write at finish, but here none is tried, so no second
  // message appears and the directory stays empty.
  game.form().PlayerControls[0].BindKey(TControlAction::Brake, 'S');
  game.finish();
  // shown.back() is streamed only when the count is wrong.
  EXPECT_EQ(shown.size(), 1U) << "no write was tried: " << shown.back();
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_TRUE(fs::is_empty(file));
}

}  // namespace controls_file_test
