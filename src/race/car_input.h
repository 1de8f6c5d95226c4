#pragma once
// TCarInput: what drives the player's car in one race frame, as a value.
//
// The race's rules never look at a keyboard, a pad or a key table: each frame
// is handed one of these, built by the game from the player's keys and pad
// (app/controls.h), by the autopilot, or from a replay's records. The bits
// are the replay file's own (race/replay_file.h, replay_keys), so what a frame
// was given is what a replay records and what a re-run hands back.
//
// An action is held, and its release may wait to be seen: a key let go
// between two frames still counts as let go in the next, even when it was
// pressed again meanwhile. The keyboard step of the player's car acts on every
// waiting release, and a release acted on takes the hold with it (AfterDriving);
// until the car drives (before the start signal, after the finish) releases
// keep waiting.
#include <cstdint>

#include "race/replay_file.h"

// The actions of the player's car, in the order of their bits. The handbrake
// has two keys, each its own line: letting go of one while the other is held
// leaves the brake on, and a replay keeps the two apart.
enum class TCarAction : std::uint8_t {
  Accelerate,
  Brake,
  SteerLeft,
  SteerRight,
  Handbrake,
  SecondHandbrake,
};
inline constexpr int CarActionCount = 6;

struct TCarInput {
  // replay_keys bits: held actions low, waiting releases ReleasedShift above.
  std::uint16_t Bits = 0;

  bool Held(TCarAction action) const { return (Bits & heldBit(action)) != 0; }
  bool Released(TCarAction action) const { return (Bits & releasedBit(action)) != 0; }
  // The action's key goes down: it is held.
  void Press(TCarAction action) { Bits |= heldBit(action); }
  // The action's key comes up: no longer held, and its release waits.
  void Release(TCarAction action) {
    Bits = static_cast<std::uint16_t>((Bits & ~heldBit(action)) | releasedBit(action));
  }
  // What the keyboard step leaves of this input: each waiting release has
  // been acted on and is gone, with the action's hold.
  TCarInput AfterDriving() const;

  bool operator==(const TCarInput&) const = default;

  static constexpr std::uint16_t heldBit(TCarAction action) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(action));
  }
  static constexpr std::uint16_t releasedBit(TCarAction action) {
    return static_cast<std::uint16_t>(heldBit(action) << replay_keys::ReleasedShift);
  }
};

static_assert(TCarInput::heldBit(TCarAction::Accelerate) == replay_keys::Up);
static_assert(TCarInput::heldBit(TCarAction::Brake) == replay_keys::Down);
static_assert(TCarInput::heldBit(TCarAction::SteerLeft) == replay_keys::Left);
static_assert(TCarInput::heldBit(TCarAction::SteerRight) == replay_keys::Right);
static_assert(TCarInput::heldBit(TCarAction::Handbrake) == replay_keys::Space);
static_assert(TCarInput::heldBit(TCarAction::SecondHandbrake) == replay_keys::Control);
static_assert(TCarInput::releasedBit(TCarAction::SecondHandbrake) << 1 == replay_keys::All + 1);
