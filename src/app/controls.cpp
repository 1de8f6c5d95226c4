#include "app/controls.h"

TCarInput TControls::CarInput(const TKeyTable& down, const TKeyTable& released) const {
  TCarInput input;
  for (int i = 0; i < CarActionCount; ++i) {
    const auto action = static_cast<TCarAction>(i);
    const std::uint16_t key = CarKeys[static_cast<std::size_t>(i)];
    if (key >= down.size())
      continue;
    if (down[key])
      input.Bits |= TCarInput::heldBit(action);
    if (released[key])
      input.Bits |= TCarInput::releasedBit(action);
  }
  return input;
}

void TControls::TakeActedOn(const TCarInput& given, const TCarInput& left, TKeyTable& down,
                            TKeyTable& released) const {
  for (int i = 0; i < CarActionCount; ++i) {
    const auto action = static_cast<TCarAction>(i);
    const std::uint16_t key = CarKeys[static_cast<std::size_t>(i)];
    if (key >= down.size())
      continue;
    if (given.Released(action) && !left.Released(action)) {
      released[key] = false;
      down[key] = false;
    }
  }
}

bool TControls::TakeRaceAction(TRaceAction action, TKeyTable& released) const {
  bool any = false;
  for (const std::uint16_t key : RaceKeys[static_cast<std::size_t>(action)]) {
    if (key >= released.size())
      continue;
    any = any || released[key];
    released[key] = false;
  }
  return any;
}
