#include "platform/http.h"

#include <curl/curl.h>

#include <memory>

namespace {

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

THttpResult THttpClient::Get(const std::string& url) const {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  THttpResult result;
  if (!initialised) {
    result.Error = "the HTTP library cannot start";
    return result;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    result.Error = "the HTTP library cannot start";
    return result;
  }
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(ConnectTimeoutSeconds * 1000));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(TotalTimeoutSeconds * 1000));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &result.Body);
  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    result.Error = curl_easy_strerror(code);
    result.Body.clear();
    return result;
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.Status);
  // libcurl calls a 404 a success: only a 200 is one.
  result.Ok = result.Status == 200;
  if (!result.Ok)
    result.Error = "the server answered with status " + std::to_string(result.Status);
  return result;
}
