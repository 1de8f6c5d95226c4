// The form's links to the world outside: the game's web page, the score after
// a race (copied from the settings and the player for the sender, which takes
// it from there: online/score_sending.h) and the best races sent to be
// verified, those raced on Normal alone: the boards hold no other times.
#include <span>
#include <variant>

#include "app/form.h"
#include "online/installation_key.h"
#include "online/online_settings.h"
#include "online/play_link.h"
#include "online/replay_submission.h"
#include "online/score_sending.h"
#include "platform/files.h"
#include "race/replay_file.h"

void TForm1::OpenPlayLink() {
  const std::string url = playLinkUrl(GamePath("play.url"));
  if (!url.empty())
    Shell.OpenUrl(url);
}

void TForm1::OpenPlayLinkAtExit() {
  const std::string url = playLinkUrl(GamePath("play.url"));
  if (url.empty())
    return;
  const TLinkAtExit when = loadOnlineSettings(PlayerPath("Online.cfg")).LinkAtExit;
  if (when == TLinkAtExit::No || (when == TLinkAtExit::Auto && !playPageAnswers(url)))
    return;
  Shell.OpenUrl(url);
}

void TForm1::SendBestReplay(const std::filesystem::path& file) {
  const TOnlineSettings settings = loadOnlineSettings(PlayerPath("Online.cfg"));
  if (!settings.SendReplays)
    return;
  // The server takes a replay only signed: without a key it is not sent.
  const auto key = TInstallationKey::loadOrCreate(PlayerPath(InstallationKeyFileName));
  if (!key)
    return;
  const platform::FileRead read = platform::readFileAtMost(file, MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read)
    return;
  // The server refuses a time raced on Easy or Hard: it is not sent.
  const TReplayRead race = readReplay(
      std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()));
  if (const auto* replay = std::get_if<TReplay>(&race);
      replay != nullptr && replay->Difficulty != TDifficulty::Normal)
    return;
  const std::string& name = Profiles[static_cast<std::size_t>(CurrentProfile)].Name;
  ReplayUploads.Send(replayUploadUrl(settings.Server, name, read.text, *key), read.text);
}

void TForm1::SubmitScore() {
  const TOnlineSettings settings = loadOnlineSettings(PlayerPath("Online.cfg"));
  ScoreSender.Start(IdHTTP1, {settings.Server, settings.Key, PlayerName, Score, ExtraInfo,
                              PlayerPath(InstallationKeyFileName)});
}
