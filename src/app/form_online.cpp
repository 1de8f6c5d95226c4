// The form's links to the world outside: the game's web page.
#include "app/form.h"
#include "online/online_settings.h"
#include "online/play_link.h"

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
