#pragma once
// Which keys and pad buttons each player drives with and works the race
// screen with, as data.
//
// The race's rules take a TCarInput each frame (race/car_input.h); this is
// the one place where key tables become that value and where the race
// screen's own keys are named. A player's bindings are a TControls: a key per
// car action, the keys of each race action, and the action each pad part
// does while driving. Player 1's defaults are the game's keys: the arrows to
// drive, Space and Ctrl for the handbrake, P or F1 to pause, G for the ghost,
// Escape to leave the race, and the pad as platform/gamepad.h lists it.
// Player 2 drives on W A S D with the left Shift and the left Ctrl; players 3
// and 4 have pads only. A pad reaches the key tables through the keys its
// parts stand for (PadDrivingKey), so it drives by the same bindings, and an
// action its player has no key for through the pad's own key of it; which
// pad is whose, padOwnerOf says.
//
// Each player in a race drives with its own bindings. The
// menus' own keys (Enter, Escape, the arrows) are not bindings: they always
// work the menus, so no choice here can lock a player out of them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gamepad.h"
#include "platform/keys.h"
#include "race/car_input.h"

// What the race screen does with a key, outside the car.
enum class TRaceAction : std::uint8_t { Pause, Ghost, Leave };
inline constexpr int RaceActionCount = 3;

// Every action a player binds: the car's in TCarAction's order, then the
// race screen's in TRaceAction's.
enum class TControlAction : std::uint8_t {
  Accelerate,
  Brake,
  SteerLeft,
  SteerRight,
  Handbrake,
  SecondHandbrake,
  Pause,
  Ghost,
  Leave,
};
inline constexpr int ControlActionCount = CarActionCount + RaceActionCount;

constexpr TControlAction controlActionOf(TCarAction action) {
  return static_cast<TControlAction>(action);
}
constexpr TControlAction controlActionOf(TRaceAction action) {
  return static_cast<TControlAction>(CarActionCount + static_cast<int>(action));
}
// The action's name as the controls screen shows it ("Brake / reverse").
std::string_view actionLabel(TControlAction action);

inline constexpr int MaxPlayers = 4;
// A race action holds this many keys at most (P and F1 both pause).
inline constexpr std::size_t MaxRaceKeys = 2;

using TPadPart = platform::Gamepads::Part;
inline constexpr std::size_t PadPartCount = platform::Gamepads::PartCount;
// The action of a pad part that does nothing while driving.
inline constexpr std::uint8_t NoPadAction = 0xFF;

struct TControls {
  // One key per car action, in TCarAction's order; 0 for none.
  std::array<std::uint16_t, CarActionCount> CarKeys{vk::Up,    vk::Down,  vk::Left,
                                                    vk::Right, vk::Space, vk::Control};
  // The keys of each race action, in TRaceAction's order.
  std::array<std::vector<std::uint16_t>, RaceActionCount> RaceKeys{
      std::vector<std::uint16_t>{vk::KeyP, vk::F1}, std::vector<std::uint16_t>{vk::KeyG},
      std::vector<std::uint16_t>{vk::Escape}};
  // The action (a TControlAction) each pad part does while driving, or
  // NoPadAction. A part does one action at most; an action may have several.
  std::array<std::uint8_t, PadPartCount> PadActions = defaultPadActions();

  bool operator==(const TControls&) const = default;

  // The pad of today's game: D-pad, left stick, triggers and A drive, X and
  // the right shoulder pull the handbrake, Start pauses, Y switches the
  // ghost, B leaves; the left shoulder is free.
  static std::array<std::uint8_t, PadPartCount> defaultPadActions();

  // The keys of an action, none to MaxRaceKeys.
  std::vector<std::uint16_t> Keys(TControlAction action) const;
  // The action's keys become `key` alone (0: none).
  void BindKey(TControlAction action, std::uint16_t key);
  // The parts that do an action, in PadPart order.
  std::vector<TPadPart> PadParts(TControlAction action) const;
  // The part does `action` from now on, and no longer what it did before;
  // the action's other parts keep it.
  void BindPadPart(TControlAction action, TPadPart part);
  // The key a pad part of player `player`'s pad (from 0) stands for while
  // driving: the first key of its action, or the pad's own key of the
  // action (vk::padActionKey) when the action has no key; 0 for a part that
  // does nothing.
  std::uint16_t PadDrivingKey(TPadPart part, int player = 0) const;

  // This frame's input for the car of player `player` (from 0), from the
  // keys held and the releases waiting in the tables: its bound keys and its
  // pad's own keys.
  TCarInput CarInput(const TKeyTable& down, const TKeyTable& released, int player = 0) const;
  // The frame took `given` and left `left`: the keys of every release it
  // acted on are cleared in the tables, held and released, as the frame
  // left them, so the next frame starts where this one ended.
  void TakeActedOn(const TCarInput& given, const TCarInput& left, TKeyTable& down,
                   TKeyTable& released, int player = 0) const;
  // Whether a key of `action` (or the player's pad's own key of it) was let
  // go; takes the releases of all of them.
  bool TakeRaceAction(TRaceAction action, TKeyTable& released, int player = 0) const;
};

// Every player's bindings, player 1 first.
using TPlayerControls = std::array<TControls, MaxPlayers>;

// Whose pad is the pad plugged in `pad`th (from 0) while `players` race: the
// first pad is the first player's, the next ones go to the players without
// keys of their own (the third and fourth), and then to the second player,
// who has the keyboard's left. -1: the pad drives nobody.
int padOwnerOf(std::size_t pad, int players);
// A player's defaults, from 0 for player 1.
TControls defaultControls(int player);
TPlayerControls defaultPlayerControls();

// A key bound to more than one action, by one player or several: each use,
// in player and action order.
struct TKeyUse {
  int Player = 0;  // from 0
  TControlAction Action = TControlAction::Accelerate;
  bool operator==(const TKeyUse&) const = default;
};
struct TKeyConflict {
  std::uint16_t Key = 0;
  std::vector<TKeyUse> Uses;
  bool operator==(const TKeyConflict&) const = default;
};
// In the order of the keys' codes.
std::vector<TKeyConflict> keyConflicts(const TPlayerControls& players);
// "W is Player 1's Accelerate and Player 2's Accelerate."
std::string conflictMessage(const TKeyConflict& conflict);

// A key's name as the controls screen shows it ("Left Shift", "Num 5", "W");
// a key without a name of its own shows its code ("Key 200").
std::string keyName(std::uint16_t key);
// A key from its name, as keyName gives it or without its spaces, in any case.
std::optional<std::uint16_t> keyOfName(std::string_view name);
// A pad part's name as the controls screen shows it ("D-pad up", "RT").
std::string_view padPartName(TPadPart part);
// The same name as one word, for the controls file ("DpadUp", "RT").
std::string_view padPartWord(TPadPart part);
std::optional<TPadPart> padPartOfWord(std::string_view word);
