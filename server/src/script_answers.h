#pragma once
// The score script "cgi/version.pl", apart from HTTP: its query in, a status
// and a plain-text answer out.
//
//   version&prg=Vantorix       -> 200 "OK|Vantorix|<server version>|<time>|<token>|"
//   hs&prg=Vantorix&inf=<...>  -> 200 "OK|stored", or a 4xx with the reason
//
// The game relays the fifth "|"-separated piece of the version answer as p.
// A refused request changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "request_limits.h"
#include "score_store.h"

namespace scoreserver {

inline constexpr std::string_view ServerVersion = "1";
// Far longer than the two requests the game ever sends.
inline constexpr std::size_t MaxQueryLength = 2048;

struct ScriptAnswer {
  int status = 200;
  std::string body;
  // For a 429 or 503: when asking again makes sense.
  std::int64_t retryAfterSeconds = 0;
};

// Who asks, for the limit on tokens per address; without a limiter there is
// none.
struct Asker {
  std::string address;
  AddressRateLimiter* tokenRate = nullptr;
  double steadySeconds = 0;
};

// The query is taken as it stands: the game's requests hold nothing that
// needs percent-encoding, so an encoded one is simply not understood.
ScriptAnswer answerScript(std::string_view query, ScoreStore& store, char key, std::int64_t now,
                          const Asker& asker = {});

}  // namespace scoreserver
