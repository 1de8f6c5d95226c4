#include "app/screen_race.h"

#include <algorithm>
#include <span>
#include <vector>

#include "cars/player.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/screen_size.h"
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
  otherAutopilots_.clear();
  if (host.AutopilotDrives()) {
    autopilot_.emplace(context_.Race);
    for (std::size_t seat = 1; seat < context_.Race.Players().size(); ++seat)
      otherAutopilots_.emplace_back(context_.Race, static_cast<std::int32_t>(seat));
  }
  // The ghost comes with the race, whether it is shown or not, so G shows it
  // at once. Without one the race goes on without a word.
  // The ghosts race one player alone.
  if (split()) {
    ghosts_.Forget();
    ghostNoteFrames_ = 0;
    return;
  }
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
    if (split()) {
      drawSplitViews();
    } else {
      context_.Sprites.Draw();
      drawGhost();
    }
  }
  const bool finishedBefore = everyPlayerIn();
  // The race's own frame: every rule of the race is in it, and the frame
  // is the same in a replay. Each car's input is its autopilot's when one
  // drives, else its player's keys; the releases the car acted on are gone
  // from the keys as from the input.
  TPlayersInput inputs{};
  const std::size_t players = std::max<std::size_t>(1, race.Players().size());
  for (std::size_t seat = 0; seat < players; ++seat) {
    const auto s = static_cast<int>(seat);
    if (seat == 0 && autopilot_) {
      inputs[seat] = autopilot_->Step();
    } else if (seat > 0 && seat <= otherAutopilots_.size()) {
      inputs[seat] = otherAutopilots_[seat - 1].Step();
    } else {
      inputs[seat] = context_.RaceKeys.CarInput(s);
    }
  }
  race.StepFrame(inputs);
  for (std::size_t seat = 0; seat < players; ++seat) {
    const bool driven = seat == 0 ? autopilot_.has_value() : seat <= otherAutopilots_.size();
    if (!driven) {
      const auto s = static_cast<int>(seat);
      context_.RaceKeys.TakeActedOn(s, inputs[seat], race.InputLeft(s));
    }
  }
  // The last player crossed the line for the last time: the delay to the
  // results starts.
  if (everyPlayerIn() && !finishedBefore)
    finishDelay_ = 0;
  ghosts_.AfterFrame(context_.Host, race);
  if (ghostNoteFrames_ > 0)
    --ghostNoteFrames_;

  if (F == 50 || F == 150)
    context_.Sounds.PlaySound("svet1");
  if (F == kStartSignal)
    context_.Sounds.PlaySound("svet2");
  if (draw && !split())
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
  if (draw && !split())
    drawRaceTexts(context_.Fonts.Text, race);
  bool resultsOpen = false;
  if (everyPlayerIn()) {
    if (finishDelay_ == kFinishDelay) {
      context_.Clock.SetEnabled(false);
      context_.Flow.EnterScreen(gsRaceOver);
      resultsOpen = true;
    } else {
      ++finishDelay_;
    }
  }
  // Every car is in: the clock has nothing left to time.
  if (race.NextPlace == race.OpponentCount + static_cast<int>(players) + 1)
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
  otherAutopilots_.clear();
  ghosts_.Forget();
  context_.Race.ForgetRace();
}

void TRaceScreen::HoldRaceClock() {
  // Held where it stands: each pause would otherwise lose part of a
  // hundredth, and a race paused often would fall behind its frames.
  context_.Clock.Hold();
}

void TRaceScreen::ResumeRaceClock() {
  // Before the start signal and after the last player's finish the clock
  // stays stopped.
  const TRaceWorld& race = context_.Race;
  const std::span<TPlayer* const> players = race.Players();
  if (std::any_of(players.begin(), players.end(),
                  [](const TPlayer* player) { return player->ControlsEnabled; }))
    context_.Clock.Resume();
}

void TRaceScreen::ShowRacePointer(bool shown) {
  context_.Host.ShowPointer(shown);
}

void TRaceScreen::DrawRaceBelow(bool ghost, const std::function<void()>& over) {
  TOmegaScreen& screen = context_.Screen;
  screen.Clear(0, 0, 0, 0);
  screen.BeginScene();
  if (split()) {
    drawSplitViews();
  } else {
    context_.Sprites.Draw();
    if (ghost)
      drawGhost();
  }
  if (over)
    over();
  context_.Host.DrawPointer();
  if (!split())
    drawRaceTexts(context_.Fonts.Text, context_.Race);
  screen.EndScene();
  screen.Present();
}

bool TRaceScreen::split() const {
  return context_.Race.Players().size() > 1;
}

bool TRaceScreen::everyPlayerIn() const {
  // A race of one player ends on PlayerFinished alone, as it always has.
  const TRaceWorld& race = context_.Race;
  return split() ? race.EveryPlayerFinished() : race.PlayerFinished;
}

std::vector<TViewRect> splitViewRects(int players, bool stacked) {
  constexpr int kHalfWidth = ScreenWidth / 2;
  constexpr int kHalfHeight = ScreenHeight / 2;
  // A pixel's gap on each side of a border.
  constexpr int kGap = 1;
  if (players <= 1)
    return {{0, 0, ScreenWidth, ScreenHeight}};
  if (players == 2 && stacked)
    return {{0, 0, ScreenWidth, kHalfHeight - kGap},
            {0, kHalfHeight + kGap, ScreenWidth, kHalfHeight - kGap}};
  if (players == 2)
    return {{0, 0, kHalfWidth - kGap, ScreenHeight},
            {kHalfWidth + kGap, 0, kHalfWidth - kGap, ScreenHeight}};
  std::vector<TViewRect> quarters = {
      {0, 0, kHalfWidth - kGap, kHalfHeight - kGap},
      {kHalfWidth + kGap, 0, kHalfWidth - kGap, kHalfHeight - kGap},
      {0, kHalfHeight + kGap, kHalfWidth - kGap, kHalfHeight - kGap},
      {kHalfWidth + kGap, kHalfHeight + kGap, kHalfWidth - kGap, kHalfHeight - kGap}};
  quarters.resize(static_cast<std::size_t>(std::min(players, 4)));
  return quarters;
}

void TRaceScreen::drawSplitViews() {
  TOmegaScreen& screen = context_.Screen;
  const TRaceWorld& race = context_.Race;
  const std::span<TPlayer* const> players = race.Players();
  const std::vector<TViewRect> views =
      splitViewRects(static_cast<int>(players.size()), context_.Host.SplitStacked());
  for (std::size_t seat = 0; seat < players.size() && seat < views.size(); ++seat) {
    const TViewRect& rect = views[seat];
    const TPlayer& car = *players[seat];
    // Each view follows its own car as the single view does: the car in the
    // middle, the world moving under it.
    TSpriteView view;
    view.Width = rect.W;
    view.Height = rect.H;
    view.OffsetX = RoundHalfAway(rect.W / 2.0 - car.CentreX());
    view.OffsetY = RoundHalfAway(rect.H / 2.0 - car.CentreY());
    view.HiddenTraits = OnFirstPlayersDashboard;
    screen.SetView(rect.X, rect.Y, rect.W, rect.H);
    context_.Sprites.Draw(view);
    drawViewTexts(screen, context_.Fonts.Text, race, car, rect.W, rect.H);
    drawStartLights(context_.RacePictures, startFrame_, rect.W);
    const std::string who = "Player " + std::to_string(seat + 1);
    drawShadowedText(context_.Fonts.Small, who, 8, 6);
  }
  screen.ResetView();
  // The borders between the views.
  for (const TViewRect& rect : views) {
    if (rect.X > 0)
      screen.FillRect(rect.X - 2, 0, 2, ScreenHeight, 20, 20, 20, 255);
    if (rect.Y > 0)
      screen.FillRect(0, rect.Y - 2, ScreenWidth, 2, 20, 20, 20, 255);
  }
  context_.Fonts.Text.SetColor(0, 0, 0, 255);
}

void TRaceScreen::AbandonRace(TGameScreen from) {
  context_.Host.PlayMenuMusic();
  context_.Flow.LeaveScreen(from);
  context_.Flow.LeaveScreen(gsRace);
  context_.Flow.EnterScreen(gsMainMenu);
  context_.Menu.CreateMenuDecorations();
}
