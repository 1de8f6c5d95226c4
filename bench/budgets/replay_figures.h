#pragma once
// The replay's figures: re-running a recorded 8-lap race against the race's
// own length, and the size of its replay.
#include <vector>

#include "budget_table.h"

namespace budgets {

std::vector<Row> replayRows();

}  // namespace budgets
