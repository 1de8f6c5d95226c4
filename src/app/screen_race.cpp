#include "app/screen_race.h"

#include <algorithm>

#include "cars/player.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "platform/timers.h"
#include "race/race_frame.h"
#include "race/start_arrows.h"
#include "race/track_file.h"
#include "world/race_world.h"

namespace {

constexpr int kStartSignal = StartSignalFrame;
constexpr int kLightsOut = LightsOutFrame;
constexpr int kFinishDelay = FinishDelayFrames;
// The ghost's note shows for three seconds.
constexpr int kGhostNote = 270;

}  // namespace

void TRaceScreen::Start(TGameScreen from) {
  context_.Host.PlayRaceMusic();
  context_.Host.FreeMenuDecorations();
  context_.Flow.LeaveScreen(from);
  try {
    context_.Host.LoadRacePictures();
  } catch (const std::exception& error) {
    // Without its pictures there is no race.
    backToTrackChoice(error.what());
  }
  context_.Flow.EnterScreen(gsRace);
}

void TRaceScreen::Enter() {
  context_.Keys.ClearKeysReleased();
  context_.Fonts.Text.SetFont("Arial Black", 8);
  context_.Fonts.Small.SetFont("Arial Black", 10);
  context_.Fonts.Text.SetColor(0, 0, 0, 255);
  // The split times: large enough to read at a glance.
  context_.Fonts.Title.SetFont("Arial Black", 14);
  try {
    setUpRace();
  } catch (const TTrackFileError& error) {
    // No race without a track it can run on: the track was refused before
    // any of the race was built. The message box shows why, once.
    context_.Flow.LeaveScreen(gsRace);
    backToTrackChoice(error.what());
  }
  // The delay after the finish counts from the finish.
  finishDelay_ = 0;
  startFrame_ = 0;
  context_.Race.StartArrows = new TBegArrows(context_.Race, PlayerCarX, PlayerCarY);
  context_.Host.ShowPointer(false);
}

void TRaceScreen::setUpRace() {
  TRaceHost& host = context_.Host;
  context_.Race.SetUpRace(host.ChosenRace());
  autopilot_.reset();
  if (host.AutopilotDrives())
    autopilot_.emplace(context_.Race);
  // The ghost comes with the race, whether it is shown or not, so G shows it
  // at once. Without one the race goes on without a word.
  ghosts_.SetUp(host);
  ghostNoteFrames_ = ghosts_.LapGhost() || ghosts_.Rival() != nullptr ? kGhostNote : 0;
}

void TRaceScreen::backToTrackChoice(const std::string& fault) {
  context_.Host.PlayMenuMusic();
  context_.Menu.CreateMenuDecorations();
  context_.Flow.EnterScreen(gsChooseTrack);
  throw std::runtime_error(fault);
}

void TRaceScreen::drawGhost() {
  const bool shown = context_.Host.GhostShown();
  ghosts_.Draw(context_.Race, context_.Fonts.Small, context_.Fonts.Title, shown);
  if (ghostNoteFrames_ > 0) {
    TOmegaFont& font = context_.Fonts.Small;
    const std::string note = shown ? "Ghost on (G)" : "Ghost off (G)";
    drawShadowedText(font, note, 400 - font.TextWidth(note) / 2, 130);
  }
}

void TRaceScreen::Frame() {
  TRaceWorld& race = context_.Race;
  TOmegaScreen& screen = context_.Screen;
  const int F = startFrame_;
  const bool draw = !fastForward_;
  if (draw)
    screen.Clear(0, 0, 0, 0);
  context_.Sprites.Dead();
  if (draw) {
    screen.BeginScene();
    context_.Sprites.Draw();
    drawGhost();
  }
  const bool finishedBefore = race.PlayerFinished;
  // The race's own frame: every rule of the race is in it, and the frame
  // is the same in a replay. The car's input is the autopilot's when it
  // drives, else the player's keys; the releases the car acted on are gone
  // from the keys as from the input.
  if (autopilot_) {
    race.StepFrame(autopilot_->Step());
  } else {
    const TCarInput input = context_.RaceKeys.CarInput();
    race.StepFrame(input);
    context_.RaceKeys.TakeActedOn(input, race.InputLeft());
  }
  // The player crossed the line for the last time: the delay to the results
  // starts.
  if (race.PlayerFinished && !finishedBefore)
    finishDelay_ = 0;
  ghosts_.AfterFrame(context_.Host, race);
  if (ghostNoteFrames_ > 0)
    --ghostNoteFrames_;

  if (F == 50 || F == 150)
    context_.Sounds.PlaySound("svet1");
  if (F == kStartSignal)
    context_.Sounds.PlaySound("svet2");
  if (draw)
    drawStartLights(context_.RacePictures, F);
  if (F == kStartSignal) {
    // The clock counts from when this frame was due, not from when its work
    // got this far: on a busy machine the frame's own work would otherwise
    // put the clock behind the frames, and the race's replay would be refused
    // for a clock slower than its frames.
    const double now = platform::monotonicSeconds();
    context_.Clock.SetEnabled(true, std::min(now, context_.Frames.FrameDue().value_or(now)));
  }
  if (F >= 0 && F <= kLightsOut)
    startFrame_ = F + 1;
  if (draw)
    drawRaceTexts(context_.Fonts.Text, race);
  bool resultsOpen = false;
  if (race.PlayerFinished) {
    if (finishDelay_ == kFinishDelay) {
      context_.Clock.SetEnabled(false);
      context_.Flow.EnterScreen(gsRaceOver);
      resultsOpen = true;
    } else {
      ++finishDelay_;
    }
  }
  // Every car is in: the clock has nothing left to time.
  if (race.NextPlace == race.OpponentCount + 2)
    context_.Clock.SetEnabled(false);
  if (draw) {
    screen.EndScene();
    screen.Present();
  }
  if (!resultsOpen)
    takeRaceKeys();
}

void TRaceScreen::takeRaceKeys() {
  TRaceKeys& keys = context_.RaceKeys;
  if (keys.TakeRaceAction(TRaceAction::Leave)) {
    context_.Sounds.PlaySoundAlways("check1");
    context_.Flow.EnterScreen(gsExitRace);
  } else if (keys.TakeRaceAction(TRaceAction::Pause)) {
    context_.Sounds.PlaySoundAlways("check1");
    context_.Flow.EnterScreen(gsPause);
  } else if (keys.TakeRaceAction(TRaceAction::Ghost)) {
    context_.Host.SwitchGhost();
    ghostNoteFrames_ = kGhostNote;
  } else {
    // Enter does nothing in a race, and its release is not kept for the
    // screen that comes next.
    context_.Keys.TakeRelease(vk::Return);
  }
}

void TRaceScreen::Leave() {
  // Everything but the pointer goes, the menus' decorations included.
  context_.Host.FreeMenuDecorations();
  TOmegaSprite& sprites = context_.Sprites;
  for (int i = sprites.Count() - 1; i >= 0; --i) {
    TSprite* sprite = sprites.Items(i);
    if (sprite->Name != "cursor")
      sprite->Dead();
  }
  sprites.Dead();
  autopilot_.reset();
  ghosts_.Forget();
  context_.Race.ForgetRace();
}

void TRaceScreen::HoldRaceClock() {
  // Held where it stands: each pause would otherwise lose part of a
  // hundredth, and a race paused often would fall behind its frames.
  context_.Clock.Hold();
}

void TRaceScreen::ResumeRaceClock() {
  // Before the start signal and after the finish the clock stays stopped.
  const TRaceWorld& race = context_.Race;
  if (race.PlayerCar != nullptr && race.PlayerCar->ControlsEnabled)
    context_.Clock.Resume();
}

void TRaceScreen::ShowRacePointer(bool shown) {
  context_.Host.ShowPointer(shown);
}

void TRaceScreen::DrawRaceBelow(bool ghost, const std::function<void()>& over) {
  TOmegaScreen& screen = context_.Screen;
  screen.Clear(0, 0, 0, 0);
  screen.BeginScene();
  context_.Sprites.Draw();
  if (ghost)
    drawGhost();
  if (over)
    over();
  context_.Host.DrawPointer();
  drawRaceTexts(context_.Fonts.Text, context_.Race);
  screen.EndScene();
  screen.Present();
}

void TRaceScreen::AbandonRace(TGameScreen from) {
  context_.Host.PlayMenuMusic();
  context_.Flow.LeaveScreen(from);
  context_.Flow.LeaveScreen(gsRace);
  context_.Flow.EnterScreen(gsMainMenu);
  context_.Menu.CreateMenuDecorations();
}
