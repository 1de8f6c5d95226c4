#include "platform/http.h"

#include <curl/curl.h>

#include <memory>

namespace {

// Where the body goes, and how much of it may come.
struct BodySink {
  std::string* body = nullptr;
  std::size_t limit = 0;
  bool overflowed = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto* sink = static_cast<BodySink*>(target);
  const std::size_t bytes = size * count;
  if (bytes > sink->limit - sink->body->size()) {
    // Taking less than was handed over makes libcurl stop the transfer: the
    // rest of a flood is never read.
    sink->overflowed = true;
    return 0;
  }
  sink->body->append(data, bytes);
  return bytes;
}

// libcurl asks at least once a second while a transfer waits; any answer
// but 0 ends it.
int abandonWhenAsked(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

constexpr const char* AbandonedError = "the request was abandoned";

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

THttpResult THttpClient::request(const std::string& url, Method method, std::string_view body,
                                 const std::string& contentType) const {
  const bool head = method == Method::Head;
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  THttpResult result;
  if (Abandon != nullptr && Abandon->load()) {
    result.Error = AbandonedError;
    return result;
  }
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
  BodySink sink{&result.Body, MaxBodyBytes};
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  if (head)
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  if (method == Method::Post) {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // No "Expect: 100-continue": the body goes at once, in the one request.
    headers.reset(curl_slist_append(nullptr, "Expect:"));
    // Appending keeps the list's head; a failed append leaves the list as it was.
    if (headers)
      curl_slist_append(headers.get(), ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  }
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(ConnectTimeoutSeconds * 1000));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(TotalTimeoutSeconds * 1000));
  // A length announced past the cap fails before any of the body is read. A
  // HEAD reads no body, whatever length its page has.
  if (!head)
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxBodyBytes));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  if (Abandon != nullptr) {
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abandonWhenAsked);
    // libcurl hands the pointer back as it was given; the flag is only read.
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA,
                     const_cast<void*>(static_cast<const void*>(Abandon)));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode code = curl_easy_perform(handle);
  // The status is known once the head has come, even when the body fails.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.Status);
  if (code != CURLE_OK) {
    if (code == CURLE_ABORTED_BY_CALLBACK) {
      result.Error = AbandonedError;
    } else if (sink.overflowed || code == CURLE_FILESIZE_EXCEEDED) {
      result.Error = "the reply is longer than " + std::to_string(MaxBodyBytes) + " bytes";
    } else {
      result.Error = curl_easy_strerror(code);
    }
    result.Body.clear();
    return result;
  }
  // libcurl calls a 404 a success: only a 200 is one.
  result.Ok = result.Status == 200;
  if (!result.Ok)
    result.Error = "the server answered with status " + std::to_string(result.Status);
  return result;
}
