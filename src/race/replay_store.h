#pragma once
// The replays the game keeps in the player's files folder: "Replays/last.vxr"
// is the race just run, whatever its end, and "Replays/trackN-best.vxr" (N the
// track's slot from 1) the finished race of the best race time on that track.
// Two small files per track at most, each written whole or not at all
// (platform::writeFileAtomically), so a crash never leaves half a replay.
//
// A best replay is replaced only by a finished race of one player strictly
// faster than the one it holds (friends racing on one machine race no ghost
// and send no time); a best file that cannot be read as a replay is replaced by
// any finished race. The races are compared by the times the replays state:
// these files are the player's own, and a re-run checks a time wherever it
// counts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "race/replay_file.h"

inline constexpr std::string_view LastReplayName = "Replays\\last.vxr";
// "Replays\trackN-best.vxr" for the track in slot `track` (0-based).
std::string bestReplayName(int track);

// The best race time a best-replay file states; none when the file is not
// there, cannot be read as a replay, or states no finish.
std::optional<std::uint32_t> storedBestRaceTime(const std::filesystem::path& file);

// What keepRaceReplays wrote.
struct TKeptReplays {
  bool Last = false;
  bool Best = false;
};

// Writes the last race, and the best race of the track when `replay` beats
// the one kept. `path` turns a game path ("Replays\last.vxr") into the file
// in the player's folder. Throws std::runtime_error naming the file when a
// file cannot be written; a replay the format cannot hold is not written.
TKeptReplays keepRaceReplays(const TReplay& replay, int track,
                             const std::function<std::filesystem::path(std::string_view)>& path);
