// The board of a track's verified times as the game reads the server's JSON,
// and the rival each ghost choice picks from it.
#include "online/track_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds one board entry as the server sends it; `id` is spliced into the JSON as written, so
// "null" gives a null replay_id and a null replay path, while a number gives a numeric id and a
// "/replays/<id>" path.
std::string boardEntry(int rank, const std::string& name, int race, int lap,
                       const std::string& id) {
  return "{\"rank\":" + std::to_string(rank) + ",\"name\":\"" + name +
         "\",\"race_time\":\"0:49:74\",\"race_hundredths\":" + std::to_string(race) +
         ",\"best_lap\":\"0:14:08\",\"best_lap_hundredths\":" + std::to_string(lap) +
         ",\"lap_hundredths\":[1949,1475,1408],\"submitted\":\"2025-12-14T16:33:20Z\"," +
         "\"replay_id\":" + id +
         ",\"replay\":" + (id == "null" ? "null" : "\"/replays/" + id + "\"") + "}";
}

// Joins the entries with commas inside the board object; with no entries "times" is an empty list,
// which the next test expects to parse as an empty board.
std::string boardOf(const std::vector<std::string>& entries) {
  std::string times;
  for (const std::string& entry : entries)
    times += (times.empty() ? "" : ",") + entry;
  return "{\"track\":1,\"name\":\"Green Valley\",\"laps\":3,\"times\":[" + times + "]}";
}

// Entries come back in the server's order with their ranks; JSON escapes in names must come out as
// the UTF-8 bytes spelled in `expected`, and a null replay_id as no id.
TEST(TrackBoard, ReadsTheServersListBestFirst) {
  const std::optional<std::vector<TBoardTime>> board =
      parseTrackBoard(boardOf({boardEntry(1, "Ann \\u003cSpeedy\\u003e", 4974, 1408, "1"),
                               boardEntry(2, "Zo\\u00eb \\ud83d\\ude00", 5012, 1500, "null"),
                               boardEntry(3, "Bob", 6000, 1900, "17")}));
  ASSERT_TRUE(board.has_value());
  const std::vector<TBoardTime> expected = {
      {1, "Ann <Speedy>", 4974, 1408, 1},
      {2, "Zo\xC3\xAB \xF0\x9F\x98\x80", 5012, 1500, std::nullopt},
      {3, "Bob", 6000, 1900, 17},
  };
  // The whole vector is compared, so rank, name, race and lap hundredths and replay id must all
  // match in every entry.
  EXPECT_EQ(*board, expected);
  const std::optional<std::vector<TBoardTime>> empty = parseTrackBoard(boardOf({}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

// One bad field anywhere makes the whole parse give no board, not a board without that entry; the
// cases also cover the size cap (a good board plus MostBoardBytes of padding), the hundred-entry
// limit, nesting depth and trailing text.
TEST(TrackBoard, AnythingButTheBoardsJsonIsNoBoard) {
  const std::string good = boardEntry(1, "Ann", 4974, 1408, "1");
  const struct {
    const char* what;
    std::string reply;
  } cases[] = {
      {"an empty reply", ""},
      {"plain text", "there is no track 13\n"},
      {"cut off", boardOf({good}).substr(0, 60)},
      {"no times", "{\"track\":1,\"laps\":3}"},
      {"times not a list", "{\"times\":{}}"},
      {"an entry not an object", boardOf({"17"})},
      {"a missing name", boardOf({"{\"rank\":1,\"race_hundredths\":1,\"best_lap_hundredths\":1,"
                                  "\"replay_id\":1}"})},
      {"a time as text", boardOf({boardEntry(1, "Ann", 4974, 1408, "\"1\"")})},
      {"a negative time", boardOf({boardEntry(1, "Ann", -5, 1408, "1")})},
      {"a fraction", boardOf({"{\"rank\":1,\"name\":\"A\",\"race_hundredths\":49.5,"
                              "\"best_lap_hundredths\":1,\"replay_id\":1}"})},
      {"the format's no time", boardOf({"{\"rank\":1,\"name\":\"A\",\"race_hundredths\":4294967295,"
                                        "\"best_lap_hundredths\":1,\"replay_id\":1}"})},
      {"an id of 0", boardOf({boardEntry(1, "Ann", 4974, 1408, "0")})},
      {"rank 0", boardOf({boardEntry(0, "Ann", 4974, 1408, "1")})},
      {"a field twice", boardOf({"{\"rank\":1,\"rank\":2,\"name\":\"A\",\"race_hundredths\":1,"
                                 "\"best_lap_hundredths\":1,\"replay_id\":1}"})},
      {"a lone surrogate", boardOf({boardEntry(1, "\\ud83d", 4974, 1408, "1")})},
      {"a raw control character", boardOf({boardEntry(1, "A\nB", 4974, 1408, "1")})},
      {"text after the board", boardOf({good}) + "x"},
      {"nested past the limit", "{\"times\":[],\"x\":[[[[[[[[[[1]]]]]]]]]]}"},
      {"more than a hundred times", boardOf(std::vector<std::string>(101, good))},
      {"over the reply's cap", boardOf({good}) + std::string(MostBoardBytes, ' ')},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(parseTrackBoard(c.reply).has_value()) << c.what;
}

// NextAbove races the slowest time that is still strictly faster than your best and has a replay:
// with 5200 the faster times are Ann 4000, Bob 4500 and Cid 5000, so Cid; 5500 ties Dee, so again
// Cid; with 4600 only Bob and Ann are faster, Bob has no replay, so Ann.
TEST(TrackBoard, EachChoiceRacesItsTime) {
  const std::vector<TBoardTime> board = {
      {1, "Ann", 4000, 1300, 1}, {2, "Bob", 4500, 1400, std::nullopt},
      {3, "Cid", 5000, 1500, 3}, {4, "Dee", 5500, 1600, 4},
      {5, "Eve", 6000, 1700, 5},
  };
  const struct {
    const char* what;
    TGhostChoice choice;
    std::optional<std::uint32_t> yourBest;
    std::optional<std::string> rival;
  } cases[] = {
      {"the record", TGhostChoice::WorldRecord, 5200, "Ann"},
      {"just above 5200", TGhostChoice::NextAbove, 5200, "Cid"},
      {"a tie is not above", TGhostChoice::NextAbove, 5500, "Cid"},
      {"above the slowest", TGhostChoice::NextAbove, 6500, "Eve"},
      {"above 4600 skips a time without its replay", TGhostChoice::NextAbove, 4600, "Ann"},
      {"nobody above the record holder: the record", TGhostChoice::NextAbove, 4000, "Ann"},
      {"no time of one's own: the slowest", TGhostChoice::NextAbove, std::nullopt, "Eve"},
      {"your best is no board time", TGhostChoice::YourBest, 5200, std::nullopt},
      {"none", TGhostChoice::None, 5200, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<TBoardTime> rival = boardRival(board, c.choice, c.yourBest);
    // Only the rival's name is compared, or no rival for YourBest and None, which never take a
    // board time.
    EXPECT_EQ(rival ? std::optional(rival->Name) : std::nullopt, c.rival) << c.what;
  }
  // A record with no replay, or an empty board, leaves WorldRecord with no rival.
  const std::vector<TBoardTime> noReplays = {{1, "Ann", 4000, 1300, std::nullopt}};
  EXPECT_FALSE(boardRival(noReplays, TGhostChoice::WorldRecord, 5000).has_value());
  EXPECT_FALSE(boardRival({}, TGhostChoice::WorldRecord, 5000).has_value());
}

// Five steps from YourBest show the four choices in their cycle and the wrap back to YourBest,
// each with the name it shows.
TEST(TrackBoard, TheChoicesGoRoundInOrder) {
  TGhostChoice choice = TGhostChoice::YourBest;
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    names.emplace_back(ghostChoiceName(choice));
    choice = nextGhostChoice(choice);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Your best", "World record", "Next above", "None",
                                             "Your best"}));
}

TEST(TrackBoard, TheAddressesAreTheServersRoutes) {
  EXPECT_EQ(trackBoardUrl("127.0.0.1:8470", 3, 5), "http://127.0.0.1:8470/tracks/3/replays?laps=5");
  EXPECT_EQ(boardReplayUrl("scores.example.org", 17), "http://scores.example.org/replays/17");
}

}  // namespace
