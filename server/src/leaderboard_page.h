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

std::string leaderboardHtml(const std::vector<LeaderboardEntry>& entries);
// {"scores":[{"rank":1,"name":"...","score":1200,"submitted":"2024-05-01T18:30:00Z"}]}
std::string leaderboardJson(const std::vector<LeaderboardEntry>& entries);

}  // namespace scoreserver
