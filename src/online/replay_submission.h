#pragma once
// The replay of a new best race on a track goes to the score server, which
// runs it again and keeps the times it finds (POST /replays, see
// online/score_protocol.h). It goes signed by the installation's key, under
// the player's name, in the background: the game never waits for the
// server, and a failure is only noted, never shown.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/http.h"

class TInstallationKey;

// "http://server/replays?name=...&pub=...&sig=...": the name as UTF-8,
// percent-encoded; the signature over the name and the replay's bytes.
std::string replayUploadUrl(const std::string& server, const std::string& name,
                            std::string_view replay, const TInstallationKey& key);

// One thread that sends replays one at a time. A replay handed over while
// another is on its way waits; a newer one takes a waiting one's place,
// since a newer best replay always beats it.
class TReplayUploads {
 public:
  TReplayUploads() = default;
  // Waits for the replay on its way (the client's time-outs bound it); a
  // waiting one is dropped.
  ~TReplayUploads();
  TReplayUploads(const TReplayUploads&) = delete;
  TReplayUploads& operator=(const TReplayUploads&) = delete;

  void Send(std::string url, std::string replay);
  // Waits up to `seconds` until nothing is waiting or on its way; answers
  // whether that came.
  bool WaitUntilIdle(double seconds);
  // What the server said to the last replay sent.
  THttpResult LastResult();

 private:
  struct Upload {
    std::string url;
    std::string replay;
  };
  void work();

  THttpClient client_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Upload> waiting_;
  bool busy_ = false;
  bool stopping_ = false;
  THttpResult last_;
  std::thread thread_;
};
