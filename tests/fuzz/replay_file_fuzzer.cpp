// Fuzzing of the replay reader. A replay comes from a player's folder or, on
// the score server, from anyone at all; whatever its bytes, the reader either
// takes it or refuses it in one sentence, and never reads past the bytes.
//
// The rules: a replay that is read writes back to exactly the bytes it was
// read from (so nothing of the file is ignored or read two ways), it keeps
// every limit a replay has, and reading its bytes again gives the same
// replay. The libFuzzer program is built by scripts/fuzz.sh; the test build
// replays the seed corpus (tests/fuzz/corpus/replay_file).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "race/replay_file.h"

// Named, as the track file's fuzzer has rules of the same names and the test
// program may build both in one batch.
namespace replay_file_fuzz {

using Violations = std::vector<std::string>;
using Bytes = std::span<const std::uint8_t>;

void require(Violations& broken, bool holds, const std::string& what) {
  if (!holds)
    broken.push_back(what);
}

Violations violationsOf(Bytes bytes) {
  Violations broken;
  const TReplayRead read = readReplay(bytes);
  if (const auto* refused = std::get_if<TReplayRefusal>(&read)) {
    const std::string& reason = refused->Reason;
    require(broken, reason.size() > 1 && reason.size() < 200 && reason.back() == '.',
            "a refusal is not one short sentence: " + reason);
    return broken;
  }
  const TReplay& replay = std::get<TReplay>(read);
  require(broken, bytes.size() <= MostReplayBytes, "a replay longer than the limit was read");
  require(broken, replayWriteProblem(replay).empty(),
          "a replay was read that could not be written: " + replayWriteProblem(replay));
  const std::vector<std::uint8_t> written = writeReplay(replay);
  require(broken, std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == written,
          "a replay read does not write back to its bytes");
  const TReplayRead again = readReplay(written);
  const auto* reread = std::get_if<TReplay>(&again);
  require(broken, reread != nullptr && *reread == replay,
          "a written replay does not read back to the same replay");
  require(broken, replay.Frames <= MostReplayFrames, "a replay longer than the frame limit");
  require(broken, replay.RandomDraws <= MostReplayRandomDraws,
          "a replay winds the random sequence past the limit");
  for (const TReplayRecord& record : replay.Records)
    require(broken, record.Frame < replay.Frames, "a record after the race's last frame");
  return broken;
}

}  // namespace replay_file_fuzz

VANTORIX_FUZZ_ENTRY(replayFileFuzzEntry)(const std::uint8_t* data, std::size_t size) {
  using namespace replay_file_fuzz;
  return fuzz_testing::stopOnBrokenRule(violationsOf(Bytes(data, size)));
}

#ifndef VANTORIX_FUZZER
#include <gtest/gtest.h>

#include "fuzz/corpus_files.h"

TEST(ReplayFileFuzzer, TheSeedCorpusKeepsTheRules) {
  fuzz_testing::expectCorpusKeepsTheRules(
      std::string(VANTORIX_SOURCE_DIR) + "/tests/fuzz/corpus/replay_file", 6,
      [](const std::string& bytes) {
        using namespace replay_file_fuzz;
        return violationsOf(
            Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      });
}
#endif
