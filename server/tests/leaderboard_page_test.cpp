/*
 * Checks the leaderboard page builders on their own, without a server: HTML escaping, JSON string
 * escaping, UTC time text, the HTML and JSON of a score board, and track boards whose times link
 * replays and show the record's laps. Each case compares exact output text, so a change of markup
 * or format shows up here first.
 */
#include "leaderboard_page.h"

#include <gtest/gtest.h>

#include <string>

namespace scoreserver {
namespace {

// Already escaped text is escaped again ("&amp;" becomes "&amp;amp;"), and non-ASCII letters and
// the empty string pass unchanged.
TEST(LeaderboardPage, HtmlEscaping) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", "Ann"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
      {"&amp;", "&amp;amp;"},
      {"Zoë", "Zoë"},
      {"", ""},
  };
  for (const auto& [text, escaped] : cases)
    EXPECT_EQ(htmlEscape(text), escaped) << text;
}

TEST(LeaderboardPage, JsonStrings) {
  const std::pair<std::string, std::string> cases[] = {
      {"Ann", "\"Ann\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {std::string("tab\there\x01"), "\"tab\\u0009here\\u0001\""},
      {"<b>&", "\"\\u003cb\\u003e\\u0026\""},
      {"Zoë", "\"Zoë\""},
      {"", "\"\""},
  };
  for (const auto& [text, json] : cases)
    EXPECT_EQ(jsonString(text), json) << text;
}

TEST(LeaderboardPage, TimesAreShownInUtc) {
  EXPECT_EQ(utcTime(0), "1970-01-01 00:00 UTC");
  // 1'700'000'000 seconds is 2023-11-14 22:13:20 UTC; the page drops the seconds, while the JSON
  // below keeps them.
  EXPECT_EQ(utcTime(1'700'000'000), "2023-11-14 22:13 UTC");
}

TEST(LeaderboardPage, RowsInOrderWithEscapedNames) {
  const std::vector<LeaderboardEntry> entries{{1, "<b>Bold</b>", 900, 1'700'000'000},
                                              {2, "Ann & Co", 40, 0}};
  const std::string page = leaderboardHtml(entries);
  // rfind at position 0 only tests whether the page starts with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0U);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  const std::size_t first = page.find(
      "<tr><td class=\"rank\">1</td><td class=\"name\">&lt;b&gt;Bold&lt;/b&gt;</td>"
      "<td class=\"score\">900</td><td class=\"date\">2023-11-14 22:13 UTC</td></tr>");
  const std::size_t second =
      page.find("<td class=\"name\">Ann &amp; Co</td><td class=\"score\">40</td>");
  ASSERT_NE(first, std::string::npos) << page;
  ASSERT_NE(second, std::string::npos) << page;
  EXPECT_LT(first, second);
  // The name's markup must not survive as a tag.
  EXPECT_EQ(page.find("<b>Bold"), std::string::npos);
  EXPECT_EQ(page.find("No scores yet"), std::string::npos);
}

TEST(LeaderboardPage, AnEmptyBoardSaysSo) {
  const std::string page = leaderboardHtml({});
  EXPECT_NE(page.find("No scores yet"), std::string::npos);
  EXPECT_EQ(page.find("<table"), std::string::npos);
}

TEST(LeaderboardPage, Json) {
  EXPECT_EQ(leaderboardJson({}), "{\"scores\":[]}\n");
  EXPECT_EQ(
      leaderboardJson({{1, "A\"n", 900, 1'700'000'000}, {2, "Bob", 40, 0}}),
      "{\"scores\":[{\"rank\":1,\"name\":\"A\\\"n\",\"score\":900,"
      "\"submitted\":\"2023-11-14T22:13:20Z\"},"
      "{\"rank\":2,\"name\":\"Bob\",\"score\":40,\"submitted\":\"1970-01-01T00:00:00Z\"}]}\n");
}

TrackBoard boardWithReplays() {
  // Track 1 with 3 laps and no entries yet, as the JSON below shows.
  TrackBoard board{1, 3, {}};
  TrackBoardEntry record{1, "Ann <3", 6234, 2011, 1'700'000'000, 17, true, {2123, 2011, 2100}};
  // Bob's entry has a replay id but its flag is false, and the expected output links nothing for
  // him: the flag decides whether a replay is shown.
  TrackBoardEntry second{2, "Bob", 6500, 2100, 0, 4, false, {}};
  board.entries = {record, second};
  return board;
}

TEST(LeaderboardPage, TrackTimesLinkTheirReplaysAndTheRecordShowsItsLaps) {
  const std::string page = leaderboardHtml({}, {boardWithReplays()});
  const std::size_t ann = page.find("<td class=\"name\">Ann &lt;3</td>");
  const std::size_t bob = page.find("<td class=\"name\">Bob</td>");
  ASSERT_NE(ann, std::string::npos) << page;
  ASSERT_NE(bob, std::string::npos) << page;
  const std::size_t link = page.find("<a href=\"replays/17\"");
  EXPECT_GT(link, ann);
  EXPECT_LT(link, bob);
  // Bob's replay is not kept: his row links nothing.
  EXPECT_EQ(page.find("replays/4"), std::string::npos);
  // Lap times are hundredths shown as m:ss:hh, so 2123 reads 0:21:23; the best lap, 2011, is set
  // in strong, with middle dots between laps.
  EXPECT_NE(page.find("<p class=\"laps\">The record's laps: 1 0:21:23 &#183; 2 "
                      "<strong>0:20:11</strong> &#183; 3 0:21:00</p>"),
            std::string::npos)
      << page;
}

TEST(LeaderboardPage, OneTracksTimesWithTheirReplaysAsJson) {
  // The race time 6234 hundredths is 62.34 seconds, shown as "1:02:34".
  EXPECT_EQ(trackReplaysJson(boardWithReplays()),
            "{\"track\":1,\"name\":" + jsonString(trackName(1)) +
                ",\"laps\":3,\"times\":["
                "{\"rank\":1,\"name\":\"Ann \\u003c3\",\"race_time\":\"1:02:34\","
                "\"race_hundredths\":6234,\"best_lap\":\"0:20:11\",\"best_lap_hundredths\":2011,"
                "\"lap_hundredths\":[2123,2011,2100],\"submitted\":\"2023-11-14T22:13:20Z\","
                "\"replay_id\":17,\"replay\":\"/replays/17\"},"
                "{\"rank\":2,\"name\":\"Bob\",\"race_time\":\"1:05:00\","
                "\"race_hundredths\":6500,\"best_lap\":\"0:21:00\",\"best_lap_hundredths\":2100,"
                "\"lap_hundredths\":[],\"submitted\":\"1970-01-01T00:00:00Z\","
                "\"replay_id\":null,\"replay\":null}]}\n");
  // A track with no times still names itself and its laps, with an empty list of times.
  EXPECT_EQ(trackReplaysJson({4, 5, {}}),
            "{\"track\":4,\"name\":" + jsonString(trackName(4)) + ",\"laps\":5,\"times\":[]}\n");
}

}  // namespace
}  // namespace scoreserver
