// The score submission after a race, from the game's side: what goes out is
// copied from the settings and the player, and the sender takes it from
// there (online/score_sending.h).
#include "app/form.h"
#include "online/installation_key.h"
#include "online/online_settings.h"
#include "online/score_sending.h"

void TForm1::SubmitScore() {
  const TOnlineSettings settings = loadOnlineSettings(PlayerPath("Online.cfg"));
  ScoreSender.Start(IdHTTP1, {settings.Server, settings.Key, PlayerName, Score, ExtraInfo,
                              PlayerPath(InstallationKeyFileName)});
}
