// HTTP in the browser. The page has one thread, which must never wait for a
// reply, so the blocking requests of THttpClient are refused at once with a
// reason; the game then goes on as it does without a server.
#include "platform/http.h"

THttpResult THttpClient::request(const std::string&, Method, std::string_view,
                                 const std::string&) const {
  THttpResult result;
  result.Error = "the browser cannot wait for a reply";
  return result;
}
