#pragma once
// The keyboard's and the gamepad's focus on a page of buttons: which control
// the arrows move it to. The page lists its controls in screen order (top to
// bottom, and left to right along a row); hidden controls are passed over.
//
//   Up, Down      the previous or next control in screen order, round from
//                 the last to the first and back
//   Left, Right   the nearest control to that side in the same row (controls
//                 whose heights overlap); none there, the focus stays
#include <span>

namespace platform {

enum class FocusMove { Up, Down, Left, Right };

// A control as the focus sees it: its rectangle and whether it is shown.
struct FocusStop {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
};

// The index the focus moves to from `current` (an index of `stops`, or -1 for
// no focus yet: Down then takes the first shown control, Up the last). The
// focus may rest on a control that has been hidden since; it moves on from
// there. Answers `current` when there is nowhere to go.
int moveFocus(std::span<const FocusStop> stops, int current, FocusMove move);

}  // namespace platform
