/*
 * Keeps each player's key and pad bindings and turns the shared key tables into car input and
 * race-screen actions. A TControls holds one key per car action in CarKeys, up to MaxRaceKeys per
 * race action in RaceKeys, and one action byte per pad part in PadActions; Keys and BindKey hide
 * the split between the first two. Each frame, CarInput reads held and released keys, TakeActedOn
 * clears the releases the frame used up, and TakeRaceAction takes the race screen's releases. The
 * free functions name keys and pad parts both ways for the screen and the file, and find keys
 * bound more than once.
 */
#include "app/controls.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

using Gamepads = platform::Gamepads;

struct TNamedKey {
  std::uint16_t Key;
  const char* Name;
};

// The keys whose names are not their character; letters and digits, the
// function keys and the number pad's digits are made in keyName.
constexpr TNamedKey kNamedKeys[] = {
    {vk::Back, "Backspace"},
    {vk::Tab, "Tab"},
    {vk::Return, "Enter"},
    {vk::Shift, "Shift"},
    {vk::Control, "Ctrl"},
    {vk::Menu, "Alt"},
    {vk::Pause, "Pause"},
    {vk::Capital, "Caps Lock"},
    {vk::Escape, "Escape"},
    {vk::Space, "Space"},
    {vk::Prior, "Page Up"},
    {vk::Next, "Page Down"},
    {vk::End, "End"},
    {vk::Home, "Home"},
    {vk::Left, "Left arrow"},
    {vk::Up, "Up arrow"},
    {vk::Right, "Right arrow"},
    {vk::Down, "Down arrow"},
    {44, "Print Screen"},
    {vk::Insert, "Insert"},
    {vk::Delete, "Delete"},
    {91, "Left Win"},
    {92, "Right Win"},
    {93, "Menu"},
    {106, "Num *"},
    {107, "Num +"},
    {109, "Num -"},
    {110, "Num ."},
    {111, "Num /"},
    {144, "Num Lock"},
    {145, "Scroll Lock"},
    {vk::LeftShift, "Left Shift"},
    {vk::RightShift, "Right Shift"},
    {vk::LeftControl, "Left Ctrl"},
    {vk::RightControl, "Right Ctrl"},
    {vk::LeftMenu, "Left Alt"},
    {vk::RightMenu, "Right Alt"},
    {186, ";"},
    {187, "="},
    {188, ","},
    {189, "-"},
    {190, "."},
    {191, "/"},
    {192, "`"},
    {219, "["},
    {220, "\\"},
    {221, "]"},
    {222, "'"},
};

struct TPartNames {
  const char* Shown;
  const char* Word;
};

// In Gamepads::Part's order.
constexpr TPartNames kPartNames[] = {
    {"D-pad up", "DpadUp"},
    {"D-pad down", "DpadDown"},
    {"D-pad left", "DpadLeft"},
    {"D-pad right", "DpadRight"},
    {"Stick up", "StickUp"},
    {"Stick down", "StickDown"},
    {"Stick left", "StickLeft"},
    {"Stick right", "StickRight"},
    {"RT", "RT"},
    {"LT", "LT"},
    {"A", "A"},
    {"B", "B"},
    {"X", "X"},
    {"Y", "Y"},
    {"RB", "RB"},
    {"Start", "Start"},
    {"LB", "LB"},
};
// kPartNames is indexed by the part's value, so a part added to Gamepads needs its names here in
// the same place, or this fails to build.
static_assert(std::size(kPartNames) == PadPartCount);

// Indexed by TControlAction's value, so the order must follow the enum.
constexpr const char* kActionLabels[ControlActionCount] = {
    "Accelerate",  "Brake / reverse", "Steer left",     "Steer right",    "Handbrake",
    "Handbrake 2", "Pause",           "Ghost on / off", "Leave the race",
};

// A name as the file may write it: its letters in lower case, no spaces.
std::string foldedName(std::string_view name) {
  // Only spaces are dropped, so "Num 5" and "num5" fold alike, but "Caps-Lock" folds to
  // "caps-lock" and does not match "Caps Lock".
  std::string folded;
  for (const char c : name) {
    if (c != ' ')
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return folded;
}

bool isCarAction(TControlAction action) {
  return static_cast<int>(action) < CarActionCount;
}

std::size_t raceIndex(TControlAction action) {
  // Only for race actions, which callers check with isCarAction first: Pause gives 0 and Leave
  // gives 2.
  return static_cast<std::size_t>(static_cast<int>(action) - CarActionCount);
}

}  // namespace

std::string_view actionLabel(TControlAction action) {
  return kActionLabels[static_cast<std::size_t>(action)];
}

std::array<std::uint8_t, PadPartCount> TControls::defaultPadActions() {
  std::array<std::uint8_t, PadPartCount> actions;
  // Parts left out of the binds below keep NoPadAction and do nothing while driving.
  actions.fill(NoPadAction);
  // A later bind overwrites an earlier one on the same part, so each part appears in one bind
  // only.
  const auto bind = [&actions](TControlAction action, std::initializer_list<TPadPart> parts) {
    for (const TPadPart part : parts)
      actions[part] = static_cast<std::uint8_t>(action);
  };
  bind(TControlAction::Accelerate,
       {Gamepads::DpadUp, Gamepads::StickUp, Gamepads::RightTrigger, Gamepads::ButtonA});
  bind(TControlAction::Brake, {Gamepads::DpadDown, Gamepads::StickDown, Gamepads::LeftTrigger});
  bind(TControlAction::SteerLeft, {Gamepads::DpadLeft, Gamepads::StickLeft});
  bind(TControlAction::SteerRight, {Gamepads::DpadRight, Gamepads::StickRight});
  bind(TControlAction::Handbrake, {Gamepads::ButtonX, Gamepads::RightShoulder});
  bind(TControlAction::Pause, {Gamepads::StartButton});
  bind(TControlAction::Ghost, {Gamepads::ButtonY});
  bind(TControlAction::Leave, {Gamepads::ButtonB});
  return actions;
}

std::vector<std::uint16_t> TControls::Keys(TControlAction action) const {
  if (isCarAction(action)) {
    const std::uint16_t key = CarKeys[static_cast<std::size_t>(action)];
    // A car action whose key is 0 has no keys, so callers see an empty list instead of a 0.
    return key == 0 ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{key};
  }
  return RaceKeys[raceIndex(action)];
}

void TControls::BindKey(TControlAction action, std::uint16_t key) {
  if (isCarAction(action)) {
    CarKeys[static_cast<std::size_t>(action)] = key;
    return;
  }
  std::vector<std::uint16_t>& keys = RaceKeys[raceIndex(action)];
  // The race action's previous keys are all dropped, both of them if it had two.
  keys.clear();
  if (key != 0)
    keys.push_back(key);
}

std::vector<TPadPart> TControls::PadParts(TControlAction action) const {
  std::vector<TPadPart> parts;
  // Scans every part, so the result is in part order, and empty when no part does the action.
  for (std::size_t part = 0; part < PadPartCount; ++part) {
    if (PadActions[part] == static_cast<std::uint8_t>(action))
      parts.push_back(static_cast<TPadPart>(part));
  }
  return parts;
}

void TControls::BindPadPart(TControlAction action, TPadPart part) {
  // A part out of range is ignored; otherwise the part's earlier action loses it, and the same
  // action's other parts keep it.
  if (part < PadPartCount)
    PadActions[part] = static_cast<std::uint8_t>(action);
}

namespace {

// The pad's own key of an action, 0 for a player without a pad of its own.
std::uint16_t controlsPadKey(int player, TControlAction action) {
  // A negative player has no pad, so this gives 0, which the table helpers below treat as no key.
  return player < 0
             ? 0
             : vk::padActionKey(static_cast<std::size_t>(player), static_cast<std::size_t>(action));
}

// Whether `key` is held (or let go) in the table; no key is neither.
bool controlsKeyIn(const TKeyTable& table, std::uint16_t key) {
  // Key 0 and codes beyond the table never count, so an unbound slot never reads as held or
  // released.
  return key != 0 && key < table.size() && table[key];
}

void controlsClearKey(TKeyTable& table, std::uint16_t key) {
  if (key != 0 && key < table.size())
    table[key] = false;
}

}  // namespace

std::uint16_t TControls::PadDrivingKey(TPadPart part, int player) const {
  // NoPadAction is above every action value, so the second test also catches a part that does
  // nothing.
  if (part >= PadPartCount || PadActions[part] >= ControlActionCount)
    return 0;
  const auto action = static_cast<TControlAction>(PadActions[part]);
  const std::vector<std::uint16_t> keys = Keys(action);
  // A bound key wins over the pad's own key: for Pause with keys P and F1, the part stands for P,
  // the first.
  return keys.empty() ? controlsPadKey(player, action) : keys.front();
}

TCarInput TControls::CarInput(const TKeyTable& down, const TKeyTable& released, int player) const {
  TCarInput input;
  // Each car action reads two keys, its bound key and the player's pad key; either one held or
  // released sets the matching bit.
  for (int i = 0; i < CarActionCount; ++i) {
    const auto action = static_cast<TCarAction>(i);
    const std::uint16_t key = CarKeys[static_cast<std::size_t>(i)];
    const std::uint16_t pad = controlsPadKey(player, controlActionOf(action));
    if (controlsKeyIn(down, key) || controlsKeyIn(down, pad))
      input.Bits |= TCarInput::heldBit(action);
    if (controlsKeyIn(released, key) || controlsKeyIn(released, pad))
      input.Bits |= TCarInput::releasedBit(action);
  }
  return input;
}

void TControls::TakeActedOn(const TCarInput& given, const TCarInput& left, TKeyTable& down,
                            TKeyTable& released, int player) const {
  for (int i = 0; i < CarActionCount; ++i) {
    const auto action = static_cast<TCarAction>(i);
    // Only the releases the frame took count: set in `given` and gone from `left`. A release still
    // waiting in `left` keeps its keys for the next frame.
    if (!given.Released(action) || left.Released(action))
      continue;
    for (const std::uint16_t key :
         {CarKeys[static_cast<std::size_t>(i)], controlsPadKey(player, controlActionOf(action))}) {
      // The key and the pad key are cleared in both tables, so a release used once is not seen
      // again and the key no longer reads as held.
      controlsClearKey(released, key);
      controlsClearKey(down, key);
    }
  }
}

bool TControls::TakeRaceAction(TRaceAction action, TKeyTable& released, int player) const {
  // A copy, so appending the pad key leaves the bindings alone; a pad key of 0 is passed over by
  // the helpers.
  std::vector<std::uint16_t> keys = RaceKeys[static_cast<std::size_t>(action)];
  keys.push_back(controlsPadKey(player, controlActionOf(action)));
  bool any = false;
  for (const std::uint16_t key : keys) {
    // The clear below runs for every key even after one matched, so P and F1 let go in the same
    // frame give one pause, not two.
    any = any || controlsKeyIn(released, key);
    controlsClearKey(released, key);
  }
  return any;
}

int padOwnerOf(std::size_t pad, int players) {
  // Player 1 owns pad 0, then players 3 and 4 if they race, then player 2 last. With 4 players the
  // owners are 0, 2, 3 and 1; with 2 players, 0 and 1; with 1 player, only pad 0 drives.
  std::vector<int> owners{0};
  for (int seat = 2; seat < players && seat < MaxPlayers; ++seat)
    owners.push_back(seat);
  if (players >= 2)
    owners.push_back(1);
  // A pad beyond the owners, such as pad 1 in a one-player race, drives nobody.
  return pad < owners.size() ? owners[pad] : -1;
}

TControls defaultControls(int player) {
  TControls controls;
  // Player 1 keeps the member defaults of TControls.
  if (player == 0)
    return controls;
  const std::array<std::uint16_t, CarActionCount> secondKeys{'W', 'S',           'A',
                                                             'D', vk::LeftShift, vk::LeftControl};
  // Every other player first loses all its keys, race keys included; all players keep the default
  // pad parts.
  for (int i = 0; i < ControlActionCount; ++i)
    controls.BindKey(static_cast<TControlAction>(i), 0);
  // The second player sits at the keyboard's left; the race keys are the
  // first player's, as a race is paused or left for everyone.
  if (player == 1)
    controls.CarKeys = secondKeys;
  return controls;
}

TPlayerControls defaultPlayerControls() {
  TPlayerControls players;
  for (int player = 0; player < MaxPlayers; ++player)
    players[static_cast<std::size_t>(player)] = defaultControls(player);
  return players;
}

std::vector<TKeyConflict> keyConflicts(const TPlayerControls& players) {
  // The std::map keeps the conflicts in key-code order. The same player and action using one key
  // twice, such as a race action bound twice to one key, counts once.
  std::map<std::uint16_t, std::vector<TKeyUse>> uses;
  for (int player = 0; player < MaxPlayers; ++player) {
    for (int i = 0; i < ControlActionCount; ++i) {
      const auto action = static_cast<TControlAction>(i);
      for (const std::uint16_t key : players[static_cast<std::size_t>(player)].Keys(action)) {
        std::vector<TKeyUse>& keyUses = uses[key];
        const TKeyUse use{player, action};
        if (std::find(keyUses.begin(), keyUses.end(), use) == keyUses.end())
          keyUses.push_back(use);
      }
    }
  }
  std::vector<TKeyConflict> conflicts;
  for (auto& [key, keyUses] : uses) {
    // A key with only one use is no conflict; its uses are moved out because the map is not used
    // afterwards.
    if (keyUses.size() > 1)
      conflicts.push_back({key, std::move(keyUses)});
  }
  return conflicts;
}

std::string conflictMessage(const TKeyConflict& conflict) {
  std::string text = keyName(conflict.Key) + " is ";
  for (std::size_t i = 0; i < conflict.Uses.size(); ++i) {
    // Uses are joined with commas and a final "and": three uses read "A, B and C", two read "A and
    // B".
    if (i > 0)
      text += i + 1 == conflict.Uses.size() ? " and " : ", ";
    const TKeyUse& use = conflict.Uses[i];
    text +=
        "Player " + std::to_string(use.Player + 1) + "'s " + std::string(actionLabel(use.Action));
  }
  return text + ".";
}

std::string keyName(std::uint16_t key) {
  // Letters and digits show as the character whose code is the key.
  if ((key >= vk::KeyA && key <= vk::KeyZ) || (key >= vk::Key0 && key <= vk::Key0 + 9))
    return std::string(1, static_cast<char>(key));
  if (key >= vk::F1 && key <= vk::F12)
    return "F" + std::to_string(key - vk::F1 + 1);
  if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9)
    return "Num " + std::to_string(key - vk::Numpad0);
  for (const TNamedKey& named : kNamedKeys) {
    if (named.Key == key)
      return named.Name;
  }
  // A key without a name still gets one here, so every code can be written to the file and read
  // back.
  return "Key " + std::to_string(key);
}

std::optional<std::uint16_t> keyOfName(std::string_view name) {
  const std::string folded = foldedName(name);
  // A name made only of spaces folds to nothing and matches no key.
  if (folded.empty())
    return std::nullopt;
  // Compares against every code's name from 1 up, so the lowest matching code is returned, and
  // "Key 200" comes back as 200 when that code has no other name.
  for (std::uint16_t key = 1; key < TKeyTable{}.size(); ++key) {
    if (foldedName(keyName(key)) == folded)
      return key;
  }
  return std::nullopt;
}

std::string_view padPartName(TPadPart part) {
  return part < PadPartCount ? kPartNames[part].Shown : "";
}

std::string_view padPartWord(TPadPart part) {
  return part < PadPartCount ? kPartNames[part].Word : "";
}

std::optional<TPadPart> padPartOfWord(std::string_view word) {
  const std::string folded = foldedName(word);
  // Matched after folding, so "dpadup" and "Dpad Up" both give DpadUp.
  for (std::size_t part = 0; part < PadPartCount; ++part) {
    if (foldedName(kPartNames[part].Word) == folded)
      return static_cast<TPadPart>(part);
  }
  return std::nullopt;
}
