#pragma once
// The leaderboard as an HTML page for people and as JSON for programs. Names
// are the players' own text: they are escaped, never trusted as markup.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "score_store.h"

namespace scoreserver {

inline constexpr int LeaderboardSize = 100;

std::string htmlEscape(std::string_view text);
// A JSON string literal, quotes included.
std::string jsonString(std::string_view text);
// "2024-05-01 18:30 UTC".
std::string utcTime(std::int64_t secondsSince1970);

// The scores, then a board of verified times for each track and laps.
std::string leaderboardHtml(const std::vector<LeaderboardEntry>& entries,
                            const std::vector<TrackBoard>& tracks = {});
// {"scores":[{"rank":1,"name":"...","score":1200,"submitted":"2024-05-01T18:30:00Z"}]}
std::string leaderboardJson(const std::vector<LeaderboardEntry>& entries);

// The game's name of the track in catalogue slot `track` (from 1), or
// "Track N" for a slot without one.
std::string trackName(std::int32_t track);
// Whether catalogue slot `track` (from 1) holds one of the game's tracks.
bool isCatalogueTrack(std::int32_t track);
// A race time in hundredths as the game shows it ("m:ss:hh").
std::string raceTimeText(std::int32_t hundredths);
// {"tracks":[{"track":1,"name":"...","laps":3,"times":[{"rank":1,"name":"...",
//   "race_time":"1:02:34","race_hundredths":6234,"best_lap":"0:20:11",
//   "best_lap_hundredths":2011,"submitted":"2024-05-01T18:30:00Z","replay_id":17}]}]}
std::string trackBoardsJson(const std::vector<TrackBoard>& boards);

// Where a kept replay is fetched: "/replays/17".
std::string replayPath(std::int64_t timeId);
// One board with its laps and replays, for GET /tracks/N/replays:
// {"track":1,"name":"...","laps":3,"times":[{"rank":1,"name":"...",
//   "race_time":"1:02:34","race_hundredths":6234,"best_lap":"0:20:11",
//   "best_lap_hundredths":2011,"lap_hundredths":[2123,2011,2100],
//   "submitted":"2024-05-01T18:30:00Z","replay_id":17,"replay":"/replays/17"}]}
// A time without a kept replay has null for both and may have no laps.
std::string trackReplaysJson(const TrackBoard& board);

}  // namespace scoreserver
