// The replays kept in the player's folder: the last race always, the best
// race of a track only when a finished race beats it.
#include "race/replay_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/files.h"
#include "support/headless_game.h"

namespace {

TReplay finishedIn(std::uint32_t hundredths) {
  TReplay replay;
  replay.TrackName = "Data\\data2.prd";
  replay.Laps = 1;
  replay.Frames = 400;
  replay.Result = {true, hundredths, hundredths};
  replay.Records = {{251, TReplayRecordKind::Keys, replay_keys::Up}};
  return replay;
}

// A faster race of two players: the second finished too.
TReplay twoPlayersIn(std::uint32_t hundredths) {
  TReplay replay = finishedIn(hundredths);
  replay.OtherPlayerCars = {1};
  replay.OtherPlayerResults = {{true, hundredths + 100, hundredths}};
  return replay;
}

TReplay notFinished() {
  TReplay replay = finishedIn(0);
  replay.Result = {};
  return replay;
}

class ReplayStore : public ::testing::Test {
 protected:
  std::filesystem::path path(std::string_view name) const {
    return platform::gamePath(folder_.path(), name);
  }
  TKeptReplays keep(const TReplay& replay, int track = 2) {
    return keepRaceReplays(replay, track, [this](std::string_view name) { return path(name); });
  }
  std::vector<std::uint8_t> fileBytes(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  testing_support::TempFolder folder_;
};

}  // namespace

TEST_F(ReplayStore, KeepsTheLastRaceAndTheBestFinishedRaceOfEachTrack) {
  EXPECT_EQ(bestReplayName(2), "Replays\\track3-best.vxr");
  struct Step {
    TReplay replay;
    int track;
    bool best;
  };
  const std::vector<Step> steps = {
      {notFinished(), 2, false},      // no finish: the last race only
      {finishedIn(5000), 2, true},    // the first finish is the best
      {finishedIn(5000), 2, false},   // as fast is not better
      {finishedIn(6000), 2, false},   // slower
      {finishedIn(4999), 2, true},    // faster
      {twoPlayersIn(100), 2, false},  // friends racing keep no best race
      {finishedIn(9000), 3, true},    // another track has its own best
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const TKeptReplays kept = keep(steps[i].replay, steps[i].track);
    EXPECT_TRUE(kept.Last) << "step " << i;
    EXPECT_EQ(kept.Best, steps[i].best) << "step " << i;
    EXPECT_EQ(fileBytes(LastReplayName), writeReplay(steps[i].replay)) << "step " << i;
  }
  EXPECT_EQ(storedBestRaceTime(path(bestReplayName(2))), 4999u);
  EXPECT_EQ(storedBestRaceTime(path(bestReplayName(3))), 9000u);
}

TEST_F(ReplayStore, ADamagedBestReplayIsReplacedByAnyFinish) {
  keep(finishedIn(3000));
  platform::writeFileAtomically(path(bestReplayName(2)), "VXR1 and then nothing");
  EXPECT_EQ(storedBestRaceTime(path(bestReplayName(2))), std::nullopt);
  EXPECT_TRUE(keep(finishedIn(8000)).Best);
  EXPECT_EQ(storedBestRaceTime(path(bestReplayName(2))), 8000u);
}

TEST_F(ReplayStore, AFileInTheWayIsAnErrorNamingIt) {
  std::filesystem::create_directories(path(LastReplayName));
  try {
    keep(finishedIn(3000));
    ADD_FAILURE() << "a folder in the last replay's place was written over";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("last.vxr"), std::string::npos) << error.what();
  }
}
