#pragma once
// A blocking HTTP GET that answers the body as text.
#include <string>

struct THttpResult {
  bool Ok = false;  // a response with status 200 arrived
  long Status = 0;  // the HTTP status, 0 when none arrived
  std::string Body;
  std::string Error;  // why it failed, for a message or a note
};

class THttpClient {
 public:
  double ConnectTimeoutSeconds = 3.0;
  double TotalTimeoutSeconds = 5.0;

  THttpResult Get(const std::string& url) const;
};
