/*
 * Holds the engine-independent parts of the score store: choosing PostgreSQL or SQLite from the
 * database string, hiding a PostgreSQL URL's passwords in what is shown or logged, making tokens,
 * and the small conversions both engines share for track boards and kept replays. Passwords are
 * located as spans in the URL; shownDatabase blanks them in place, while withoutPasswords searches
 * another text for each password in both its written and its percent-decoded form.
 */
#include "score_store.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "postgres_score_store.h"
#include "sqlite_score_store.h"

namespace scoreserver {

namespace {

constexpr std::string_view Hidden = "***";

struct Span {
  std::size_t start;
  std::size_t end;
};

// Where the passwords of a PostgreSQL URL are: after "user:" and before "@",
// and the value of any "password=" parameter. The "@" is the last one before
// the parameters, since a careless password may hold one of its own.
std::vector<Span> passwordSpans(std::string_view url) {
  std::vector<Span> spans;
  if (!isPostgresUrl(url))
    return spans;
  // The authority starts after "://". The query starts at the first '?' after it, or at the end
  // when there is none.
  const std::size_t authority = url.find("://") + 3;
  const std::size_t query = std::min(url.find('?', authority), url.size());
  // The last '@' before the query is the end of the user part. The password runs from the first
  // ':' after the authority to it; a ':' only after the '@' (a host's port) gives no span.
  const std::size_t at = url.rfind('@', query == 0 ? 0 : query - 1);
  if (at != std::string_view::npos && at >= authority) {
    const std::size_t colon = url.find(':', authority);
    if (colon < at)
      spans.push_back({colon + 1, at});
  }
  // Each &-separated query item starting with "password=" gives its value as a span; without a
  // query, item is past the end and the loop does not run.
  std::size_t item = query + 1;
  while (item < url.size()) {
    const std::size_t end = std::min(url.find('&', item), url.size());
    constexpr std::string_view Key = "password=";
    if (url.substr(item, Key.size()) == Key)
      spans.push_back({item + Key.size(), end});
    item = end + 1;
  }
  return spans;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' followed by two hex digits becomes one byte, so "p%40ss" decodes to "p@ss"; a '%'
    // without two hex digits after it is kept as it is.
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      decoded.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

void replaceAll(std::string& text, const std::string& secret) {
  // An empty secret is skipped: find would match it at every position and the loop would never
  // end.
  if (secret.empty())
    return;
  std::size_t at = 0;
  while ((at = text.find(secret, at)) != std::string::npos) {
    text.replace(at, secret.size(), Hidden);
    // Searching resumes after the inserted "***", so the replacement itself can never be matched
    // again.
    at += Hidden.size();
  }
}

}  // namespace

bool isPostgresUrl(std::string_view database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::string shownDatabase(std::string_view database) {
  std::string shown(database);
  const std::vector<Span> spans = passwordSpans(database);
  // From the last to the first, so that the earlier places stay right.
  for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    shown.replace(span->start, span->end - span->start, Hidden);
  return shown;
}

std::string withoutPasswords(std::string text, std::string_view database) {
  for (const Span& span : passwordSpans(database)) {
    const std::string_view password = database.substr(span.start, span.end - span.start);
    // The message may quote the password as written or as decoded.
    replaceAll(text, std::string(password));
    replaceAll(text, percentDecoded(password));
  }
  return text;
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& database,
                                           std::int64_t tokenLifetimeSeconds,
                                           const StoreLimits& limits) {
  // Anything that is not a PostgreSQL URL is taken as an SQLite file path.
  if (isPostgresUrl(database))
    return std::make_unique<PostgresScoreStore>(database, tokenLifetimeSeconds, limits);
  return std::make_unique<SqliteScoreStore>(database, tokenLifetimeSeconds, limits);
}

std::string randomToken() {
  static thread_local std::random_device device;
  constexpr char digits[] = "0123456789abcdef";
  std::string token;
  // Four 32-bit draws of 8 hex digits each give 32 characters; each word's digits come out lowest
  // nibble first, which changes nothing about their randomness.
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = device();
    for (int i = 0; i < 8; ++i) {
      token.push_back(digits[bits & 0xf]);
      bits >>= 4;
    }
  }
  return token;
}

void addTrackBoardRow(std::vector<TrackBoard>& boards, std::int32_t track, std::int32_t laps,
                      TrackBoardEntry entry) {
  // Rows must arrive ordered by track and laps: a new board starts whenever either differs from
  // the last row, and the rank is the row's place in its board, from 1.
  if (boards.empty() || boards.back().track != track || boards.back().laps != laps)
    boards.push_back({track, laps, {}});
  entry.rank = static_cast<int>(boards.back().entries.size()) + 1;
  boards.back().entries.push_back(std::move(entry));
}

bool keepsReplayBytes(std::size_t bytes, const StoreLimits& limits) {
  // An empty replay is never kept, and one exactly maxReplayBytes long still is.
  return bytes > 0 && static_cast<std::int64_t>(bytes) <= limits.maxReplayBytes;
}

std::string lapTimesText(const std::vector<std::int32_t>& lapTimes) {
  std::string text;
  for (const std::int32_t lap : lapTimes) {
    if (!text.empty())
      text += ',';
    text += std::to_string(lap);
  }
  return text;
}

std::vector<std::int32_t> lapTimesOf(std::string_view text) {
  std::vector<std::int32_t> laps;
  while (!text.empty()) {
    std::int32_t lap = 0;
    // Parses "2011,2034,2050" into three laps. A negative or unparsable number, a separator other
    // than ',', or a trailing ',' (as in "2011,") gives an empty list; empty text gives an empty
    // list too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), lap);
    if (error != std::errc() || lap < 0)
      return {};
    laps.push_back(lap);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty()) {
      if (text.front() != ',' || text.size() == 1)
        return {};
      text.remove_prefix(1);
    }
  }
  return laps;
}

std::int64_t replayBytesToFree(std::int64_t keptBytes, const StoreLimits& limits) {
  // With a budget of 1000 and 1200 kept, 1200 - 1000 / 10 * 9 = 300 bytes must go, leaving 900.
  // Nothing is freed with no budget or while within it.
  if (limits.replayBudgetBytes <= 0 || keptBytes <= limits.replayBudgetBytes)
    return 0;
  return keptBytes - limits.replayBudgetBytes / 10 * 9;
}

}  // namespace scoreserver
