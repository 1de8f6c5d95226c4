#pragma once
// "Replays.cfg" in the player's files folder: the player's choices about
// replays, in the same "name=value" lines as "Online.cfg" beside the game:
//
//   ghost=on
//
// "ghost" shows the best lap of the track as a ghost car in a race (on or
// off, in any case). A missing file, a file too long to be a settings file, a
// line that cannot be used or a name it does not know leaves the default
// (the ghost on); lines starting with "#" are notes. The game writes the file
// whole (platform::writeFileAtomically) whenever the player changes a choice,
// so a damaged file lasts only until then.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::string_view ReplaySettingsName = "Replays.cfg";
// Longer than any file of these lines; what is longer is not read at all.
inline constexpr std::size_t MostReplaySettingsBytes = 4096;

struct TReplaySettings {
  bool Ghost = true;

  bool operator==(const TReplaySettings&) const = default;
};

TReplaySettings parseReplaySettings(std::string_view text);
std::string replaySettingsText(const TReplaySettings& settings);
// The defaults for a file that is missing, too long or cannot be read.
TReplaySettings loadReplaySettings(const std::filesystem::path& file);
// Throws std::runtime_error naming the file when it cannot be written.
void saveReplaySettings(const std::filesystem::path& file, const TReplaySettings& settings);
