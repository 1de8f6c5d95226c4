/*
 * Finds the rules a replay names by comparing the name with each known version.
 */
#include "race/race_rules.h"

std::optional<TRaceRules> raceRulesNamed(std::string_view version) {
  for (const TRaceRules rules : {TRaceRules::Race1, TRaceRules::Race2}) {
    if (raceRulesVersion(rules) == version)
      return rules;
  }
  return std::nullopt;
}
