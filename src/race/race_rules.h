#pragma once
// The versions of the race's rules. A replay names the rules it was recorded
// under (TReplay::RulesVersion) and is re-run under those, so a change to a
// rule keeps the old rule beside the new one: the players' best races, their
// ghosts and the score server's verified times were all driven under the
// rules of their day and must come out the same race to the last bit. A new
// race is always built under the newest rules.
#include <cstdint>
#include <optional>
#include <string_view>

enum class TRaceRules : std::uint8_t {
  // "vantorix-race-1": an opponent stops where it finishes, on the racing
  // line.
  Race1 = 1,
  // "vantorix-race-2": a finished opponent rolls on and pulls over to the
  // side of the road, out of the way of the cars still racing.
  Race2 = 2,
};

inline constexpr TRaceRules NewestRaceRules = TRaceRules::Race2;

// The name a replay keeps: "vantorix-race-1", "vantorix-race-2".
constexpr std::string_view raceRulesVersion(TRaceRules rules) {
  return rules == TRaceRules::Race1 ? "vantorix-race-1" : "vantorix-race-2";
}
// The rules of that name; nothing for a name of rules this game does not
// know (newer ones, or none at all).
std::optional<TRaceRules> raceRulesNamed(std::string_view version);
