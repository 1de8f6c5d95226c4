/*
 * Picks where keyboard or gamepad focus goes among on-screen stops. Up and Down step through the
 * list's order, wrapping round and skipping hidden stops. Left and Right take the nearest centre
 * on that side among stops whose vertical spans overlap the current one. When nothing qualifies,
 * the starting index comes back.
 */
#include "platform/menu_focus.h"

#include <limits>

namespace platform {

namespace {

// The overlap is strict: a stop whose top lies exactly on the other's bottom edge is not in the
// same row.
bool sameRow(const FocusStop& a, const FocusStop& b) {
  return a.top < b.top + b.height && b.top < a.top + a.height;
}

// Twice the centre, so that halves need no rounding.
int centreX2(const FocusStop& stop) {
  return 2 * stop.left + stop.width;
}

int alongOrder(std::span<const FocusStop> stops, int current, int step) {
  const int count = static_cast<int>(stops.size());
  int index = current;
  if (current < 0)
    index = step > 0 ? -1 : count;
  for (int tried = 0; tried < count; ++tried) {
    // Adding count before the second modulo turns a step back from 0 into count - 1 rather than
    // -1.
    index = ((index + step) % count + count) % count;
    if (index == current)
      break;
    if (stops[static_cast<std::size_t>(index)].visible)
      return index;
  }
  return current;
}

int alongRow(std::span<const FocusStop> stops, int current, int side) {
  if (current < 0)
    return current;
  const FocusStop& from = stops[static_cast<std::size_t>(current)];
  int best = current;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < static_cast<int>(stops.size()); ++i) {
    const FocusStop& stop = stops[static_cast<std::size_t>(i)];
    if (i == current || !stop.visible || !sameRow(from, stop))
      continue;
    const int distance = (centreX2(stop) - centreX2(from)) * side;
    // Only stops strictly on the asked side count; of two at equal distance, the lower index wins.
    if (distance > 0 && distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

int moveFocus(std::span<const FocusStop> stops, int current, FocusMove move) {
  if (stops.empty() || current >= static_cast<int>(stops.size()))
    return current;
  switch (move) {
    case FocusMove::Up:
      return alongOrder(stops, current, -1);
    case FocusMove::Down:
      return alongOrder(stops, current, +1);
    case FocusMove::Left:
      return alongRow(stops, current, -1);
    case FocusMove::Right:
      return alongRow(stops, current, +1);
  }
  return current;
}

}  // namespace platform
