#include "app/screen_main_menu.h"

#include <algorithm>

#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"
#include "platform/sprite.h"

void TMainMenuScreen::Enter() {
  TMenuKit& menu = context_.Menu;
  TSounds& sounds = context_.Sounds;
  TScreenFlow& flow = context_.Flow;
  context_.Keys.ClearKeysReleased();
  menu.BuildGuiPage();
  struct Button {
    const char* picture;
    int left;
    int startTop;
    int targetTop;
  };
  static const Button buttons[6] = {
      {"b_stgame", 580, 610, 270}, {"b_opt", 637, 660, 315},  {"b_help", 675, 760, 405},
      {"b_visit", 575, 810, 450},  {"b_exit", 592, 860, 495}, {"b_presshere", 635, 710, 360},
  };
  const std::function<void()> handlers[6] = {
      [this, &sounds, &flow] {
        sounds.PlaySound("check1");
        context_.Keys.ClearKeysReleased();
        flow.SwitchScreen(gsMainMenu, gsChooseTrack);
      },
      [&sounds, &flow] {
        sounds.PlaySound("check1");
        flow.SwitchScreen(gsMainMenu, gsOptions);
      },
      [&sounds, &flow] {
        sounds.PlaySound("check1");
        flow.SwitchScreen(gsMainMenu, gsHelp);
      },
      [this, &sounds] {
        sounds.PlaySound("check1");
        openPlayLink_();
      },
      [&sounds, &flow] {
        sounds.PlaySound("check1");
        flow.SwitchScreen(gsMainMenu, gsExitGame);
      },
      [&sounds, &flow] {
        // Changing the player always clicks, whatever the sound setting.
        sounds.PlaySoundAlways("check1");
        flow.SwitchScreen(gsMainMenu, gsChangePlayer);
      },
  };
  TOmegaButton* made[6] = {};
  for (int i = 0; i < 6; ++i) {
    made[i] = menu.AddMenuButton(i, context_.Pictures, buttons[i].picture, buttons[i].left,
                                 buttons[i].startTop, handlers[i]);
    menu.AddSlide(made[i]->Top, buttons[i].targetTop, 20);
  }
  // How many race: pressed it steps from 1 to 4 players and round again.
  racers_ = menu.AddMenuButton(6, context_.Pictures, "b_racers", 460, 610, [this] {
    racePlayers_ = racePlayers_ % 4 + 1;
    context_.Sounds.PlaySound("check1");
    showRacePlayers();
  });
  showRacePlayers();
  menu.AddSlide(racers_->Top, 276, 20);
  // Screen order is top to bottom: PLAYERS lies between OPTIONS and HELP.
  // The number of racers, beside START GAME, comes last, so Up from START
  // GAME reaches it and every other button keeps its old place in the
  // order.
  menu.SetMenuFocus({made[0], made[1], made[5], made[2], made[3], made[4], racers_}, made[0]);
  menu.SetMenuFonts();
  menu.SetUpStars();
}

void TMainMenuScreen::showRacePlayers() {
  if (racers_ == nullptr)
    return;
  racePlayers_ = std::clamp(racePlayers_, 1, 4);
  const int frame = 2 * (racePlayers_ - 1);
  racers_->SetPicture(context_.Pictures.Find("b_racers"), frame, frame + 1);
}

void TMainMenuScreen::Frame() {
  TMenuKeys& keys = context_.Keys;
  TMenuKit& menu = context_.Menu;
  if (keys.TakeRelease(vk::Escape)) {
    context_.Sounds.PlaySound("check2");
    context_.Sounds.PlaySound("check1");
    context_.Flow.SwitchScreen(gsMainMenu, gsExitGame);
    return;
  }
  if (keys.FocusActivateKeys())
    return;
  keys.FocusArrowKeys(true, true);
  // The buttons slide every frame until they rest on their targets.
  menu.SlideStep();
  menu.BeginMenuFrame();
  context_.Sprites.Move();
  context_.Sprites.Draw();
  menu.DrawGuiPage();
  menu.DrawMenuLightsAgain();
  menu.DrawRunningString();
  menu.EndMenuFrame();
}

void TMainMenuScreen::Leave() {
  context_.Sprites.Dead();
  context_.Menu.FreeGuiPage();
}
