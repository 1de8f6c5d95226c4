/*
 * Renders stored scores and verified track times two ways: one HTML page for people and JSON
 * bodies for programs. Player text is escaped before it is appended, through htmlEscape on the
 * page and jsonString in JSON. Both outputs share trackName, raceTimeText and the UTC formatting,
 * so a track or a time reads the same in each. Output is concatenated in the order entries arrive,
 * and ranks are taken from the entries rather than from their position.
 */
#include "leaderboard_page.h"

#include <algorithm>
#include <ctime>

#include "online/score_protocol.h"
#include "race/race_time.h"
#include "race/track_catalogue.h"
#include "world/race_world.h"

namespace scoreserver {

namespace {

// gmtime_r splits the seconds into UTC fields, and strftime writes them into a 64-byte buffer.
// strftime returns 0 when the text does not fit, which gives an empty string; the formats used
// here are far shorter. Example: 90 seconds gives "1970-01-01T00:01:30Z" with the ISO format.
std::string formatTime(std::int64_t secondsSince1970, const char* format) {
  const auto seconds = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

// A time's replay id in JSON: null when its replay is not kept.
std::string replayIdJson(const TrackBoardEntry& entry) {
  return entry.replayKept ? std::to_string(entry.timeId) : "null";
}

// The style rules name the classes used by the rows built below, so renaming a class means
// changing it in both places.
constexpr std::string_view PageStart = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Vantorix &#8212; best scores</title>
<style>
body { margin: 0; padding: 2em 1em; background: #10131c; color: #e8ecf4;
       font-family: "DejaVu Sans", "Liberation Sans", sans-serif; }
main { max-width: 40em; margin: 0 auto; }
h1 { margin: 0; font-size: 2.2em; letter-spacing: 0.08em; color: #ffcc33; }
p.lead { margin: 0.3em 0 1.5em; color: #9aa5bd; }
table { width: 100%; border-collapse: collapse; }
th, td { padding: 0.45em 0.7em; text-align: left; }
th { border-bottom: 2px solid #ffcc33; color: #ffcc33; font-weight: normal; }
tbody tr:nth-child(odd) { background: #181d2a; }
td.rank, td.score, th.score { text-align: right; }
td.score { font-weight: bold; }
td.date { color: #9aa5bd; font-size: 0.9em; }
td.name { overflow-wrap: anywhere; }
p.empty { color: #9aa5bd; }
h2 { margin: 2em 0 0.2em; font-size: 1.3em; color: #ffcc33; font-weight: normal; }
h3 { margin: 1.2em 0 0.4em; font-size: 1.05em; color: #e8ecf4; }
td.lap { text-align: right; color: #c8d0e0; }
p.laps { margin: 0.4em 0.7em; color: #9aa5bd; font-size: 0.9em; }
p.laps strong { color: #e8ecf4; font-weight: normal; }
footer { margin-top: 2em; color: #9aa5bd; font-size: 0.9em; }
a { color: #8cb4ff; }
</style>
</head>
<body>
<main>
<h1>VANTORIX</h1>
<p class="lead">Best scores: each player's best race total.</p>
)";

// The links are relative, so they resolve beside wherever the page itself is served.
constexpr std::string_view PageEnd =
    R"(<footer><a href="scores.json">The scores as JSON</a> &#183;
<a href="tracks.json">The track times as JSON</a></footer>
</main>
</body>
</html>
)";

}  // namespace

// Both quote kinds are replaced, so the result fits in element text and in quoted attribute values
// alike. Every other byte, including UTF-8 sequences, is copied unchanged. The reservation is only
// a lower bound, because each replaced character grows.
std::string htmlEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped.push_back(c);
    }
  }
  return escaped;
}

std::string jsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted.push_back('\\');
      quoted.push_back(c);
    } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
      // "<", ">" and "&" as well, so the text stays inert even if someone
      // pastes it into a page.
      constexpr char digits[] = "0123456789abcdef";
      quoted += "\\u00";
      quoted.push_back(digits[byte >> 4]);
      quoted.push_back(digits[byte & 0xf]);
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('"');
  return quoted;
}

std::string utcTime(std::int64_t secondsSince1970) {
  return formatTime(secondsSince1970, "%Y-%m-%d %H:%M UTC");
}

// The catalogue is rebuilt on every call, and only its table is used. Slots count from 1, so track
// 3 reads index 2. A number outside 1..TrackSlots, or a slot with an empty name, falls back to
// "Track N", for example "Track 0".
std::string trackName(std::int32_t track) {
  TTrackTable tracks{};
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  if (track >= 1 && track <= TrackSlots &&
      !tracks[static_cast<std::size_t>(track - 1)].Name.empty())
    return tracks[static_cast<std::size_t>(track - 1)].Name;
  return "Track " + std::to_string(track);
}

// This tests the file name, not the name, so it can disagree with trackName: a slot with a file
// but no name counts here yet shows as "Track N".
bool isCatalogueTrack(std::int32_t track) {
  TTrackTable tracks{};
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  return track >= 1 && track <= TrackSlots &&
         !tracks[static_cast<std::size_t>(track - 1)].FileName.empty();
}

std::string raceTimeText(std::int32_t hundredths) {
  return FormatRaceTime(raceTimeOf(static_cast<std::uint32_t>(hundredths)));
}

std::string leaderboardHtml(const std::vector<LeaderboardEntry>& entries,
                            const std::vector<TrackBoard>& tracks) {
  std::string page(PageStart);
  // An empty list gets a message instead of an empty table; the track section below is added
  // either way.
  if (entries.empty()) {
    page += "<p class=\"empty\">No scores yet. Finish a race and send yours!</p>\n";
  } else {
    page +=
        "<table id=\"scores\">\n<thead><tr><th class=\"score\">#</th><th>Player</th>"
        "<th class=\"score\">Score</th><th>Sent</th></tr></thead>\n<tbody>\n";
    for (const LeaderboardEntry& entry : entries) {
      page += "<tr><td class=\"rank\">" + std::to_string(entry.rank) + "</td><td class=\"name\">" +
              htmlEscape(entry.name) + "</td><td class=\"score\">" + std::to_string(entry.score) +
              "</td><td class=\"date\">" + utcTime(entry.submittedAt) + "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
  }
  page +=
      "<h2>Track times</h2>\n<p class=\"lead\">Verified: the server ran each race again "
      "from its replay. Every time here was raced against the opponents on Normal; races on "
      "Easy or Hard are not listed.</p>\n";
  if (tracks.empty())
    page += "<p class=\"empty\">No verified times yet. Beat your best on a track!</p>\n";
  for (const TrackBoard& board : tracks) {
    // There is one heading per track and lap count. It says "lap" only for exactly 1, and the
    // catalogue name is escaped like player text.
    page += "<h3>" + htmlEscape(trackName(board.track)) + " &#183; " + std::to_string(board.laps) +
            (board.laps == 1 ? " lap" : " laps") + "</h3>\n";
    page +=
        "<table class=\"track\">\n<thead><tr><th class=\"score\">#</th><th>Player</th>"
        "<th class=\"score\">Race time</th><th class=\"score\">Best lap</th><th>Sent</th>"
        "<th>Replay</th></tr></thead>\n<tbody>\n";
    for (const TrackBoardEntry& entry : board.entries) {
      page += "<tr><td class=\"rank\">" + std::to_string(entry.rank) + "</td><td class=\"name\">" +
              htmlEscape(entry.name) + "</td><td class=\"score\">" + raceTimeText(entry.raceTime) +
              "</td><td class=\"lap\">" + raceTimeText(entry.bestLap) + "</td><td class=\"date\">" +
              utcTime(entry.submittedAt) + "</td><td class=\"replay\">";
      if (entry.replayKept) {
        // substr(1) drops the route's leading "/", so "/replays/17" becomes the page-relative
        // "replays/17".
        page += "<a href=\"" + replayPath(entry.timeId).substr(1) +
                "\" title=\"The replay this time was verified from\">replay</a>";
      }
      page += "</td></tr>\n";
    }
    page += "</tbody>\n</table>\n";
    // The record's laps, the best of them marked.
    if (!board.entries.empty() && !board.entries.front().lapTimes.empty()) {
      const std::vector<std::int32_t>& laps = board.entries.front().lapTimes;
      const std::int32_t best = *std::min_element(laps.begin(), laps.end());
      page += "<p class=\"laps\">The record's laps:";
      for (std::size_t lap = 0; lap < laps.size(); ++lap) {
        const std::string time = raceTimeText(laps[lap]);
        // Laps are numbered from 1, with middle dots after the first. Every lap equal to the
        // minimum is bolded, so ties all stand out; laps 2123, 2011, 2100 give " 1 a · 2
        // <strong>b</strong> · 3 c".
        page += (lap > 0 ? " &#183; " : " ") + std::to_string(lap + 1) + " " +
                (laps[lap] == best ? "<strong>" + time + "</strong>" : time);
      }
      page += "</p>\n";
    }
  }
  page += PageEnd;
  return page;
}

namespace {

// A board entry's rank, name and times, the fields every answer about it
// starts with.
std::string entryTimesJson(const TrackBoardEntry& entry) {
  // No braces: each caller opens the object, appends these members and adds its own. Each time
  // appears twice, as text and as raw hundredths.
  return "\"rank\":" + std::to_string(entry.rank) + ",\"name\":" + jsonString(entry.name) +
         ",\"race_time\":" + jsonString(raceTimeText(entry.raceTime)) +
         ",\"race_hundredths\":" + std::to_string(entry.raceTime) +
         ",\"best_lap\":" + jsonString(raceTimeText(entry.bestLap)) +
         ",\"best_lap_hundredths\":" + std::to_string(entry.bestLap);
}

}  // namespace

std::string trackBoardsJson(const std::vector<TrackBoard>& boards) {
  std::string json = "{\"tracks\":[";
  // A comma goes before every item but the first, so an empty list gives {"tracks":[]} and a
  // newline.
  for (std::size_t b = 0; b < boards.size(); ++b) {
    const TrackBoard& board = boards[b];
    if (b > 0)
      json += ",";
    json += "{\"track\":" + std::to_string(board.track) +
            ",\"name\":" + jsonString(trackName(board.track)) +
            ",\"laps\":" + std::to_string(board.laps) + ",\"times\":[";
    for (std::size_t i = 0; i < board.entries.size(); ++i) {
      const TrackBoardEntry& entry = board.entries[i];
      if (i > 0)
        json += ",";
      json += "{" + entryTimesJson(entry) +
              ",\"submitted\":" + jsonString(formatTime(entry.submittedAt, "%Y-%m-%dT%H:%M:%SZ")) +
              ",\"replay_id\":" + replayIdJson(entry) + "}";
    }
    json += "]}";
  }
  json += "]}\n";
  return json;
}

std::string replayPath(std::int64_t timeId) {
  return std::string(ReplaysRoute) + "/" + std::to_string(timeId);
}

std::string trackReplaysJson(const TrackBoard& board) {
  std::string json = "{\"track\":" + std::to_string(board.track) +
                     ",\"name\":" + jsonString(trackName(board.track)) +
                     ",\"laps\":" + std::to_string(board.laps) + ",\"times\":[";
  for (std::size_t i = 0; i < board.entries.size(); ++i) {
    const TrackBoardEntry& entry = board.entries[i];
    if (i > 0)
      json += ",";
    json += "{" + entryTimesJson(entry) + ",\"lap_hundredths\":[";
    for (std::size_t lap = 0; lap < entry.lapTimes.size(); ++lap)
      json += (lap > 0 ? "," : "") + std::to_string(entry.lapTimes[lap]);
    // replay_id and replay both become null when replayKept is false; the lap array above is []
    // for an entry without laps.
    json += "],\"submitted\":" + jsonString(formatTime(entry.submittedAt, "%Y-%m-%dT%H:%M:%SZ")) +
            ",\"replay_id\":" + replayIdJson(entry) + ",\"replay\":" +
            (entry.replayKept ? jsonString(replayPath(entry.timeId)) : std::string("null")) + "}";
  }
  json += "]}\n";
  return json;
}

std::string leaderboardJson(const std::vector<LeaderboardEntry>& entries) {
  // This has the same shape as the boards' JSON: with no entries it gives {"scores":[]}, and
  // numbers are written unquoted.
  std::string json = "{\"scores\":[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LeaderboardEntry& entry = entries[i];
    if (i > 0)
      json += ",";
    json += "{\"rank\":" + std::to_string(entry.rank) + ",\"name\":" + jsonString(entry.name) +
            ",\"score\":" + std::to_string(entry.score) +
            ",\"submitted\":" + jsonString(formatTime(entry.submittedAt, "%Y-%m-%dT%H:%M:%SZ")) +
            "}";
  }
  json += "]}\n";
  return json;
}

}  // namespace scoreserver
