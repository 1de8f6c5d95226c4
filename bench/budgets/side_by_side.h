#pragma once
// Our program beside a peer, another top-down racer installed from Debian
// ("dustrac-game" of the dustracing2d package), measured the same way in the
// same run, so the machine's speed of the day cancels out of the ratios:
// - the first window: from the program's start until its first top-level
//   window is mapped on the display, seen through the X server's own
//   notification, for both;
// - the processor a race frame costs: the whole program (every thread, from
//   /proc) over ten seconds of a race with the player's car on the grid and
//   the opponents racing, divided by the frames it draws in them (ours 90 a
//   second, the peer 60, its own setting).
// The peer runs with a home folder of its own and OpenAL's null output (it
// refuses to start without a sound device). It is needed for these rows only:
// scripts/budgets.sh installs it; without it they are skipped.
#include <filesystem>
#include <optional>
#include <vector>

#include "budget_table.h"

namespace budgets {

// The peer's program, when installed.
std::optional<std::filesystem::path> findPeer();

// The side-by-side rows: the first window and the race frame, each for both
// programs and as a ratio with its budget.
std::vector<Row> sideBySideRows(bool firstWindow, bool raceFrame);

}  // namespace budgets
