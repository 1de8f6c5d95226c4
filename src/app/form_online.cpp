// The form's links to the world outside: the game's web page and the best
// races sent to be verified.
#include "app/form.h"
#include "online/installation_key.h"
#include "online/online_settings.h"
#include "online/play_link.h"
#include "online/replay_submission.h"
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
  const std::string& name = Profiles[static_cast<std::size_t>(CurrentProfile)].Name;
  ReplayUploads.Send(replayUploadUrl(settings.Server, name, read.text, *key), read.text);
}
