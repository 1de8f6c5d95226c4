/*
 * Clears each waiting release with its hold bit, even if re-pressed; actions only held carry over.
 */
#include "race/car_input.h"

TCarInput TCarInput::AfterDriving() const {
  TCarInput left = *this;
  for (int i = 0; i < CarActionCount; ++i) {
    const auto action = static_cast<TCarAction>(i);
    if (Released(action))
      left.Bits = static_cast<std::uint16_t>(left.Bits & ~(heldBit(action) | releasedBit(action)));
  }
  return left;
}
