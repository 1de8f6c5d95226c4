#include "online/score_sending.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "online/installation_key.h"
#include "online/score_record.h"
#include "players/text_encoding.h"

TScoreSendState sendScore(const THttpClient& client, const TScoreToSend& score) {
  // The client gives up after its connect and total time-outs, so a server
  // that stalls costs the player a few seconds. An error reply counts as no
  // reply at all, whatever its body says, and so does a reply past the
  // client's cap or a token too long to be one the server gave.
  const THttpResult version = client.Get(versionRequestUrl(score.Server));
  const std::string reply = version.Ok ? version.Body : std::string();
  const std::string token = versionReplyToken(reply);
  if (!versionReplyAccepted(reply) || token.size() > MaxTokenLength)
    return TScoreSendState::Failed;

  const std::string record =
      buildScoreRecord({score.Name, score.Score, score.RecordKey, token, score.ExtraInfo});
  std::string url = scoreSubmissionUrl(score.Server, EncodeText(record));
  // The installation's key and signature go beside the record, which stays
  // as it is: a server that does not know them ignores them. Without a key
  // (its file damaged or not writable) the score goes unsigned.
  if (const auto key = TInstallationKey::loadOrCreate(score.KeyFile))
    url += key->submissionParameters(record);
  client.Get(url);
  return TScoreSendState::Sent;
}

TScoreSender::~TScoreSender() {
  abandon_ = true;
  if (thread_.joinable())
    thread_.join();
}

bool TScoreSender::Start(const THttpClient& client, TScoreToSend score) {
  {
    const std::lock_guard lock(mutex_);
    if (state_ == TScoreSendState::Sending)
      return false;
  }
  // The last send's thread has handed back its answer: it is ending.
  if (thread_.joinable())
    thread_.join();
  THttpClient own = client;
  own.Abandon = &abandon_;
  const std::lock_guard lock(mutex_);
  state_ = TScoreSendState::Sending;
  try {
    thread_ = std::thread([this, own, score = std::move(score)] {
      const TScoreSendState answer = sendScore(own, score);
      {
        const std::lock_guard done(mutex_);
        state_ = answer;
      }
      answered_.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to send it: as good as no server.
    state_ = TScoreSendState::Failed;
  }
  return true;
}

TScoreSendState TScoreSender::State() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

TScoreSendState TScoreSender::TakeAnswer() {
  const std::lock_guard lock(mutex_);
  const TScoreSendState answer = state_;
  if (answer == TScoreSendState::Sent || answer == TScoreSendState::Failed)
    state_ = TScoreSendState::Idle;
  return answer;
}

bool TScoreSender::WaitUntilAnswered(double seconds) {
  std::unique_lock lock(mutex_);
  return answered_.wait_for(lock, std::chrono::duration<double>(seconds),
                            [this] { return state_ != TScoreSendState::Sending; });
}
