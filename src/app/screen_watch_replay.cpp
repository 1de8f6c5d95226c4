// Watching a replay: the race runs again in the game's own race world, fed
// the replay's keys and clock instead of the keyboard and the race timer,
// and drawn as the race screen draws a race. P or Space pauses, + and - (or
// Right and Left) change the speed from a quarter to four times the race's
// pace, Escape goes back.
//
// A watched race is only shown: no points, no best times, nothing sent to
// the score server and no replay kept. The screen keeps that by never going
// on to the race's results as a race of its own: back from the race just run
// it runs the rest of the replay unseen and the results open again as they
// were.
#include <span>
#include <variant>

#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "race/race_frame.h"
#include "race/replay_store.h"
#include "race/start_arrows.h"
#include "race/track_file.h"
#include "world/race_session.h"

namespace {

constexpr std::uint16_t kKeyPlus = 187;  // "=" and "+" on the main keys
constexpr std::uint16_t kKeyMinus = 189;
constexpr std::uint16_t kPadPlus = 107;
constexpr std::uint16_t kPadMinus = 109;

bool takeKey(TKeyTable& released, std::initializer_list<std::uint16_t> keys) {
  bool any = false;
  for (std::uint16_t key : keys) {
    any = any || released[key];
    released[key] = false;
  }
  return any;
}

}  // namespace

const TReplayRunner& TForm1::ReplayRunner() {
  if (replayRunner_ == nullptr)
    replayRunner_ = std::make_unique<TReplayRunner>(GameFolder());
  return *replayRunner_;
}

void TForm1::WatchLastRace() {
  WatchReplay(writeReplay(Race.Recording()), gsRaceOver);
}

void TForm1::WatchBestRace() {
  const platform::FileRead read =
      platform::readFileAtMost(PlayerPath(bestReplayName(CurrentTrack)), MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read) {
    Application.ShowError("The best race cannot be watched: " +
                          (read.outcome == platform::ReadOutcome::TooLarge
                               ? std::string("the replay file is too large.")
                               : read.reason));
    return;
  }
  WatchReplay(std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()),
              gsChooseTrack);
}

void TForm1::WatchReplay(std::span<const std::uint8_t> bytes, TGameScreen from) {
  TReplayRead read = readReplay(bytes);
  if (const auto* refused = std::get_if<TReplayRefusal>(&read)) {
    Application.ShowError("The replay cannot be watched. " + refused->Reason);
    return;
  }
  // The replay runs once unseen first: a replay the game would refuse never
  // reaches the game's own world.
  try {
    const TReplayRun run = ReplayRunner().run(std::get<TReplay>(read));
    if (const auto* refused = std::get_if<TReplayRefusal>(&run)) {
      Application.ShowError("The replay cannot be watched. " + refused->Reason);
      return;
    }
    LoadRacePictures();
  } catch (const std::exception& error) {
    Application.ShowError(error.what());
    return;
  }
  PlaySound("check1");
  if (from == gsRaceOver) {
    // The results keep what they showed and open again as they were.
    LeaveScreen(gsRaceOver);
    LeaveScreen(gsRace);
  } else {
    LeaveScreen(from);
    FreeMenuDecorations();
  }
  Watching = std::make_unique<TWatching>(std::move(std::get<TReplay>(read)), from);
  EnterScreen(gsWatchReplay);
}

void TForm1::EnterWatchReplayScreen() {
  ClearKeysReleased();
  KeysDown.fill(false);
  CurrentScreen = gsWatchReplay;
  RaceTimer.SetEnabled(false);
  OmegaFont1.SetFont("Arial Black", 8);
  OmegaFont1.SetColor(0, 0, 0, 255);
  OmegaFont2.SetFont("Arial Black", 10);
  const TReplay& replay = Watching->Replay;
  GameRandom().SetPosition(replay.RandomSeed, replay.RandomDraws);
  // The run before has raced this track file already.
  Race.SetUpRace(raceSetupOf(GameFolder(), replay));
  Race.StartArrows = new TBegArrows(Race, PlayerCarX, PlayerCarY);
  if (GameCursor != nullptr)
    GameCursor->Visible = false;
}

void TForm1::FrameWatchReplayScreen() {
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    PlaySoundAlways("check2");
    LeaveWatching();
    return;
  }
  TPlayback& playback = Watching->Playback;
  if (takeKey(KeysReleased, {vk::KeyP, vk::Space}))
    playback.togglePause();
  if (takeKey(KeysReleased, {vk::Right, kKeyPlus, kPadPlus}))
    playback.faster();
  if (takeKey(KeysReleased, {vk::Left, kKeyMinus, kPadMinus}))
    playback.slower();

  const int frames = playback.framesThisScreenFrame();
  for (int i = 0; i < frames && !Watching->Feed.done(Race); ++i) {
    const std::uint32_t frame = Race.RaceFrame;
    if (frame == 50 || frame == 150)
      PlaySound("svet1");
    if (frame == StartSignalFrame)
      PlaySound("svet2");
    if (Watching->Feed.step(Race))
      break;
  }

  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Draw();
  DrawStartLights(static_cast<int>(Race.RaceFrame) - 1);
  DrawRaceTexts();
  DrawWatchTexts();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}

void TForm1::DrawWatchTexts() {
  const auto shadowed = [this](const std::string& text, int x, int y) {
    OmegaFont2.SetColor(0, 0, 0, 255);
    OmegaFont2.TextOut(text, x + 1, y + 1);
    OmegaFont2.SetColor(255, 255, 255, 255);
    OmegaFont2.TextOut(text, x, y);
  };
  const TPlayback& playback = Watching->Playback;
  const std::string speed =
      "Replay  " + (playback.paused() ? std::string("paused") : playback.label());
  shadowed(speed, 790 - OmegaFont2.TextWidth(speed), 8);
  const std::string keys = "P: pause   +/-: speed   Esc: back";
  shadowed(keys, 790 - OmegaFont2.TextWidth(keys), 26);
  if (Watching->Feed.done(Race)) {
    const std::string end = "The replay is over";
    shadowed(end, 400 - OmegaFont2.TextWidth(end) / 2, 200);
  }
}

void TForm1::LeaveWatching() {
  const TGameScreen from = Watching->From;
  if (from == gsRaceOver) {
    // The results stand over the race as it ended: the rest of the replay
    // runs unseen, and the world is the race just run again.
    while (!Watching->Feed.done(Race)) {
      if (Watching->Feed.step(Race))
        break;
    }
    LeaveScreen(gsWatchReplay);
    EnterScreen(gsRaceOver);
    return;
  }
  LeaveScreen(gsWatchReplay);
  LeaveScreen(gsRace);
  CreateMenuDecorations();
  EnterScreen(gsChooseTrack);
}

void TForm1::LeaveWatchReplayScreen() {
  Watching.reset();
  ClearKeysReleased();
}
