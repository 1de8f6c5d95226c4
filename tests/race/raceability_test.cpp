/*
 * Tests raceabilityProblems, which checks a track's tables for a race with a given number of
 * opponents and returns one sentence per fault. It also tests readRaceableTrack, which reads a
 * track file into those tables and throws TTrackFileError naming the file when the track cannot be
 * raced. Each track is a list of TrackRecordSpec that the support code writes as file bytes, which
 * are then parsed and built like a file. Type 0 records are waypoints, whose number is their order
 * and whose param is their mark. Type 101 are checkpoint lines, 105 the finish line and 88 grid
 * slots.
 */
#include "race/raceability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/headless_game.h"
#include "support/race_fixture.h"

using testing_support::TrackRecordSpec;

namespace {

using Track = std::vector<TrackRecordSpec>;
using Problems = std::vector<std::string>;

// The least a race with four opponents needs: a square path with marks 1 to
// 3, checkpoint lines 0 to 2, a finish line and grid slots 1 to 5.
Track raceableTrack() {
  // Four waypoints form a square of side 1000, with orders 1 to 4; the first three carry marks 1
  // to 3 and the fourth carries none. Three lines are numbered 0 to 2, and there is one finish
  // line. Grid slots sit at x = −300 − 80 × slot, so slot 5 is at −700.
  Track track = {{0, 0, 0, 1, 1},        {0, 1000, 0, 2, 2},   {0, 1000, 1000, 3, 3},
                 {0, 0, 1000, 0, 4},     {101, 500, 0, 0, 0},  {101, 1000, 500, 0, 1},
                 {101, 500, 1000, 0, 2}, {105, -200, 0, 90, 0}};
  for (int slot = 1; slot <= 5; ++slot)
    track.push_back({88, -300 - 80 * slot, 0, 0, slot});
  return track;
}

// Going through the file bytes means the record parser runs too, as it would for a file.
TRaceTables tablesOfTrack(const Track& track) {
  const std::vector<std::uint8_t> bytes = testing_support::trackFileBytes(track);
  return buildRaceTables(parseTrackRecords(bytes));
}

void writeTrack(const std::filesystem::path& file, const Track& track) {
  const std::vector<std::uint8_t> bytes = testing_support::trackFileBytes(track);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void eraseType(Track& track, std::int32_t type) {
  std::erase_if(track, [type](const TrackRecordSpec& r) { return r.type == type; });
}

// The record of that type and number (the order of a waypoint).
TrackRecordSpec& record(Track& track, std::int32_t type, std::int32_t number) {
  // The result is dereferenced, so a record of that type and number must exist in the track.
  return *std::find_if(track.begin(), track.end(), [&](const TrackRecordSpec& r) {
    return r.type == type && r.number == number;
  });
}

struct Change {
  const char* what;
  std::function<void(Track&)> edit;
  // Four opponents unless a case says otherwise.
  std::int32_t opponents = 4;
};

}  // namespace

TEST(Raceability, EachMissingPieceIsRefusedWithItsOwnSentence) {
  struct Case {
    Change change;
    const char* problem;
  };
  // Each case makes one edit to the raceable track, so exactly one sentence is expected.
  const Case cases[] = {
      {{"no waypoints", [](Track& t) { eraseType(t, 0); }},
       "The track has no waypoints; the opponents need a path of at least 3."},
      {{"two waypoints",
        [](Track& t) {
          std::erase_if(t, [](const TrackRecordSpec& r) { return r.type == 0 && r.number > 2; });
        }},
       "The track has 2 waypoints; the opponents need a path of at least 3."},
      {{"no marks",
        [](Track& t) {
          for (TrackRecordSpec& r : t) {
            if (r.type == 0)
              r.param = 0;
          }
        }},
       "None of the track's waypoints is marked; an opponent's lap is proven by marks 1, 2, 3 "
       "and on in driving order."},
      {{"marks out of driving order",
        [](Track& t) {
          // Sorted by order after the edit, order 1 holds mark 2, order 2 mark 1 and order 3 mark
          // 3, which gives the 2, 1 and 3 in the sentence.
          record(t, 0, 1).number = 20;
          record(t, 0, 2).number = 1;
          record(t, 0, 20).number = 2;
        }},
       "The track's waypoint marks run 2, 1 and 3 in driving order instead of 1, 2, 3 and on, each "
       "once."},
      {{"a mark twice", [](Track& t) { record(t, 0, 4).param = 3; }},
       "The track's waypoint marks run 1, 2, 3 and 3 in driving order instead of 1, 2, 3 and on, "
       "each once."},
      {{"marks that stop short of 3", [](Track& t) { record(t, 0, 3).param = 0; }},
       "The track's waypoint marks stop at 2; mark 3 arms an opponent's lap."},
      {{"no checkpoint lines", [](Track& t) { eraseType(t, 101); }},
       "The track has no checkpoint lines; the player's lap needs lines 0, 1, 2 and on."},
      {{"a line numbered twice", [](Track& t) { record(t, 101, 2).number = 1; }},
       "The track's checkpoint lines are numbered 0, 1 and 1 instead of 0, 1, 2 and on, each "
       "once."},
      {{"a gap in the lines", [](Track& t) { record(t, 101, 2).number = 3; }},
       "The track's checkpoint lines are numbered 0, 1 and 3 instead of 0, 1, 2 and on, each "
       "once."},
      {{"lines that stop short of 2",
        [](Track& t) {
          std::erase_if(t, [](const TrackRecordSpec& r) { return r.type == 101 && r.number == 2; });
        }},
       "The track's checkpoint lines stop at line 1; line 2 arms the player's lap."},
      {{"a long list of lines, cut short",
        [](Track& t) {
          // Twenty lines all numbered 5: the sentence lists the first eight and counts the other
          // 12.
          eraseType(t, 101);
          for (int i = 0; i < 20; ++i)
            t.push_back({101, 500, 0, 0, 5});
        }},
       "The track's checkpoint lines are numbered 5, 5, 5, 5, 5, 5, 5, 5 and 12 more instead of "
       "0, 1, 2 and on, each once."},
      {{"no finish line", [](Track& t) { eraseType(t, 105); }}, "The track has no finish line."},
      {{"two finish lines",
        [](Track& t) {
          t.push_back({105, 3000, 0, 90, 0});
        }},
       "The track has 2 finish lines instead of one."},
      {{"only slot 1",
        [](Track& t) {
          std::erase_if(t, [](const TrackRecordSpec& r) { return r.type == 88 && r.number > 1; });
        }},
       "Grid slots 2, 3, 4 and 5 are missing; a race with 4 opponents needs slots 1 to 5."},
      {{"slot 3 missing",
        [](Track& t) {
          std::erase_if(t, [](const TrackRecordSpec& r) { return r.type == 88 && r.number == 3; });
        }},
       "Grid slot 3 is missing; a race with 4 opponents needs slots 1 to 5."},
      {{"a slot past the grid does not stand in", [](Track& t) { record(t, 88, 5).number = 10; }},
       "Grid slot 5 is missing; a race with 4 opponents needs slots 1 to 5."},
      {{"seven opponents on a grid of five", [](Track&) {}, 7},
       "Grid slots 6, 7 and 8 are missing; a race with 7 opponents needs slots 1 to 8."},
      {{"one opponent", [](Track& t) { record(t, 88, 2).number = 7; }, 1},
       "Grid slot 2 is missing; a race with 1 opponent needs slots 1 and 2."},
      {{"no grid at all", [](Track& t) { eraseType(t, 88); }, 0},
       "Grid slot 1 is missing; a race without opponents needs slot 1."},
  };
  // Each case starts from a fresh raceable track, so no edit carries into the next case.
  for (const Case& c : cases) {
    Track track = raceableTrack();
    c.change.edit(track);
    EXPECT_EQ(raceabilityProblems(tablesOfTrack(track), c.change.opponents), Problems{c.problem})
        << c.change.what;
  }
}

TEST(Raceability, ATrackWithNothingButAGridHasEveryFaultNamedButItsMarks) {
  Track track = raceableTrack();
  eraseType(track, 0);
  eraseType(track, 101);
  eraseType(track, 105);
  // Marks on a path too short to drive say nothing more.
  const Problems expected = {
      "The track has no waypoints; the opponents need a path of at least 3.",
      "The track has no checkpoint lines; the player's lap needs lines 0, 1, 2 and on.",
      "The track has no finish line."};
  // Without waypoints, a sentence about marks would add nothing, so only the three missing pieces
  // are named.
  EXPECT_EQ(raceabilityProblems(tablesOfTrack(track), 4), expected);
}

TEST(Raceability, WhatARaceNeedsAndNoMoreIsAccepted) {
  const Change cases[] = {
      {"the least a race needs", [](Track&) {}},
      {"records in reverse file order", [](Track& t) { std::reverse(t.begin(), t.end()); }},
      {"a grid slot at (0, 0) heading 0",
       [](Track& t) {
         // A slot at (0, 0) with heading 0 counts as present, so zero values are not taken for a
         // missing slot.
         record(t, 88, 3) = {88, 0, 0, 0, 3};
       }},
      {"more marks and lines",
       [](Track& t) {
         record(t, 0, 4).param = 4;
         t.push_back({101, 0, 500, 0, 3});
       }},
      {"no opponents and only slot 1",
       [](Track& t) {
         std::erase_if(t, [](const TrackRecordSpec& r) { return r.type == 88 && r.number > 1; });
       },
       0},
      {"more opponents than a race holds",
       [](Track& t) {
         // With slots 1 to 8 given, a request for 12 opponents reports no problem.
         for (int slot = 6; slot <= 8; ++slot)
           t.push_back({88, -300 - 80 * slot, 0, 0, slot});
       },
       12},
  };
  for (const Change& c : cases) {
    Track track = raceableTrack();
    c.edit(track);
    // No problems means an empty list, not a list holding an empty sentence.
    EXPECT_EQ(raceabilityProblems(tablesOfTrack(track), c.opponents), Problems{}) << c.what;
  }
}

TEST(Raceability, ReadingARaceableTrackNamesTheFileOfATrackThatCannotBeRaced) {
  testing_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "mine.prd";
  Track track = raceableTrack();
  eraseType(track, 105);
  writeTrack(file, track);
  try {
    // The track lacks a finish line, so the read must throw. The message names the file and then
    // gives the same sentence raceabilityProblems returns.
    readRaceableTrack(file, 4);
    ADD_FAILURE() << "a track without a finish line was taken";
  } catch (const TTrackFileError& error) {
    EXPECT_EQ(error.FileName(), file);
    EXPECT_EQ(std::string(error.what()), "The track file \"" + file.string() +
                                             "\" cannot be raced:\nThe track has no finish line.");
  }
  // A file that does not exist raises the same error type.
  EXPECT_THROW(readRaceableTrack(folder.path() / "nowhere.prd", 4), TTrackFileError);
}

TEST(Raceability, ARaceableTrackIsReadIntoItsTables) {
  testing_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "mine.prd";
  writeTrack(file, raceableTrack());
  const TRaceTables tables = readRaceableTrack(file, 4);
  // The raceable track has 4 waypoints, 3 of them marked, and 3 checkpoint lines. Slot 5 lands at
  // −300 − 80 × 5 = −700.
  EXPECT_EQ(tables.WaypointCount, 4);
  EXPECT_EQ(tables.MarkedWaypointCount, 3);
  EXPECT_EQ(tables.CheckLineCount, 3);
  EXPECT_DOUBLE_EQ(tables.GridSlots[5].X, -700);
}
