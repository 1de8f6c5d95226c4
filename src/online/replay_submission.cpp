/*
 * Builds a signed replay upload address and posts uploads on one background thread started by the
 * first Send. Send replaces any upload the worker has not yet taken, so only the newest waits; the
 * worker takes it under the mutex, posts outside it and stores the result. WaitUntilIdle,
 * LastResult and the destructor share the same mutex and condition variable.
 */
#include "online/replay_submission.h"

#include <chrono>
#include <cstdio>
#include <system_error>

#include "online/installation_key.h"
#include "online/online_settings.h"
#include "online/score_protocol.h"
#include "platform/files.h"

namespace {

// Every byte but the unreserved ones as %XX, so that a name of any text
// stays one query value.
std::string percentEncoded(std::string_view text) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes outside A-Z, a-z, 0-9 and "-_.~" become %XX: a space gives "%20", and "é" in UTF-8
    // gives "%C3%A9".
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded.push_back(c);
    } else {
      encoded.push_back('%');
      encoded.push_back(digits[byte >> 4]);
      encoded.push_back(digits[byte & 0xf]);
    }
  }
  return encoded;
}

}  // namespace

std::string replayUploadUrl(const std::string& server, const std::string& name,
                            std::string_view replay, const TInstallationKey& key) {
  // The signed text is the name, a newline and the replay bytes, binding the query's name to the
  // body that Send posts separately.
  std::string signedText = name + "\n";
  signedText.append(replay);
  return "http://" + server + std::string(ReplaysRoute) + "?" + std::string(ReplayNameParameter) +
         "=" + percentEncoded(name) + "&" + std::string(PublicKeyParameter) + "=" +
         key.publicKeyHex() + "&" + std::string(SignatureParameter) + "=" +
         key.signatureHex(ReplaySignatureContext, signedText);
}

TReplayUploads::~TReplayUploads() {
  {
    const std::lock_guard lock(mutex_);
    // Setting stopping_ and dropping the waiting upload under the lock makes the worker return at
    // its next wait; a post already under way finishes before join returns.
    stopping_ = true;
    waiting_.reset();
  }
  changed_.notify_all();
  if (thread_.joinable())
    thread_.join();
}

void TReplayUploads::Send(std::string url, std::string replay) {
  {
    const std::lock_guard lock(mutex_);
    waiting_ = Upload{std::move(url), std::move(replay)};
    // Only the first Send starts the thread; later ones just hand it the newest upload.
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { work(); });
      } catch (const std::system_error& error) {
        // No thread to send it (the browser's page has none): as good as no
        // server, which is only noted.
        waiting_.reset();
        last_ = THttpResult{};
        last_.Error = error.what();
        std::fprintf(stderr, "The replay was not sent: %s\n", error.what());
      }
    }
  }
  changed_.notify_all();
}

bool TReplayUploads::WaitUntilIdle(double seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return !waiting_ && !busy_; });
}

THttpResult TReplayUploads::LastResult() {
  const std::lock_guard lock(mutex_);
  return last_;
}

void TReplayUploads::work() {
  while (true) {
    Upload upload;
    {
      std::unique_lock lock(mutex_);
      // Stopping is checked first, so a waiting upload is never posted once the destructor has
      // begun.
      changed_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_)
        return;
      upload = std::move(*waiting_);
      waiting_.reset();
      busy_ = true;
    }
    THttpResult result = client_.Post(upload.url, upload.replay, "application/octet-stream");
    if (!result.Ok)
      std::fprintf(stderr, "The replay was not verified: %s %s\n", result.Error.c_str(),
                   result.Body.c_str());
    {
      const std::lock_guard lock(mutex_);
      last_ = std::move(result);
      // Clearing busy_ together with storing the result lets WaitUntilIdle see idle only once
      // last_ holds this post's outcome.
      busy_ = false;
    }
    changed_.notify_all();
  }
}
