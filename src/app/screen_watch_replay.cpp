/*
 * Replays are watched inside the game's own race world. Watch or WatchFile checks a replay by
 * running it once out of sight, leaves the screen it came from, and enters this screen holding a
 * TWatching that owns the replay, its feed and its playback speed. Frame reads the speed and pause
 * keys, feeds as many race frames as the playback asks for, and draws the race. Escape goes back
 * through goBack, which picks the way out from the screen the replay was opened from. Leave drops
 * the TWatching, so Playback() returns null between replays.
 */
#include "app/screen_watch_replay.h"

#include <initializer_list>
#include <string>
#include <variant>

#include "platform/files.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "platform/timers.h"
#include "race/race_frame.h"
#include "race/start_arrows.h"
#include "world/race_world.h"

namespace {

constexpr std::uint16_t kKeyPlus = 187;  // "=" and "+" on the main keys
constexpr std::uint16_t kKeyMinus = 189;
constexpr std::uint16_t kPadPlus = 107;
constexpr std::uint16_t kPadMinus = 109;
constexpr std::uint16_t kKeyPeriod = 190;

// Each key's TakeRelease is called before `|| any`, so every listed key is taken even after an
// earlier one matched. A second key released in the same frame is not left waiting for the next
// frame.
bool takeAny(TMenuKeys& keys, std::initializer_list<std::uint16_t> taken) {
  bool any = false;
  for (std::uint16_t key : taken)
    any = keys.TakeRelease(key) || any;
  return any;
}

}  // namespace

void TWatchReplayScreen::WatchFile(const std::filesystem::path& file, TGameScreen from) {
  // A file over MostReplayBytes is refused with its own message. Any other failed read shows the
  // reason the platform gave.
  const platform::FileRead read = platform::readFileAtMost(file, MostReplayBytes);
  if (read.outcome != platform::ReadOutcome::Read) {
    context_.Host.ShowError("The best race cannot be watched: " +
                            (read.outcome == platform::ReadOutcome::TooLarge
                                 ? std::string("the replay file is too large.")
                                 : read.reason));
    return;
  }
  Watch(std::span(reinterpret_cast<const std::uint8_t*>(read.text.data()), read.text.size()), from);
}

void TWatchReplayScreen::Watch(std::span<const std::uint8_t> bytes, TGameScreen from) {
  TReplayRead read = readReplay(bytes);
  if (const auto* refused = std::get_if<TReplayRefusal>(&read)) {
    context_.Host.ShowError("The replay cannot be watched. " + refused->Reason);
    return;
  }
  // The replay runs once unseen first: a replay the game would refuse never
  // reaches the game's own world.
  try {
    // LoadRacePictures is inside the try as well, so an exception from it is shown in the same way
    // as one from the run. In both cases no screen has been left yet.
    const TReplayRun run = context_.Host.ReplayRunner().run(std::get<TReplay>(read));
    if (const auto* refused = std::get_if<TReplayRefusal>(&run)) {
      context_.Host.ShowError("The replay cannot be watched. " + refused->Reason);
      return;
    }
    context_.Host.LoadRacePictures();
  } catch (const std::exception& error) {
    context_.Host.ShowError(error.what());
    return;
  }
  context_.Sounds.PlaySound("check1");
  // From the results, the race screen below them is left too, but nothing is freed. From anywhere
  // else, the menu decorations are freed here, and goBack makes them again.
  if (from == gsRaceOver) {
    // The results keep what they showed and open again as they were.
    context_.Flow.LeaveScreen(gsRaceOver);
    context_.Flow.LeaveScreen(gsRace);
  } else {
    context_.Flow.LeaveScreen(from);
    context_.Host.FreeMenuDecorations();
  }
  // This must come before EnterScreen, because Enter reads watching_->Replay.
  watching_ = std::make_unique<TWatching>(std::move(std::get<TReplay>(read)), from);
  context_.Flow.EnterScreen(gsWatchReplay);
}

void TWatchReplayScreen::Enter() {
  // Keys released or held before the switch are dropped so that they do not act on the replay.
  context_.Keys.ClearKeysReleased();
  context_.Keys.ForgetHeldKeys();
  // The race timer is switched off, so the race advances only through the feed in Frame.
  context_.Clock.SetEnabled(false);
  context_.Fonts.Text.SetFont("Arial Black", 8);
  context_.Fonts.Text.SetColor(0, 0, 0, 255);
  context_.Fonts.Small.SetFont("Arial Black", 10);
  const TReplay& replay = watching_->Replay;
  // The run before has raced this track file already.
  context_.Race.SetUpRace(context_.Host.ReplaySetup(replay), replay.RandomSeed, replay.RandomDraws);
  context_.Race.StartArrows = new TBegArrows(context_.Race, PlayerCarX, PlayerCarY);
  context_.Host.ShowPointer(false);
}

void TWatchReplayScreen::Frame() {
  TMenuKeys& keys = context_.Keys;
  // Frame returns straight after goBack, because goBack leaves this screen and watching_ is not
  // used after that.
  if (keys.TakeRelease(vk::Escape)) {
    context_.Sounds.PlaySoundAlways("check2");
    goBack();
    return;
  }
  TRaceWorld& race = context_.Race;
  TPlayback& playback = watching_->Playback;
  if (takeAny(keys, {vk::KeyP, vk::Space}))
    playback.togglePause();
  if (takeAny(keys, {vk::Right, kKeyPlus, kPadPlus}))
    playback.faster();
  if (takeAny(keys, {vk::Left, kKeyMinus, kPadMinus}))
    playback.slower();
  if (takeAny(keys, {kKeyPeriod}))
    playback.stepFrame();

  const int frames = playback.framesThisScreenFrame();
  // RaceFrame is read before the step, so each sound plays on the frame it names. The loop stops
  // early when the feed is done or when step returns true.
  for (int i = 0; i < frames && !watching_->Feed.done(race); ++i) {
    const std::uint32_t frame = race.RaceFrame;
    if (frame == 50 || frame == 150)
      context_.Sounds.PlaySound("svet1");
    if (frame == StartSignalFrame)
      context_.Sounds.PlaySound("svet2");
    if (watching_->Feed.step(race))
      break;
  }

  TOmegaScreen& screen = context_.Screen;
  screen.Clear(0, 0, 0, 0);
  screen.BeginScene();
  context_.Sprites.Draw();
  // The cast happens before subtracting 1. At RaceFrame 0 this gives -1 instead of wrapping around
  // to a very large unsigned value.
  drawStartLights(context_.RacePictures, static_cast<int>(race.RaceFrame) - 1);
  drawRaceTexts(context_.Fonts.Text, race);
  drawWatchTexts();
  screen.EndScene();
  screen.Present();
}

void TWatchReplayScreen::drawWatchTexts() {
  TOmegaFont& font = context_.Fonts.Small;
  const TPlayback& playback = watching_->Playback;
  const std::string speed =
      "Replay  " + (playback.paused() ? std::string("paused") : playback.label());
  // The text is right-aligned to x = 790. For example, a width of 120 puts it at x = 670.
  drawShadowedText(font, speed, 790 - font.TextWidth(speed), 8);
  const std::string keys = "P: pause   .: one frame   +/-: speed   Esc: back";
  drawShadowedText(font, keys, 790 - font.TextWidth(keys), 26);
  if (watching_->Feed.done(context_.Race)) {
    const std::string end = "The replay is over";
    // The text is centred on x = 400.
    drawShadowedText(font, end, 400 - font.TextWidth(end) / 2, 200);
  }
}

void TWatchReplayScreen::goBack() {
  TScreenFlow& flow = context_.Flow;
  if (watching_->From == gsRaceOver) {
    // The results stand over the race as it ended: the rest of the replay
    // runs unseen, and the world is the race just run again.
    while (!watching_->Feed.done(context_.Race)) {
      // If step returns true, the loop ends here even if the feed is not done yet.
      if (watching_->Feed.step(context_.Race))
        break;
    }
    flow.LeaveScreen(gsWatchReplay);
    flow.EnterScreen(gsRaceOver);
    return;
  }
  flow.LeaveScreen(gsWatchReplay);
  flow.LeaveScreen(gsRace);
  // The menu decorations were freed in Watch. They are made again before the choice of track
  // opens.
  context_.Menu.CreateMenuDecorations();
  flow.EnterScreen(gsChooseTrack);
}

void TWatchReplayScreen::Leave() {
  // Dropping the replay here means the next Watch starts from a fresh feed and playback.
  watching_.reset();
  context_.Keys.ClearKeysReleased();
}
