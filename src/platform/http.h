#pragma once
// Blocking HTTP requests: a GET that answers the body as text, a HEAD, and a
// POST of a file.
// Every reply the game reads is a line or two: a body longer than the cap
// fails the request, and the rest of it is never read.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

struct THttpResult {
  bool Ok = false;  // a response with status 200 arrived, within the cap
  long Status = 0;  // the HTTP status, 0 when none arrived
  std::string Body;
  std::string Error;  // why it failed, for a message or a note
};

class THttpClient {
 public:
  double ConnectTimeoutSeconds = 3.0;
  double TotalTimeoutSeconds = 5.0;
  std::size_t MaxBodyBytes = 4096;
  // A request gives up, within about a second, once this reads true, and
  // one asked for after that does not start; the result says it was
  // abandoned. None: only the time-outs end a request.
  const std::atomic<bool>* Abandon = nullptr;

  THttpResult Get(const std::string& url) const;
  // The status alone; Ok for a 200 as with Get.
  THttpResult Head(const std::string& url) const;
  // Sends `body` (of `contentType`) and answers the reply as with Get.
  THttpResult Post(const std::string& url, std::string_view body,
                   const std::string& contentType) const;

 private:
  enum class Method { Get, Head, Post };
  THttpResult request(const std::string& url, Method method, std::string_view body = {},
                      const std::string& contentType = {}) const;
};
