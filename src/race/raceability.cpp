#include "race/raceability.h"

#include <algorithm>

#include "race/lap_rules.h"
#include "race/race_tables.h"

namespace {

using Problems = std::vector<std::string>;

// Numbers for a sentence: "2", "2 and 5", "2, 3 and 5". A long list is cut
// short: a message box has no room for a whole table.
std::string listOf(const std::vector<std::int32_t>& numbers) {
  constexpr std::size_t kShown = 8;
  const std::size_t shown = std::min(numbers.size(), kShown);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0)
      text += i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  if (numbers.size() > kShown)
    text += " and " + std::to_string(numbers.size() - kShown) + " more";
  return text;
}

// first, first + 1, first + 2, ... each once.
bool countsUpFrom(const std::vector<std::int32_t>& numbers, std::int32_t first) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] != first + static_cast<std::int32_t>(i))
      return false;
  }
  return true;
}

bool checkPath(const TRaceTables& tables, Problems& problems) {
  const std::int32_t count = tables.WaypointCount;
  if (count >= LeastWaypoints)
    return true;
  const std::string has = count <= 0   ? "no waypoints"
                          : count == 1 ? "1 waypoint"
                                       : std::to_string(count) + " waypoints";
  problems.push_back("The track has " + has + "; the opponents need a path of at least " +
                     std::to_string(LeastWaypoints) + ".");
  return false;
}

// An opponent proves its lap by the marks it has passed (lap_rules.h), so
// they must come 1, 2, 3... along the path, with kind 3 to arm the lap.
void checkMarks(const TRaceTables& tables, Problems& problems) {
  TWaypointTable waypoints = tables.Waypoints;
  TPathDistanceTable distances{};
  PrepareWaypoints(waypoints, tables.WaypointCount, distances);
  std::vector<std::int32_t> kinds;
  const std::int32_t count = boundedWaypointCount(tables.WaypointCount);
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int32_t kind = waypoints[static_cast<std::size_t>(i)].Kind;
    if (kind > 0)
      kinds.push_back(kind);
  }
  if (kinds.empty()) {
    problems.push_back(
        "None of the track's waypoints is marked; an opponent's lap is proven by marks 1, 2, 3 "
        "and on in driving order.");
  } else if (!countsUpFrom(kinds, 1)) {
    problems.push_back("The track's waypoint marks run " + listOf(kinds) +
                       " in driving order instead of 1, 2, 3 and on, each once.");
  } else if (static_cast<std::int32_t>(kinds.size()) < ArmingWaypointKind) {
    problems.push_back("The track's waypoint marks stop at " + std::to_string(kinds.size()) +
                       "; mark " + std::to_string(ArmingWaypointKind) + " arms an opponent's lap.");
  }
}

// The player proves a lap by crossing lines 0 to n - 1 in turn, with line 2
// to arm it (lap_rules.h).
void checkCheckLines(const TRaceTables& tables, Problems& problems) {
  std::vector<std::int32_t> numbers;
  for (const TTrackObject& object : tables.Objects) {
    if (object.Class == TTrackObjectClass::CheckLine)
      numbers.push_back(object.Kind);
  }
  std::sort(numbers.begin(), numbers.end());
  if (numbers.empty()) {
    problems.push_back(
        "The track has no checkpoint lines; the player's lap needs lines 0, 1, 2 and on.");
  } else if (!countsUpFrom(numbers, 0)) {
    problems.push_back("The track's checkpoint lines are numbered " + listOf(numbers) +
                       " instead of 0, 1, 2 and on, each once.");
  } else if (static_cast<std::int32_t>(numbers.size()) <= ArmingCheckLine) {
    problems.push_back("The track's checkpoint lines stop at line " +
                       std::to_string(numbers.size() - 1) + "; line " +
                       std::to_string(ArmingCheckLine) + " arms the player's lap.");
  }
}

// Every lap is counted on the one line; a second would count some twice.
void checkFinishLine(const TRaceTables& tables, Problems& problems) {
  const auto lines = std::count_if(
      tables.Objects.begin(), tables.Objects.end(),
      [](const TTrackObject& object) { return object.Class == TTrackObjectClass::FinishLine; });
  if (lines == 0) {
    problems.push_back("The track has no finish line.");
  } else if (lines > 1) {
    problems.push_back("The track has " + std::to_string(lines) + " finish lines instead of one.");
  }
}

// The opponents take slots 1 to n and the player the next; a slot the file
// never named would put a car wherever (0, 0) happens to be.
void checkGrid(const TRaceTables& tables, std::int32_t opponents, Problems& problems) {
  const std::int32_t field = std::clamp(opponents, 0, ResultPlaces - 1) + 1;
  std::vector<std::int32_t> missing;
  for (std::int32_t slot = 1; slot <= field; ++slot) {
    if (!tables.GridSlotNamed[static_cast<std::size_t>(slot)])
      missing.push_back(slot);
  }
  if (missing.empty())
    return;
  const std::string race = field == 1 ? "a race without opponents needs slot 1"
                           : field == 2
                               ? "a race with 1 opponent needs slots 1 and 2"
                               : "a race with " + std::to_string(field - 1) +
                                     " opponents needs slots 1 to " + std::to_string(field);
  problems.push_back((missing.size() == 1 ? "Grid slot " : "Grid slots ") + listOf(missing) +
                     (missing.size() == 1 ? " is" : " are") + " missing; " + race + ".");
}

}  // namespace

std::vector<std::string> raceabilityProblems(const TRaceTables& tables, std::int32_t opponents) {
  Problems problems;
  // Marks on a path too short to drive are beside the point.
  if (checkPath(tables, problems))
    checkMarks(tables, problems);
  checkCheckLines(tables, problems);
  checkFinishLine(tables, problems);
  checkGrid(tables, opponents, problems);
  return problems;
}

TRaceTables readRaceableTrack(const std::filesystem::path& file, std::int32_t opponents) {
  return raceableTrackOf(file, readTrackBytes(file), opponents);
}

TRaceTables raceableTrackOf(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                            std::int32_t opponents) {
  TRaceTables tables = buildRaceTables(parseTrackRecords(bytes));
  const std::vector<std::string> problems = raceabilityProblems(tables, opponents);
  if (!problems.empty())
    throw TTrackFileError::unraceable(file, problems);
  return tables;
}
