// The results over the frozen race: place, time, points and score appear row
// by row, the points run into the score, and a reached target unlocks more.
// "Next" keeps the progress and asks whether to send the score.
#include <optional>
#include <utility>
#include "app/form.h"
#include "app/menu_sprites.h"

#include "cars/player.h"
#include "platform/keys.h"
#include "race/replay_store.h"

namespace {

constexpr int kNextButton = 0;
constexpr int kNoButton = 1;
constexpr int kYesButton = 2;

}  // namespace

void TForm1::KeepRaceReplays() {
  try {
    keepRaceReplays(Race.Recording(), CurrentTrack,
                    [this](std::string_view name) { return PlayerPath(name); });
  } catch (const std::exception& error) {
    Application.ShowError(error.what());
  }
}

void TForm1::EnterRaceOverScreen() {
  // Back from watching the race: the results were counted and the race kept
  // when the screen first opened.
  const std::optional<TRaceOverState> back = std::exchange(raceOverReturn_, std::nullopt);
  // The race is over whatever follows: it is kept before anything else.
  if (!back)
    KeepRaceReplays();
  if (MusicOn && !back) {
    Sound3D.StopModule("gamemusic");
    Sound3D.PlayModule("losemusic");
  }
  ClearKeysReleased();
  KeysDown.fill(false);
  CurrentScreen = gsRaceOver;
  OmegaFont1.SetFont("Arial Black", 11);
  OmegaFont1.SetColor(250, 250, 250, 255);
  OmegaFont2.SetFont("Arial Black", 10);
  ResultStage = 0;
  BuildGuiPage();
  AddMenuButton(kNextButton, GameImageList, "bro_next", 354, 372, [this] {
    RaceOverNext();
  })->Visible = false;
  AddMenuButton(kNoButton, GameImageList, "b_no1", 418, 347, [this] {
    AnswerSendQuestion(false);
  })->Visible = false;
  AddMenuButton(kYesButton, GameImageList, "b_yes1", 307, 347, [this] {
    AnswerSendQuestion(true);
  })->Visible = false;
  // The focus waits for "Next", and then for the answer to the question.
  SetMenuFocus({MenuButtons[kNextButton], MenuButtons[kYesButton], MenuButtons[kNoButton]},
               nullptr);
  PlaySound("finish");
  GameMenuBackground =
      new TGameMenuScreen(&OmegaSprite1, 187, 153, 2000, "scr_raceover", "raceover", 255, true);
  const int place = Race.PlayerCar != nullptr ? Race.PlayerCar->FinishPlace : 0;
  const auto& points = Tracks[static_cast<std::size_t>(CurrentTrack)].PlacePoints;
  RaceReward = startRaceReward(LiveProgress(), racePoints(place, points), AuxFrameCount);
  ScreenFrameCount = 0;
  if (back) {
    ResultStage = back->ResultStage;
    RaceReward = back->Reward;
    ScreenFrameCount = back->Frame;
    AuxFrameCount = back->AuxFrame;
    MenuButtons[kNextButton]->Visible = back->NextShown;
    MenuButtons[kYesButton]->Visible = back->QuestionUp;
    MenuButtons[kNoButton]->Visible = back->QuestionUp;
    if (back->QuestionUp) {
      GameMenuBackground->SetImage(GameImageList.Find("scr_send"));
      GuiPage->SetFocused(MenuButtons[kNoButton]);
    } else if (back->NextShown) {
      GuiPage->SetFocused(MenuButtons[kNextButton]);
    }
  }
  if (GameCursor != nullptr)
    GameCursor->Visible = true;
}

void TForm1::FrameRaceOverScreen() {
  // An answer to the question leaves the screen; "Next" stays on it.
  FocusActivateKeys();
  if (CurrentScreen != gsRaceOver)
    return;
  if (KeysReleased[vk::KeyR]) {
    KeysReleased[vk::KeyR] = false;
    WatchLastRace();
    if (CurrentScreen != gsRaceOver)
      return;
  }
  FocusArrowKeys(true, true);
  const int F = ScreenFrameCount;
  OmegaScreen1.Clear(0, 0, 0, 0);
  OmegaScreen1.BeginScene();
  OmegaSprite1.Draw();
  OmegaGUI1.Draw();
  if (GameCursor != nullptr)
    GameCursor->Move();
  if (F == 70)
    ResultStage = 1;
  if (F == 140)
    ResultStage = 2;
  if (F == 210)
    ResultStage = 3;
  if (F == 280)
    ResultStage = 4;
  TProgress progress = LiveProgress();
  const bool nextDue = countUpFrame(RaceReward, progress, F, AuxFrameCount, TargetIncrements);
  SetLiveProgress(progress);
  if (nextDue && MenuButtons[kNextButton] != nullptr) {
    MenuButtons[kNextButton]->Visible = true;
    GuiPage->SetFocused(MenuButtons[kNextButton]);
  }
  ScreenFrameCount = F + 1;
  DrawResultRows();
  if (RaceReward.NewTracksMessage || RaceReward.NewCarMessage) {
    const bool tracks = RaceReward.NewTracksMessage;
    DrawPicture(GameImageList, "scr_av", 196, tracks ? 446 : 448);
    const std::string text = tracks ? "New tracks are available!" : "New car is available!";
    OmegaFont1.TextOut(text, 400 - OmegaFont1.TextWidth(text) / 2, 451);
  }
  const std::string watch = "R: watch the replay";
  OmegaFont2.SetColor(0, 0, 0, 255);
  OmegaFont2.TextOut(watch, 401 - OmegaFont2.TextWidth(watch) / 2, 531);
  OmegaFont2.SetColor(250, 250, 250, 255);
  OmegaFont2.TextOut(watch, 400 - OmegaFont2.TextWidth(watch) / 2, 530);
  if (GameCursor != nullptr)
    GameCursor->Draw();
  OmegaScreen1.EndScene();
  OmegaScreen1.Present();
}

void TForm1::DrawResultRows() {
  if (ResultStage <= 0 || Race.PlayerCar == nullptr)
    return;
  const int place = Race.PlayerCar->FinishPlace;
  const TRaceTime time = place >= 1 && place <= ResultPlaces
                             ? Race.Results[static_cast<std::size_t>(place)].Time
                             : TRaceTime{};
  const std::string rows[4] = {std::to_string(place), FormatRaceTime(time),
                               std::to_string(RaceReward.PointsToCount), std::to_string(Score)};
  const int tops[4] = {239, 272, 304, 334};
  for (int i = 0; i < std::min(ResultStage, 4); ++i) {
    OmegaFont1.TextOut(rows[i], 487 - OmegaFont1.TextWidth(rows[i]) / 2, tops[i]);
  }
  // A race time that beats the track's best is a new record.
  if (ResultStage >= 2 &&
      !IsNotFaster(time, Tracks[static_cast<std::size_t>(CurrentTrack)].BestTime)) {
    DrawPicture(GameImageList, "newrecord", 337, 275);
  }
}

void TForm1::RaceOverNext() {
  PlaySound("check1");
  bool newBest = false;
  if (Race.PlayerCar != nullptr) {
    const int place = Race.PlayerCar->FinishPlace;
    TTrackInfo& track = Tracks[static_cast<std::size_t>(CurrentTrack)];
    if (place >= 1 && place <= ResultPlaces) {
      const TRaceTime time = Race.Results[static_cast<std::size_t>(place)].Time;
      if (!IsNotFaster(time, track.BestTime)) {
        track.BestTime = time;
        newBest = true;
      }
    }
  }
  StoreProgress();
  SaveSettingsFile();
  // A record goes to disk at once: a crash or a power cut later in the
  // session cannot take it.
  if (newBest)
    SaveBestTimesFile();
  ResultStage = 0;
  if (GameMenuBackground != nullptr)
    GameMenuBackground->SetImage(GameImageList.Find("scr_send"));
  MenuButtons[kYesButton]->Visible = true;
  MenuButtons[kNoButton]->Visible = true;
  // The button is gone for good: the count-up shows it only once.
  MenuButtons[kNextButton]->Visible = false;
  // Sending is the player's choice: a press of Enter that only meant to get
  // past the results must not send anything.
  GuiPage->SetFocused(MenuButtons[kNoButton]);
}

void TForm1::AnswerSendQuestion(bool send) {
  if (MusicOn) {
    Sound3D.StopModule("losemusic");
    Sound3D.PlayModule("menumusic");
  }
  PlaySound("check1");
  LeaveScreen(gsRaceOver);
  LeaveScreen(gsRace);
  EnterScreen(gsChooseTrack);
  CreateMenuDecorations();
  if (send) {
    const TPlayerProfile& profile = Profiles[static_cast<std::size_t>(CurrentProfile)];
    Score = profile.Score;
    PlayerName = profile.Name;
    SubmitScore();
  }
}

void TForm1::LeaveRaceOverScreen() {
  MarkDead(GameMenuBackground);
  FreeGuiPage();
  OmegaSprite1.Dead();
}
