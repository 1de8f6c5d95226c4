// The twelve tracks the game ships, as the build compiled them: each passes
// every check a race relies on for the opponents its catalogue row races
// with, the game takes it for a race, and its lap is as long as the
// choose-track screen says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "race/raceability.h"
#include "race/track_catalogue.h"
#include "race/track_validator.h"
#include "support/headless_game.h"

namespace {

// The choose-track screen shows a track's length in metres; the road grid
// is drawn at 20 pixels to the metre (a car is about three metres long).
constexpr double kPixelsPerMetre = 20.0;

class ShippedTrack : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    std::int32_t current = 0;
    std::int32_t last = 0;
    BuildTrackCatalogue(tracks_, current, last);
  }
  const TTrackInfo& info() const { return tracks_[static_cast<std::size_t>(GetParam())]; }

  std::vector<std::uint8_t> bytes() const {
    std::string name = info().FileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    std::ifstream in(testing_support::builtGameFile(name), std::ios::binary);
    EXPECT_TRUE(in) << name << " was not built";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  TTrackTable tracks_;
};

TEST_P(ShippedTrack, PassesEveryCheckForItsOpponents) {
  const TrackReport report = validateTrack(bytes(), info().Opponents);
  std::string problems;
  for (const std::string& p : report.Problems)
    problems += "\n  " + p;
  EXPECT_TRUE(report.ok()) << info().FileName << problems;
  std::cout << info().Name << " (" << info().FileName << "): lap " << std::lround(report.LapLength)
            << " pixels, " << report.RoadPieces << " road pieces, " << report.Obstacles
            << " obstacles\n";
}

TEST_P(ShippedTrack, ItsLapIsAsLongAsTheScreenSays) {
  const TrackReport report = validateTrack(bytes(), info().Opponents);
  const double shown = std::stod(info().LengthText) * kPixelsPerMetre;
  EXPECT_NEAR(report.LapLength, shown, shown * 0.03)
      << info().Name << " shows " << info().LengthText;
}

TEST_P(ShippedTrack, CanBeRacedWithItsOpponents) {
  const std::vector<std::uint8_t> data = bytes();
  const TRaceTables tables = buildRaceTables(parseTrackRecords(data));
  EXPECT_EQ(raceabilityProblems(tables, info().Opponents), std::vector<std::string>{})
      << info().FileName;
}

INSTANTIATE_TEST_SUITE_P(Tracks, ShippedTrack, ::testing::Range(0, 12));

}  // namespace
