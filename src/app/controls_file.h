#pragma once
// "Controls.cfg" among the player's files: every player's keys and pad
// buttons (app/controls.h), one line a binding, each ending with CR LF:
//
//   vantorix-controls 1
//   player 1 key accelerate UpArrow
//   player 1 key pause P F1
//   player 2 key pause none
//   player 1 pad accelerate DpadUp StickUp RT A
//
// The first line that is not empty or a note ("#...") names the file and its
// version. Then each line gives one player (1 to 4), "key" or "pad", an
// action (accelerate, brake, left, right, handbrake, handbrake2, pause,
// ghost, leave) and the action's keys (keyName without its spaces, in any
// case: one for a car action, up to two for a race action) or pad parts
// (padPartWord), or "none". A key line makes the action's keys those; a pad
// line gives the action those parts, which leave the action they had, and
// takes the action from any part it does not name.
//
// Reading never throws and never trusts the file: what is missing keeps the
// default, and a line that cannot be used is left out whole and listed as a
// fault, so the player can be told (players/save_files.h). A file of a later
// version is read as far as this game understands it: its lines of other
// kinds or actions are passed over without a fault.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls.h"
#include "players/save_files.h"

inline constexpr std::string_view ControlsFileName = "Controls.cfg";
inline constexpr std::int32_t ControlsFileVersion = 1;

std::string controlsFileText(const TPlayerControls& players);

struct TControlsRead {
  TPlayerControls Players = defaultPlayerControls();
  // Empty when the file was sound; in line order otherwise.
  std::vector<TFileProblem> Problems;
};

TControlsRead parseControlsFile(std::string_view text);
