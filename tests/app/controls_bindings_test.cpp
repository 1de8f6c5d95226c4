// The players' bindings as values: the defaults, binding a key or a pad part
// anew, and the keys two actions share.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/controls.h"

namespace controls_bindings_test {

using Pads = platform::Gamepads;

// Player one's defaults equal a default-built TControls, with two pause keys and Control as the
// second handbrake. Each pad part's driving key must match the platform's default pad bindings,
// traced by part name.
TEST(ControlDefaults, PlayerOneIsTodaysGameAndItsPadTodaysPad) {
  const TControls first = defaultControls(0);
  EXPECT_EQ(first, TControls{});
  const std::vector<std::uint16_t> pause{vk::KeyP, vk::F1};
  EXPECT_EQ(first.Keys(TControlAction::Pause), pause);
  EXPECT_EQ(first.Keys(TControlAction::SecondHandbrake), std::vector<std::uint16_t>{vk::Control});
  // Every part stands for the key today's pad gives it while driving.
  const Pads::Bindings today = Pads::defaultBindings();
  for (std::size_t part = 0; part < PadPartCount; ++part) {
    SCOPED_TRACE(std::string(padPartName(static_cast<TPadPart>(part))));
    EXPECT_EQ(first.PadDrivingKey(static_cast<TPadPart>(part)), today.driving[part]);
  }
}

// Player two gets WASD plus left Shift and left Control. Every player after the first lacks the
// Pause, Ghost and Leave keys and shares the default pad actions. Players three and four have no
// key for the first CarActionCount control actions.
TEST(ControlDefaults, PlayerTwoSitsAtTheLeftAndTheOthersHavePadsOnly) {
  const TPlayerControls players = defaultPlayerControls();
  const std::array<std::uint16_t, CarActionCount> wasd{'W', 'S',           'A',
                                                       'D', vk::LeftShift, vk::LeftControl};
  EXPECT_EQ(players[1].CarKeys, wasd);
  for (int player = 1; player < MaxPlayers; ++player) {
    SCOPED_TRACE(player + 1);
    const TControls& controls = players[static_cast<std::size_t>(player)];
    for (const TRaceAction action : {TRaceAction::Pause, TRaceAction::Ghost, TRaceAction::Leave})
      EXPECT_TRUE(controls.Keys(controlActionOf(action)).empty()) << "the first player's";
    EXPECT_EQ(controls.PadActions, TControls::defaultPadActions()) << "every pad alike";
  }
  for (const std::size_t player : {2U, 3U}) {
    for (int i = 0; i < CarActionCount; ++i)
      EXPECT_TRUE(players[player].Keys(static_cast<TControlAction>(i)).empty());
  }
  EXPECT_TRUE(keyConflicts(players).empty()) << "the defaults share no key";
}

// What a player does on the controls screen, and what the bindings are after.
struct BindingCase {
  const char* what;
  std::function<void(TPlayerControls&)> change;
  std::function<void(const TPlayerControls&)> check;
};

TEST(ControlBinding, EachChangeLeavesTheBindingsAsAPlayerMeantThem) {
  const BindingCase cases[] = {
      {"accelerate on W", [](TPlayerControls& p) { p[0].BindKey(TControlAction::Accelerate, 'W'); },
       [](const TPlayerControls& p) {
         // Binding accelerate to W replaces the Up arrow: Up alone no longer accelerates and W
         // does. The right trigger now drives with W too.
         TKeyTable down{};
         const TKeyTable released{};
         down[vk::Up] = true;
         EXPECT_FALSE(p[0].CarInput(down, released).Held(TCarAction::Accelerate));
         down['W'] = true;
         EXPECT_TRUE(p[0].CarInput(down, released).Held(TCarAction::Accelerate));
         EXPECT_EQ(p[0].PadDrivingKey(Pads::RightTrigger), 'W') << "the pad follows the key";
       }},
      {"pause on Q: P and F1 both go",
       [](TPlayerControls& p) { p[0].BindKey(TControlAction::Pause, 'Q'); },
       [](const TPlayerControls& p) {
         // The new key replaces both old pause keys, so a released F1 no longer pauses and a
         // released Q does.
         EXPECT_EQ(p[0].Keys(TControlAction::Pause), std::vector<std::uint16_t>{'Q'});
         TKeyTable released{};
         released[vk::F1] = true;
         EXPECT_FALSE(p[0].TakeRaceAction(TRaceAction::Pause, released));
         released['Q'] = true;
         EXPECT_TRUE(p[0].TakeRaceAction(TRaceAction::Pause, released));
       }},
      {"X accelerates: it leaves the handbrake, which keeps the shoulder",
       [](TPlayerControls& p) { p[0].BindPadPart(TControlAction::Accelerate, Pads::ButtonX); },
       [](const TPlayerControls& p) {
         // X is appended to accelerate's pad parts, and the handbrake is left with the right
         // shoulder alone. X's driving key becomes Up.
         const std::vector<TPadPart> accelerate{Pads::DpadUp, Pads::StickUp, Pads::RightTrigger,
                                                Pads::ButtonA, Pads::ButtonX};
         EXPECT_EQ(p[0].PadParts(TControlAction::Accelerate), accelerate);
         EXPECT_EQ(p[0].PadParts(TControlAction::Handbrake),
                   std::vector<TPadPart>{Pads::RightShoulder});
         EXPECT_EQ(p[0].PadDrivingKey(Pads::ButtonX), vk::Up);
       }},
      {"the left shoulder pulls the second handbrake",
       [](TPlayerControls& p) {
         // Only p[2] is changed. The bound shoulder's driving key must be vk::padActionKey of
         // index 2 and that action's index, and p[0]'s second-handbrake parts stay empty.
         p[2].BindPadPart(TControlAction::SecondHandbrake, Pads::LeftShoulder);
       },
       [](const TPlayerControls& p) {
         EXPECT_EQ(p[2].PadParts(TControlAction::SecondHandbrake),
                   std::vector<TPadPart>{Pads::LeftShoulder});
         EXPECT_EQ(p[2].PadDrivingKey(Pads::LeftShoulder, 2),
                   vk::padActionKey(2, static_cast<std::size_t>(TControlAction::SecondHandbrake)))
             << "player 3 has no key for it: the pad's own key stands for it";
         EXPECT_EQ(p[0].PadParts(TControlAction::SecondHandbrake), std::vector<TPadPart>{})
             << "another player's pad is its own";
       }},
      {"the defaults back after changes",
       [](TPlayerControls& p) {
         p[1].BindKey(TControlAction::Brake, vk::Down);
         p[1].BindPadPart(TControlAction::Leave, Pads::ButtonA);
         // Reassigning defaultControls(1) must undo both earlier changes, so the whole table
         // equals the defaults again.
         p[1] = defaultControls(1);
       },
       [](const TPlayerControls& p) { EXPECT_EQ(p, defaultPlayerControls()); }},
  };
  for (const BindingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh defaults for each case keep one case's bindings out of the next.
    TPlayerControls players = defaultPlayerControls();
    c.change(players);
    c.check(players);
  }
}

// A key bound twice, within one player or across two, is named with each of
// its uses; the message says which.
TEST(ControlBinding, AKeyUsedTwiceIsAConflictNamingItsUses) {
  // expected lists each conflicting key with all of its uses as a player index and an action, and
  // messages holds the text conflictMessage gives for each conflict.
  struct Case {
    const char* what;
    std::function<void(TPlayerControls&)> change;
    std::vector<TKeyConflict> expected;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"the ghost on P, which pauses",
       [](TPlayerControls& p) { p[0].BindKey(TControlAction::Ghost, vk::KeyP); },
       {{vk::KeyP, {{0, TControlAction::Pause}, {0, TControlAction::Ghost}}}},
       {"P is Player 1's Pause and Player 1's Ghost on / off."}},
      {"player 2 accelerating on the first player's arrow",
       [](TPlayerControls& p) { p[1].BindKey(TControlAction::Accelerate, vk::Up); },
       {{vk::Up, {{0, TControlAction::Accelerate}, {1, TControlAction::Accelerate}}}},
       {"Up arrow is Player 1's Accelerate and Player 2's Accelerate."}},
      {"three uses of Space and one of W",
       [](TPlayerControls& p) {
         // Space is already player one's handbrake, so Leave and player four's Brake make three
         // uses. W is already player two's accelerate.
         p[0].BindKey(TControlAction::Leave, vk::Space);
         p[3].BindKey(TControlAction::Brake, vk::Space);
         p[0].BindKey(TControlAction::Accelerate, 'W');
       },
       {{vk::Space,
         {{0, TControlAction::Handbrake}, {0, TControlAction::Leave}, {3, TControlAction::Brake}}},
        {'W', {{0, TControlAction::Accelerate}, {1, TControlAction::Accelerate}}}},
       {"Space is Player 1's Handbrake, Player 1's Leave the race and Player 4's Brake / reverse.",
        "W is Player 1's Accelerate and Player 2's Accelerate."}},
      {"a key moved away ends its conflict",
       [](TPlayerControls& p) {
         // Rebinding the ghost from P to G takes P away from it, so no conflict remains.
         p[0].BindKey(TControlAction::Ghost, vk::KeyP);
         p[0].BindKey(TControlAction::Ghost, vk::KeyG);
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPlayerControls players = defaultPlayerControls();
    c.change(players);
    const std::vector<TKeyConflict> conflicts = keyConflicts(players);
    // The conflicts are compared as whole vectors, so their order matters as much as their
    // contents.
    EXPECT_EQ(conflicts, c.expected);
    std::vector<std::string> messages;
    for (const TKeyConflict& conflict : conflicts)
      messages.push_back(conflictMessage(conflict));
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(ControlNames, EveryKeyTheGameKnowsHasANameThatLeadsBackToIt) {
  // Every key code from 1 to 255 must have a non-empty name that keyOfName turns back into the
  // code, with or without its spaces. Names not of the fallback form "Key n" are counted.
  int named = 0;
  for (std::uint16_t key = 1; key < 256; ++key) {
    const std::string name = keyName(key);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(keyOfName(name), key) << name;
    std::string word = name;
    std::erase(word, ' ');
    EXPECT_EQ(keyOfName(word), key) << word;
    if (name.rfind("Key ", 0) != 0)
      ++named;
  }
  // 26 letters, 10 digits, 12 F keys, 10 number-pad keys and 4 arrows make a floor of 62 real
  // names.
  EXPECT_GE(named, 26 + 10 + 12 + 10 + 4) << "letters, digits, F keys, number pad, arrows";
  const std::pair<std::uint16_t, const char*> shown[] = {
      {'W', "W"},
      {vk::F1, "F1"},
      {vk::LeftShift, "Left Shift"},
      {vk::Up, "Up arrow"},
      {vk::Numpad0 + 5, "Num 5"},
      {200, "Key 200"},
  };
  for (const auto& [key, name] : shown)
    EXPECT_EQ(keyName(key), name);
  // keyOfName matches regardless of letter case, and both unknown and empty names give nullopt.
  EXPECT_EQ(keyOfName("leftctrl"), vk::LeftControl) << "in any case";
  EXPECT_EQ(keyOfName("Hyper"), std::nullopt);
  EXPECT_EQ(keyOfName(""), std::nullopt);
}

TEST(ControlNames, EveryPadPartHasAShownNameAndAWord) {
  // Every pad part must have a display name and a word that padPartOfWord maps back to it. A
  // lower-case word such as dpadup is accepted, and an unknown word gives nullopt.
  for (std::size_t part = 0; part < PadPartCount; ++part) {
    const auto p = static_cast<TPadPart>(part);
    EXPECT_FALSE(padPartName(p).empty());
    EXPECT_EQ(padPartOfWord(padPartWord(p)), p) << padPartWord(p);
  }
  EXPECT_EQ(padPartOfWord("dpadup"), Pads::DpadUp);
  EXPECT_EQ(padPartOfWord("Guide"), std::nullopt);
}

}  // namespace controls_bindings_test
