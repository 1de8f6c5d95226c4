/*
 * Keeps the last and the best replay of a track. keepRaceReplays encodes the replay once and
 * always writes it as the last race. It then compares the race's time with the one
 * storedBestRaceTime reads back from the track's best file.
 */
#include "race/replay_store.h"

#include <span>
#include <string_view>
#include <variant>

#include "platform/files.h"
#include "platform/game_folders.h"

std::string bestReplayName(int track) {
  // Slot 0 gives "Replays\track1-best.vxr".
  return "Replays\\track" + std::to_string(track + 1) + "-best.vxr";
}

std::optional<std::uint32_t> storedBestRaceTime(const std::filesystem::path& file) {
  const platform::FileRead read = platform::readFileAtMost(file, MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read)
    return std::nullopt;
  // The file's text is taken as the replay's bytes; a refusal counts the same as a missing file.
  const TReplayRead replay = readReplay(
      std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()));
  const TReplay* stored = std::get_if<TReplay>(&replay);
  if (stored == nullptr || !stored->Result.Finished)
    return std::nullopt;
  return stored->Result.RaceTime;
}

namespace {

void writeReplayFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  platform::makePlayerFolder(file.parent_path());
  platform::writeFileAtomically(
      file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

TKeptReplays keepRaceReplays(const TReplay& replay, int track,
                             const std::function<std::filesystem::path(std::string_view)>& path) {
  TKeptReplays kept;
  // A replay beyond the format's limits is written nowhere, and both flags stay false.
  if (!replayWriteProblem(replay).empty())
    return kept;
  const std::vector<std::uint8_t> bytes = writeReplay(replay);
  writeReplayFile(path(LastReplayName), bytes);
  kept.Last = true;
  // The best race is the ghost's and the one sent to be verified: a race of
  // one player, against the track's own field.
  if (!replay.Result.Finished || !replay.OtherPlayerCars.empty())
    return kept;
  const std::filesystem::path best = path(bestReplayName(track));
  const std::optional<std::uint32_t> stored = storedBestRaceTime(best);
  // Strictly less, so an equal time keeps the stored file. No stored time (the file is missing,
  // unreadable or unfinished) lets any finished race in.
  if (!stored || replay.Result.RaceTime < *stored) {
    writeReplayFile(best, bytes);
    kept.Best = true;
  }
  return kept;
}
