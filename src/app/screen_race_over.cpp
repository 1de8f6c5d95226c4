#include "app/screen_race_over.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "app/menu_sprites.h"
#include "cars/player.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"
#include "race/replay_store.h"
#include "world/race_world.h"

void TRaceOverScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  TRaceResults& results = context_.Results;
  // Back from watching the race: the results were counted and the race kept
  // when the screen first opened.
  const bool back = std::exchange(returning_, false);
  // The track's best race as it stood before this one: a new best goes to
  // the score server to be verified once the screen is up.
  const std::filesystem::path bestRace = results.BestRaceFile();
  const std::optional<std::uint32_t> bestBefore = storedBestRaceTime(bestRace);
  // The race is over whatever follows: it is kept before anything else. New
  // results have asked nothing yet: an answer about an earlier score that no
  // screen waited for is not theirs.
  if (!back) {
    results.KeepRaceReplays();
    results.TakeScoreAnswer();
    results.PlayResultsMusic();
  }
  menu.Keys.ClearKeysReleased();
  menu.Keys.ForgetHeldKeys();
  context_.Fonts.Text.SetFont("Arial Black", 11);
  context_.Fonts.Text.SetColor(250, 250, 250, 255);
  context_.Fonts.Small.SetFont("Arial Black", 10);
  menu.Menu.BuildGuiPage();
  const TOmegaImageList& pictures = context_.RacePictures;
  buttons_[Next] =
      menu.Menu.AddMenuButton(Next, pictures, "bro_next", 354, 372, [this] { GoOnFromResults(); });
  buttons_[No] = menu.Menu.AddMenuButton(No, pictures, "b_no1", 418, 347,
                                         [this] { AnswerSendQuestion(false); });
  buttons_[Yes] = menu.Menu.AddMenuButton(Yes, pictures, "b_yes1", 307, 347,
                                          [this] { AnswerSendQuestion(true); });
  for (TOmegaButton* button : buttons_)
    button->Visible = false;
  // The focus waits for "Next", and then for the answer to the question.
  menu.Menu.SetMenuFocus({buttons_[Next], buttons_[Yes], buttons_[No]}, nullptr);
  menu.Sounds.PlaySound("finish");
  panel_ = new TMenuScreen(&menu.Sprites, context_.RacePictures, 187, 153, 2000, "scr_raceover",
                           "raceover", 255, true);
  if (back) {
    buttons_[Next]->Visible = nextShown_;
    buttons_[Yes]->Visible = questionUp_;
    buttons_[No]->Visible = questionUp_;
    // A score sent before the race was watched is still the screen's: it
    // waits for the answer under the question, as it did.
    if (questionUp_ || results.ScoreState() != TScoreSendState::Idle)
      panel_->SetImage(pictures.Find("scr_send"));
    if (questionUp_) {
      menu.Menu.FocusControl(buttons_[No]);
    } else if (nextShown_) {
      menu.Menu.FocusControl(buttons_[Next]);
    }
  } else {
    const TPlayer* player = context_.Race.PlayerCar;
    const int place = player != nullptr ? player->FinishPlace : 0;
    const auto& points =
        context_.Tracks[static_cast<std::size_t>(context_.CurrentTrack)].PlacePoints;
    resultStage_ = 0;
    reward_ = startRaceReward(results.LiveProgress(), racePoints(place, points), counter_);
    frames_ = 0;
  }
  context_.RaceBelow.ShowRacePointer(true);
  const std::optional<std::uint32_t> bestAfter = storedBestRaceTime(bestRace);
  if (bestAfter && bestAfter != bestBefore)
    results.SendBestRace(bestRace);
}

void TRaceOverScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  TRaceResults& results = context_.Results;
  // An answer to the question leaves the screen (its page goes with it);
  // "Next" stays on it.
  menu.Keys.FocusActivateKeys();
  if (buttons_[Next] == nullptr)
    return;
  // The score's answer, once it has come: the choice of track opens, and
  // when the server gave no token the player hears so over it.
  const TScoreSendState score = results.TakeScoreAnswer();
  if (score == TScoreSendState::Sent || score == TScoreSendState::Failed) {
    results.GoOnToTrackChoice();
    if (score == TScoreSendState::Failed)
      results.ShowNote("Can't connect to server!");
    return;
  }
  if (menu.Keys.TakeRelease(vk::KeyR)) {
    returning_ = true;
    results.WatchLastRace();
    if (buttons_[Next] == nullptr)
      return;
    // The race could not be watched: the screen stays as it is.
    returning_ = false;
  }
  menu.Keys.FocusArrowKeys(true, true);
  const int F = frames_;
  menu.Menu.BeginBlankFrame();
  menu.Sprites.Draw();
  menu.Menu.DrawGuiPage();
  menu.Menu.StepPointer();
  if (F == 70)
    resultStage_ = 1;
  if (F == 140)
    resultStage_ = 2;
  if (F == 210)
    resultStage_ = 3;
  if (F == 280)
    resultStage_ = 4;
  TProgress progress = results.LiveProgress();
  const bool nextDue = countUpFrame(reward_, progress, F, counter_, context_.TargetIncrements);
  results.SetLiveProgress(progress);
  if (nextDue) {
    buttons_[Next]->Visible = true;
    menu.Menu.FocusControl(buttons_[Next]);
  }
  frames_ = F + 1;
  drawResultRows();
  TOmegaFont& text = context_.Fonts.Text;
  if (reward_.NewTracksMessage || reward_.NewCarMessage) {
    const bool tracks = reward_.NewTracksMessage;
    drawMenuPicture(context_.RacePictures, "scr_av", 196, tracks ? 446 : 448, 0);
    const std::string message = tracks ? "New tracks are available!" : "New car is available!";
    text.TextOut(message, 400 - text.TextWidth(message) / 2, 451);
  }
  // Where the answered question's buttons were.
  if (score == TScoreSendState::Sending) {
    const std::string note = "Sending score...";
    text.TextOut(note, 400 - text.TextWidth(note) / 2, 352);
  }
  TOmegaFont& small = context_.Fonts.Small;
  const std::string watch = "R: watch the replay";
  small.SetColor(0, 0, 0, 255);
  small.TextOut(watch, 401 - small.TextWidth(watch) / 2, 531);
  small.SetColor(250, 250, 250, 255);
  small.TextOut(watch, 400 - small.TextWidth(watch) / 2, 530);
  menu.Menu.EndMenuFrame();
}

void TRaceOverScreen::drawResultRows() {
  const TPlayer* player = context_.Race.PlayerCar;
  if (resultStage_ <= 0 || player == nullptr)
    return;
  const int place = player->FinishPlace;
  const TRaceTime time = place >= 1 && place <= ResultPlaces
                             ? context_.Race.Results[static_cast<std::size_t>(place)].Time
                             : TRaceTime{};
  const std::string rows[4] = {std::to_string(place), FormatRaceTime(time),
                               std::to_string(reward_.PointsToCount),
                               std::to_string(context_.Score)};
  const int tops[4] = {239, 272, 304, 334};
  TOmegaFont& font = context_.Fonts.Text;
  for (int i = 0; i < std::min(resultStage_, 4); ++i)
    font.TextOut(rows[i], 487 - font.TextWidth(rows[i]) / 2, tops[i]);
  // Friends racing: every other player's place, race time and best lap
  // under the first player's rows. They race as guests: nothing of theirs
  // is kept.
  const std::span<TPlayer* const> players = context_.Race.Players();
  for (std::size_t seat = 1; seat < players.size(); ++seat) {
    const TPlayer& other = *players[seat];
    const int otherPlace = other.FinishPlace;
    const bool in = otherPlace >= 1 && otherPlace <= ResultPlaces;
    const std::string line =
        "Player " + std::to_string(seat + 1) + ":  " +
        (in ? "place " + std::to_string(otherPlace) + ",  " +
                  FormatRaceTime(context_.Race.Results[static_cast<std::size_t>(otherPlace)].Time) +
                  ",  best lap " + FormatRaceTime(other.BestLap)
            : std::string("not finished"));
    font.TextOut(line, 217, 352 + 17 * static_cast<int>(seat));
  }
  // A race time that beats the track's best is a new record.
  const TTrackInfo& track = context_.Tracks[static_cast<std::size_t>(context_.CurrentTrack)];
  if (resultStage_ >= 2 && !IsNotFaster(time, track.BestTime))
    drawMenuPicture(context_.RacePictures, "newrecord", 337, 275, 0);
}

void TRaceOverScreen::GoOnFromResults() {
  context_.Menu.Sounds.PlaySound("check1");
  bool newBest = false;
  if (const TPlayer* player = context_.Race.PlayerCar) {
    const int place = player->FinishPlace;
    TTrackInfo& track = context_.Tracks[static_cast<std::size_t>(context_.CurrentTrack)];
    if (place >= 1 && place <= ResultPlaces) {
      const TRaceTime time = context_.Race.Results[static_cast<std::size_t>(place)].Time;
      if (!IsNotFaster(time, track.BestTime)) {
        track.BestTime = time;
        newBest = true;
      }
    }
  }
  // A record goes to disk at once: a crash or a power cut later in the
  // session cannot take it.
  context_.Results.KeepProgress(newBest);
  resultStage_ = 0;
  if (panel_ != nullptr)
    panel_->SetImage(context_.RacePictures.Find("scr_send"));
  buttons_[Yes]->Visible = true;
  buttons_[No]->Visible = true;
  // The button is gone for good: the count-up shows it only once.
  buttons_[Next]->Visible = false;
  // Sending is the player's choice: a press of Enter that only meant to get
  // past the results must not send anything.
  context_.Menu.Menu.FocusControl(buttons_[No]);
}

void TRaceOverScreen::AnswerSendQuestion(bool send) {
  context_.Menu.Sounds.PlaySound("check1");
  if (!send) {
    context_.Results.GoOnToTrackChoice();
    return;
  }
  context_.Results.SendScore();
  // The question is answered: its buttons go, and the screen runs on under
  // it until the server's answer comes.
  buttons_[Yes]->Visible = false;
  buttons_[No]->Visible = false;
}

void TRaceOverScreen::Leave() {
  nextShown_ = buttons_[Next] != nullptr && buttons_[Next]->Visible;
  questionUp_ = buttons_[Yes] != nullptr && buttons_[Yes]->Visible;
  markDead(panel_);
  context_.Menu.Menu.FreeGuiPage();
  buttons_ = {};
  context_.Menu.Sprites.Dead();
}
