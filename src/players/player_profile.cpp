/*
 * Edits the profile table in place. Typed names are checked and trimmed, and a new profile goes
 * into slot ProfileCount. Deleting shifts later slots down, while CurrentProfile and
 * HighlightedProfile stay on their profiles.
 */
#include "players/player_profile.h"

std::string nameFromEdit(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool nameCanBeConfirmed(std::string_view text) {
  return text.find_first_not_of(' ') != std::string_view::npos;
}

bool addProfile(TProfileTable& Profiles, std::int32_t& ProfileCount, std::int32_t& CurrentProfile,
                std::string_view name) {
  if (ProfileCount < 0 || ProfileCount >= MaxProfiles)
    return false;
  TPlayerProfile& added = Profiles[static_cast<std::size_t>(ProfileCount)];
  added = TPlayerProfile{};
  added.Name = std::string(name);
  CurrentProfile = ProfileCount;
  ++ProfileCount;
  return true;
}

void deleteProfile(TProfileTable& Profiles, std::int32_t& ProfileCount,
                   std::int32_t& CurrentProfile, std::int32_t& HighlightedProfile) {
  const std::int32_t count = ProfileCount;
  const std::int32_t deleted = HighlightedProfile;
  if (count <= 0 || count > MaxProfiles || deleted < 0 || deleted >= count)
    return;
  const auto last = static_cast<std::size_t>(count - 1);
  // Deleting slot 2 of three moves the highlight to 1, and the current profile too if it was 2.
  // Deleting the only profile leaves both indices as they are.
  if (deleted == count - 1) {
    if (count > 1) {
      if (CurrentProfile == deleted)
        --CurrentProfile;
      --HighlightedProfile;
    }
  } else {
    // A current profile past the deleted slot moves down with it. A current profile on the deleted
    // slot stays put, so it now names the profile that followed.
    if (deleted < CurrentProfile)
      --CurrentProfile;
    for (auto slot = static_cast<std::size_t>(deleted); slot < last; ++slot) {
      Profiles[slot] = Profiles[slot + 1];
    }
  }
  Profiles[last] = TPlayerProfile{};
  ProfileCount = count - 1;
}
