#pragma once
// Sending a score after a race: a version request that hands out a one-time
// token, then the encoded score record with that token. The requests go out
// on a thread of their own, so the game keeps drawing while the server takes
// its time; the race-over screen asks each frame how it stands.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "online/score_protocol.h"
#include "platform/http.h"

// Everything a send needs, copied out of the game when it starts.
struct TScoreToSend {
  // "host" or "host:port", as "Online.cfg" names it.
  std::string Server;
  // The one-character key of the record.
  char RecordKey = DefaultRecordKey;
  std::string Name;
  std::int32_t Score = 0;
  std::string ExtraInfo;
  // The installation's key file: the score goes signed when it holds a key,
  // or when there is no file and one can be made.
  std::filesystem::path KeyFile;
};

enum class TScoreSendState {
  Idle,     // nothing sent, or the last answer was taken
  Sending,  // on its way
  Sent,     // the server gave a token and the score went out
  Failed,   // no token: no reply, an error reply, or no answer that is one
};

// The two requests, one after the other, waiting for each: Sent or Failed.
// The version reply decides: no reply, an error status, a reply that does not
// begin with "OK" or a token too long to be one the server gave is Failed.
// The score request's own reply is not waited on for anything: the player's
// progress is saved, and a lost submission is not worth a word.
TScoreSendState sendScore(const THttpClient& client, const TScoreToSend& score);

// One score at a time on a thread the sender owns. The thread works on its
// copies alone and hands back only the answer.
class TScoreSender {
 public:
  TScoreSender() = default;
  // A request on its way is abandoned (within about a second) and the score
  // request is not started: the game's end is not held up for the server.
  ~TScoreSender();
  TScoreSender(const TScoreSender&) = delete;
  TScoreSender& operator=(const TScoreSender&) = delete;

  // Starts sending `score` with the client's time-outs and cap; an answer not
  // yet taken is dropped. While a send is on its way nothing starts: false.
  bool Start(const THttpClient& client, TScoreToSend score);
  TScoreSendState State() const;
  // Sent or Failed, once: the answer is handed back and the sender is idle
  // again. Idle or Sending: the state as it is.
  TScoreSendState TakeAnswer();
  // Waits up to `seconds` for the send on its way to end; answers whether
  // nothing is on its way.
  bool WaitUntilAnswered(double seconds);

 private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  TScoreSendState state_ = TScoreSendState::Idle;
  std::atomic<bool> abandon_{false};
  std::thread thread_;
};
