// Choosing the track: page through all twelve, see the chosen one's picture
// and facts, and go on with an unlocked one.
#include <filesystem>
#include <system_error>
#include "app/form.h"
#include "app/menu_sprites.h"

#include "platform/keys.h"
#include "race/replay_store.h"

namespace {

constexpr int kRaceButton = 3;

}  // namespace

void TForm1::EnterChooseTrackScreen() {
  CurrentScreen = gsChooseTrack;
  PlaySoundAlways("up");
  OmegaFont1.SetFont("Arial Black", 9);
  OmegaFont1.SetColor(255, 255, 255, 255);
  OmegaFont2.SetFont("Arial Black", 8);
  OmegaFont2.SetColor(255, 255, 255, 255);
  OmegaFont3.SetFont("Arial Black", 13);
  OmegaFont3.SetColor(120, 133, 255, 255);

  BuildGuiPage();
  BuildBrowseButtons({
      [this] { NextTrack(); },
      [this] { PreviousTrack(); },
      [this] {
        LeaveScreen(gsChooseTrack);
        PlaySound("check1");
        EnterScreen(gsMainMenu);
      },
      [this] {
        LeaveScreen(gsChooseTrack);
        PlaySound("check1");
        EnterScreen(gsChooseCar);
      },
  });
  MenuBackground =
      new TMenuScreen(&OmegaSprite1, 760, 280, 500, "scr_choose", "choosetrack", 255, true);
  AddSlide(MenuBackground->X, 360, 20);
  TrackPicture = new TMenuScreen(&OmegaSprite1, 800, 360, 521, "tr_notav", "trackimage", 255, true);
  AddSlide(TrackPicture->X, 400, 20);
  RefreshTrackPicture();
  AuxFrameCount = 0;
  ClearKeysReleased();
  ScreenFrameCount = 0;
}

void TForm1::RefreshTrackPicture() {
  const TTrackInfo& track = Tracks[static_cast<std::size_t>(CurrentTrack)];
  if (TrackPicture != nullptr) {
    TrackPicture->SetImage(OmegaImageList1.Find(track.Available ? track.ImageName : "tr_notav"));
  }
  if (MenuButtons[kRaceButton] != nullptr)
    MenuButtons[kRaceButton]->Visible = track.Available;
  std::error_code error;
  BestReplayHere = track.Available && std::filesystem::is_regular_file(
                                          PlayerPath(bestReplayName(CurrentTrack)), error);
}

void TForm1::NextTrack() {
  PlaySound("check1");
  CurrentTrack = CurrentTrack >= LastTrack ? 0 : CurrentTrack + 1;
  RefreshTrackPicture();
}

void TForm1::PreviousTrack() {
  PlaySound("check1");
  CurrentTrack = CurrentTrack <= 0 ? LastTrack : CurrentTrack - 1;
  RefreshTrackPicture();
}

void TForm1::ShowTrackInfo() {
  const TTrackInfo& track = Tracks[static_cast<std::size_t>(CurrentTrack)];
  const auto centred = [](TOmegaFont& font, const std::string& text, int centre, int y) {
    font.TextOut(text, centre - font.TextWidth(text) / 2, y);
  };
  std::string title = track.Available ? track.Name : "Track " + std::to_string(CurrentTrack + 1);
  centred(OmegaFont3, title, 640, 360);
  const bool timed = track.Available && track.BestTime.Minutes <= 999;
  const std::string rows[4][2] = {
      {"Best time: ", timed ? FormatRaceTime(track.BestTime) : "--:--:--"},
      {"Length:", track.Available ? track.LengthText : "-"},
      {"Laps:", track.Available ? std::to_string(track.Laps) : "-"},
      {"Opponents:", track.Available ? std::to_string(track.Opponents) : "-"},
  };
  for (int i = 0; i < 4; ++i) {
    const int y = 395 + 20 * i;
    OmegaFont1.TextOut(rows[i][0], 560, y);
    centred(OmegaFont1, rows[i][1], 700, y);
  }
}

void TForm1::FrameChooseTrackScreen() {
  // Only the first released key is handled, and that frame is not drawn.
  if (KeysReleased[vk::Escape]) {
    KeysReleased[vk::Escape] = false;
    PlaySound("check2");
    SwitchScreen(gsChooseTrack, gsMainMenu);
    return;
  }
  // Enter presses the focused button, the race button unless the focus was
  // moved; hidden on a locked track, the race button does nothing.
  if (FocusActivateKeys())
    return;
  if (KeysReleased[vk::KeyR]) {
    KeysReleased[vk::KeyR] = false;
    if (BestReplayHere) {
      WatchBestRace();
      if (CurrentScreen != gsChooseTrack)
        return;
    }
  }
  if (ArrowStep(vk::Right)) {
    NextTrack();
    return;
  }
  if (ArrowStep(vk::Left)) {
    PreviousTrack();
    return;
  }
  FocusArrowKeys(true, false);
  if (ScreenFrameCount >= 0 && ScreenFrameCount <= 25)
    SlideStep();
  ++ScreenFrameCount;
  BeginMenuFrame();
  OmegaSprite1.Move();
  OmegaSprite1.Draw();
  // The facts appear once the panel has slid in.
  if (ScreenFrameCount > 25) {
    ShowTrackInfo();
    if (BestReplayHere)
      OmegaFont2.TextOut("R: watch the best race", 560, 478);
  }
  DrawRunningString();
  DrawMenuLightsAgain();
  OmegaGUI1.Draw();
  EndMenuFrame();
}

void TForm1::LeaveChooseTrackScreen() {
  FreeGuiPage();
  MarkDead(MenuBackground);
  MarkDead(TrackPicture);
  OmegaSprite1.Dead();
}

void TForm1::BackToTrackChoice(const std::string& fault) {
  if (MusicOn) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("menumusic");
  }
  CreateMenuDecorations();
  EnterScreen(gsChooseTrack);
  throw std::runtime_error(fault);
}
