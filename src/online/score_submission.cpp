// The score submission after a race: a version request that hands out a
// one-time token, then the encoded score record with that token.
#include "app/form.h"
#include "online/installation_key.h"
#include "online/online_settings.h"
#include "online/score_protocol.h"
#include "online/score_record.h"
#include "players/text_encoding.h"

void TForm1::SubmitScore() {
  const TOnlineSettings settings = loadOnlineSettings(PlayerPath("Online.cfg"));

  // IdHTTP1 gives up after its connect and total time-outs, so a server that
  // stalls costs the player a few seconds, never the game. An error reply
  // counts as no reply at all, whatever its body says, and so does a reply
  // past the client's cap or a token too long to be one the server gave.
  const THttpResult version = IdHTTP1.Get(versionRequestUrl(settings.Server));
  const std::string reply = version.Ok ? version.Body : std::string();
  const std::string token = versionReplyToken(reply);
  if (!versionReplyAccepted(reply) || token.size() > MaxTokenLength) {
    Application.Messages().ShowInfo(Application.Title, "Can't connect to server!");
    return;
  }

  const std::string record = buildScoreRecord({PlayerName, Score, settings.Key, token, ExtraInfo});
  std::string url = scoreSubmissionUrl(settings.Server, EncodeText(record));
  // The installation's key and signature go beside the record, which stays
  // as it is: a server that does not know them ignores them. Without a key
  // (its file damaged or not writable) the score goes unsigned.
  if (const auto key = TInstallationKey::loadOrCreate(PlayerPath(InstallationKeyFileName)))
    url += key->submissionParameters(record);
  // The player's progress is already saved; a lost submission is not worth
  // interrupting the game for.
  IdHTTP1.Get(url);
}
