#pragma once
// A player's profile: a name and the progress made so far. Up to ten exist;
// slots 0 to ProfileCount - 1 are in use in the order they were added, the
// others hold the default profile.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "race/difficulty.h"

struct TPlayerProfile {
  std::string Name;
  std::int32_t UnlockedCars = 2;
  std::int32_t UnlockedTracks = 3;
  std::int32_t Score = 0;
  std::int32_t TargetScore = 300;
  std::int32_t UnlockStage = 0;
  // How hard the opponents drive in this player's races.
  TDifficulty Difficulty = TDifficulty::Normal;

  bool operator==(const TPlayerProfile&) const = default;
};

inline constexpr std::int32_t MaxProfiles = 10;
inline constexpr std::size_t MaxNameLength = 12;
using TProfileTable = std::array<TPlayerProfile, MaxProfiles>;

// The name typed into an edit box, without its leading and trailing spaces.
std::string nameFromEdit(std::string_view text);
// A typed name can be confirmed once it holds something other than spaces.
bool nameCanBeConfirmed(std::string_view text);

// Puts a new default profile with this name into the first free slot and makes
// it current. False, and nothing changes, when all ten slots are in use.
bool addProfile(TProfileTable& Profiles, std::int32_t& ProfileCount, std::int32_t& CurrentProfile,
                std::string_view name);

// Deletes the highlighted profile: later profiles move down one slot, the
// freed last slot gets the default profile, and the current and highlighted
// slots follow the profiles they pointed at (the next one when the current
// profile itself goes, the one before when it was the last). Deleting the only
// profile leaves none in use. A highlighted slot outside the profiles in use
// deletes nothing.
void deleteProfile(TProfileTable& Profiles, std::int32_t& ProfileCount,
                   std::int32_t& CurrentProfile, std::int32_t& HighlightedProfile);
