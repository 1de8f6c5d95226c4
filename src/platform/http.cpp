// The requests every system's client makes alike; each system sends them its
// own way (http_curl.cpp, http_web.cpp).
#include "platform/http.h"

THttpResult THttpClient::Get(const std::string& url) const {
  return request(url, Method::Get);
}

THttpResult THttpClient::Head(const std::string& url) const {
  return request(url, Method::Head);
}

THttpResult THttpClient::Post(const std::string& url, std::string_view body,
                              const std::string& contentType) const {
  return request(url, Method::Post, body, contentType);
}
