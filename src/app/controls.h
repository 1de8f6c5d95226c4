#pragma once
// Which keys drive the player's car and which work the race screen, as data.
//
// The race's rules take a TCarInput each frame (race/car_input.h); this is
// the one place where key tables become that value and where the race
// screen's own keys are named. The defaults are the game's keys: the arrows
// to drive, Space and Ctrl for the handbrake, P or F1 to pause, G for the
// ghost, Escape to leave the race. A pad reaches the same tables through the
// keys its buttons stand for (platform/gamepad.h), so it drives by the same
// bindings. A controls screen only has to change these tables.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/keys.h"
#include "race/car_input.h"

// What the race screen does with a key, outside the car.
enum class TRaceAction : std::uint8_t { Pause, Ghost, Leave };
inline constexpr int RaceActionCount = 3;

struct TControls {
  // One key per car action, in TCarAction's order.
  std::array<std::uint16_t, CarActionCount> CarKeys{vk::Up,    vk::Down,  vk::Left,
                                                    vk::Right, vk::Space, vk::Control};
  // The keys of each race action, in TRaceAction's order.
  std::array<std::vector<std::uint16_t>, RaceActionCount> RaceKeys{
      std::vector<std::uint16_t>{vk::KeyP, vk::F1}, std::vector<std::uint16_t>{vk::KeyG},
      std::vector<std::uint16_t>{vk::Escape}};

  // This frame's input for the car, from the keys held and the releases
  // waiting in the tables.
  TCarInput CarInput(const TKeyTable& down, const TKeyTable& released) const;
  // The frame took `given` and left `left`: the keys of every release it
  // acted on are cleared in the tables, held and released, as the frame
  // left them, so the next frame starts where this one ended.
  void TakeActedOn(const TCarInput& given, const TCarInput& left, TKeyTable& down,
                   TKeyTable& released) const;
  // Whether a key of `action` was let go; takes the releases of all its keys.
  bool TakeRaceAction(TRaceAction action, TKeyTable& released) const;
};
