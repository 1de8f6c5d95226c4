/*
 * Runs the choose-track screen. Enter sets the fonts, builds the browse buttons (next, previous,
 * back to the main menu, on to the car choice) plus a ghost cell, and slides the panel, track
 * picture and cell 400 pixels left. NextTrack and PreviousTrack step CurrentTrack round from 0 to
 * LastTrack and call refresh. refresh swaps the picture, shows the on button only for an available
 * track, notes whether a best race can be watched and asks the board for the track. Frame handles
 * one key per frame and draws the facts and board text once the slide is done.
 */
#include "app/screen_choose_track.h"

#include "app/menu_sprites.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"
#include "race/replay_file.h"

namespace {

// The fourth browse action leads on to the car choice, so this is the button hidden on a locked
// track.
constexpr std::size_t kChooseTrackRaceButton = 3;
// The board's lines above the panel, and the ghost's cell (a key cell of the
// controls screen) on the second.
constexpr int kChooseTrackBoardLeft = 400;
constexpr int kChooseTrackRecordTop = 214;
constexpr int kChooseTrackGhostTop = 240;
constexpr int kChooseTrackGhostCellLeft = 458;
constexpr int kChooseTrackCellInset = 8;

}  // namespace

void TChooseTrackScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  TMenuFonts& fonts = context_.Fonts;
  menu.Sounds.PlaySoundAlways("up");
  fonts.Text.SetFont("Arial Black", 9);
  fonts.Text.SetColor(255, 255, 255, 255);
  fonts.Small.SetFont("Arial Black", 8);
  fonts.Small.SetColor(255, 255, 255, 255);
  fonts.Title.SetFont("Arial Black", 13);
  fonts.Title.SetColor(120, 133, 255, 255);

  menu.Menu.BuildGuiPage();
  buttons_ = buildBrowseButtons(menu, {
                                          [this] { NextTrack(); },
                                          [this] { PreviousTrack(); },
                                          [this] {
                                            context_.Menu.Flow.LeaveScreen(gsChooseTrack);
                                            context_.Menu.Sounds.PlaySound("check1");
                                            context_.Menu.Flow.EnterScreen(gsMainMenu);
                                          },
                                          [this] {
                                            context_.Menu.Flow.LeaveScreen(gsChooseTrack);
                                            context_.Menu.Sounds.PlaySound("check1");
                                            context_.Menu.Flow.EnterScreen(gsChooseCar);
                                          },
                                      });
  // The cell is created 400 pixels right of its place and slides there, the same shift as the
  // panel and the track picture.
  ghostButton_ = menu.Menu.AddPageButton(menu.Pictures, "cell_key", kChooseTrackGhostCellLeft + 400,
                                         kChooseTrackGhostTop, [this] { NextGhost(); });
  menu.Menu.AddSlide(ghostButton_->Left, kChooseTrackGhostCellLeft, 20);
  // The ghost's cell above the row, the row left to right.
  menu.Menu.SetMenuFocus({ghostButton_, buttons_[2], buttons_[1], buttons_[0], buttons_[3]},
                         buttons_[3]);
  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 760, 280, 500, "scr_choose", "choosetrack",
                           255, true);
  menu.Menu.AddSlide(panel_->X, 360, 20);
  trackPicture_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 800, 360, 521, "tr_notav",
                                  "trackimage", 255, true);
  menu.Menu.AddSlide(trackPicture_->X, 400, 20);
  refresh();
  menu.Keys.ClearKeysReleased();
  frames_ = 0;
}

void TChooseTrackScreen::refresh() {
  const TTrackInfo& track = context_.Tracks[static_cast<std::size_t>(context_.CurrentTrack)];
  if (trackPicture_ != nullptr) {
    trackPicture_->SetImage(
        context_.Menu.Pictures.Find(track.Available ? track.ImageName : "tr_notav"));
  }
  if (buttons_[kChooseTrackRaceButton] != nullptr)
    buttons_[kChooseTrackRaceButton]->Visible = track.Available;
  // R to watch the best race is offered only on an available track whose best race is kept.
  bestRaceHere_ = track.Available && context_.BestRaceKept(context_.CurrentTrack);
  // Boards are asked only for available tracks; showBoard draws whatever Record and GhostNote then
  // return.
  if (track.Available)
    context_.Boards.AskBoard(context_.CurrentTrack);
}

void TChooseTrackScreen::NextGhost() {
  context_.Menu.Sounds.PlaySound("check1");
  context_.GhostChoice = nextGhostChoice(context_.GhostChoice);
}

void TChooseTrackScreen::NextTrack() {
  context_.Menu.Sounds.PlaySound("check1");
  std::int32_t& current = context_.CurrentTrack;
  // Wraps past LastTrack to 0, and PreviousTrack wraps 0 back to LastTrack.
  current = current >= context_.LastTrack ? 0 : current + 1;
  refresh();
}

void TChooseTrackScreen::PreviousTrack() {
  context_.Menu.Sounds.PlaySound("check1");
  std::int32_t& current = context_.CurrentTrack;
  current = current <= 0 ? context_.LastTrack : current - 1;
  refresh();
}

void TChooseTrackScreen::showFacts() {
  const std::int32_t current = context_.CurrentTrack;
  const TTrackInfo& track = context_.Tracks[static_cast<std::size_t>(current)];
  const auto centred = [](TOmegaFont& font, const std::string& text, int centre, int y) {
    font.TextOut(text, centre - font.TextWidth(text) / 2, y);
  };
  // A locked track shows only its number, counted from 1, so index 2 shows "Track 3".
  std::string title = track.Available ? track.Name : "Track " + std::to_string(current + 1);
  centred(context_.Fonts.Title, title, 640, 360);
  // A best time counts only on an available track with at most 999 minutes; otherwise the row
  // shows --:--:--.
  const bool timed = track.Available && track.BestTime.Minutes <= 999;
  const std::string rows[4][2] = {
      {"Best time: ", timed ? FormatRaceTime(track.BestTime) : "--:--:--"},
      {"Length:", track.Available ? track.LengthText : "-"},
      {"Laps:", track.Available ? std::to_string(track.Laps) : "-"},
      {"Opponents:", track.Available ? std::to_string(track.Opponents) : "-"},
  };
  TOmegaFont& text = context_.Fonts.Text;
  for (int i = 0; i < 4; ++i) {
    // The rows sit at y 395, 415, 435 and 455, with labels starting at x 560 and values centred on
    // x 700.
    const int y = 395 + 20 * i;
    text.TextOut(rows[i][0], 560, y);
    centred(text, rows[i][1], 700, y);
  }
}

void TChooseTrackScreen::showBoard() {
  const std::int32_t current = context_.CurrentTrack;
  TOmegaFont& text = context_.Fonts.Text;
  TOmegaFont& small = context_.Fonts.Small;
  // The world record line shows only when the board holds one for this track.
  if (const std::optional<TBoardTime> record = context_.Boards.Record(current)) {
    text.TextOut(
        "World record: " + FormatRaceTime(raceTimeOf(record->RaceHundredths)) + "  " + record->Name,
        kChooseTrackBoardLeft, kChooseTrackRecordTop);
  }
  text.TextOut("Ghost:", kChooseTrackBoardLeft, kChooseTrackGhostTop + 5);
  if (ghostButton_ != nullptr) {
    text.TextOut(std::string(ghostChoiceName(context_.GhostChoice)),
                 ghostButton_->Left + kChooseTrackCellInset, kChooseTrackGhostTop + 5);
    const std::string note = context_.Boards.GhostNote(current);
    // The note goes 10 pixels right of the cell, and only when it is not empty.
    if (!note.empty())
      small.TextOut(note, ghostButton_->Left + ghostButton_->Width + 10, kChooseTrackGhostTop + 7);
  }
}

void TChooseTrackScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  TMenuKeys& keys = menu.Keys;
  // Only the first released key is handled, and that frame is not drawn.
  if (keys.TakeRelease(vk::Escape)) {
    menu.Sounds.PlaySound("check2");
    menu.Flow.SwitchScreen(gsChooseTrack, gsMainMenu);
    return;
  }
  // Enter presses the focused button, the race button unless the focus was
  // moved; hidden on a locked track, the race button does nothing.
  if (keys.FocusActivateKeys())
    return;
  // G cycles the ghost choice, the same as clicking the cell.
  if (keys.TakeRelease(vk::KeyG)) {
    NextGhost();
    return;
  }
  // Runs on every frame that gets this far, including frames where R or an arrow is handled next.
  context_.Boards.FollowGhostChoice(context_.CurrentTrack);
  // If watching does not begin, the frame carries on to the arrows and the drawing.
  if (keys.TakeRelease(vk::KeyR) && bestRaceHere_) {
    context_.WatchBestRace();
    // Watching began: this screen has left, its page with it.
    if (buttons_[0] == nullptr)
      return;
  }
  if (keys.ArrowStep(vk::Right)) {
    NextTrack();
    return;
  }
  if (keys.ArrowStep(vk::Left)) {
    PreviousTrack();
    return;
  }
  keys.FocusArrowKeys(true, false);
  // As on the car screen, the slide takes 26 steps, on frames 0 through 25.
  if (frames_ >= 0 && frames_ <= 25)
    menu.Menu.SlideStep();
  ++frames_;
  menu.Menu.BeginMenuFrame();
  menu.Sprites.Move();
  menu.Sprites.Draw();
  // The facts appear once the panel has slid in.
  if (frames_ > 25) {
    showFacts();
    if (bestRaceHere_)
      context_.Fonts.Small.TextOut("R: watch the best race", 560, 478);
  }
  menu.Menu.DrawRunningString();
  menu.Menu.DrawMenuLightsAgain();
  menu.Menu.DrawGuiPage();
  // The cell's words go over the cell.
  if (frames_ > 25)
    showBoard();
  menu.Menu.EndMenuFrame();
}

void TChooseTrackScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  menu.Menu.FreeGuiPage();
  buttons_ = {};
  // The page owns the buttons and the ghost cell. Frame checks that buttons_ has been cleared
  // after R to learn the screen has left.
  ghostButton_ = nullptr;
  markDead(panel_);
  markDead(trackPicture_);
  menu.Sprites.Dead();
}
