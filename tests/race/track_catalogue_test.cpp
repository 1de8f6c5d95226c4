/*
 * Checks that BuildTrackCatalogue fills a 25-slot table with the twelve tracks and their names,
 * pictures, files, lengths, laps, opponent counts and place points. It also sets the current index
 * to 0 and the last to 11 whatever the two held before. Every track starts locked with the no-time
 * best time, even if the table held an earlier state. The slots past the twelfth stay empty with a
 * zero best time, which differs from a track's no-time value.
 */
#include "race/track_catalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// One expected track; points are the first, second and third place's points in PlacePoints order.
struct Row {
  std::string name, image, file, length;
  int laps, opponents;
  std::array<int, 3> points;
};

// The catalogue as the game ships it. The first two tracks take each other's
// picture and file.
const std::array<Row, 12> Expected = {{
    {"Track 1", "tr_track2", "Data\\data2.prd", "540.4", 5, 4, {100, 70, 50}},
    {"Track 2", "tr_track1", "Data\\data1.prd", "662.7", 6, 4, {120, 90, 80}},
    {"Track 3", "tr_track3", "Data\\data3.prd", "470.3", 5, 5, {150, 120, 100}},
    {"Track 4", "tr_track4", "Data\\data4.prd", "710.4", 5, 5, {180, 150, 130}},
    {"Track 5", "tr_track5", "Data\\data5.prd", "785.1", 6, 6, {220, 200, 180}},
    {"Track 6", "tr_track6", "Data\\data6.prd", "992.4", 5, 6, {250, 230, 200}},
    {"Track 7", "tr_track7", "Data\\data7.prd", "692.4", 6, 7, {300, 270, 250}},
    {"Track 8", "tr_track8", "Data\\data8.prd", "643.2", 5, 7, {350, 310, 260}},
    {"Track 9", "tr_track9", "Data\\data9.prd", "812.8", 6, 7, {380, 350, 310}},
    {"Track 10", "tr_track10", "Data\\data10.prd", "910.4", 7, 7, {420, 380, 350}},
    {"Track 11", "tr_track11", "Data\\data11.prd", "952.7", 8, 7, {450, 430, 410}},
    {"Track 12", "tr_track12", "Data\\data12.prd", "856.2", 8, 7, {500, 450, 420}},
}};

TEST(TrackCatalogue, HoldsTheTwelveTracksAsShipped) {
  TTrackTable tracks;
  std::int32_t current = -1, last = -1;
  BuildTrackCatalogue(tracks, current, last);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(last, 11);
  for (std::size_t i = 0; i < Expected.size(); ++i) {
    SCOPED_TRACE("track index " + std::to_string(i));
    const TTrackInfo& t = tracks[i];
    const Row& e = Expected[i];
    EXPECT_EQ(t.Name, e.name);
    EXPECT_EQ(t.ImageName, e.image);
    EXPECT_EQ(t.FileName, e.file);
    EXPECT_EQ(t.LengthText, e.length);
    EXPECT_EQ(t.Laps, e.laps);
    EXPECT_EQ(t.Opponents, e.opponents);
    EXPECT_EQ(t.PlacePoints[0], e.points[0]);
    EXPECT_EQ(t.PlacePoints[1], e.points[1]);
    EXPECT_EQ(t.PlacePoints[2], e.points[2]);
    // Results have eight rows, so at most seven opponents fit besides the player.
    EXPECT_LE(t.Opponents, 7) << "the results have eight places, one for the player";
  }
}

TEST(TrackCatalogue, StartsLockedWithoutBestTimesEvenOverAnEarlierState) {
  TTrackTable tracks;
  for (TTrackInfo& t : tracks) {
    t.Available = true;
    // Earlier state that the build must overwrite: every track unlocked and holding a time.
    t.BestTime = {12, 34, 5};
  }
  std::int32_t current = 7, last = 3;
  BuildTrackCatalogue(tracks, current, last);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(last, 11);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE("track index " + std::to_string(i));
    EXPECT_FALSE(tracks[i].Available);
    // A real track's empty best time is NoTimeMinutes with zero seconds and hundredths, not all
    // zeros.
    EXPECT_EQ(tracks[i].BestTime.Minutes, NoTimeMinutes);
    EXPECT_EQ(tracks[i].BestTime.Seconds, 0);
    EXPECT_EQ(tracks[i].BestTime.Hundredths, 0);
  }
}

TEST(TrackCatalogue, SpareSlotsStayEmptyWithAZeroBestTime) {
  TTrackTable tracks;
  std::int32_t current = 0, last = 0;
  BuildTrackCatalogue(tracks, current, last);
  // The table has 25 slots; only the first twelve are filled.
  ASSERT_EQ(tracks.size(), 25u);
  for (std::size_t i = 12; i < tracks.size(); ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_TRUE(tracks[i].Name.empty());
    EXPECT_TRUE(tracks[i].FileName.empty());
    EXPECT_FALSE(tracks[i].Available);
    // Spare slots keep all-zero times rather than NoTimeMinutes, which distinguishes them from a
    // real track with no best time.
    EXPECT_EQ(tracks[i].BestTime.Minutes, 0);
    EXPECT_EQ(tracks[i].BestTime.Seconds, 0);
    EXPECT_EQ(tracks[i].BestTime.Hundredths, 0);
    EXPECT_EQ(tracks[i].Laps, 0);
  }
}

}  // namespace
