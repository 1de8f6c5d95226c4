#include "app/screen_help.h"

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"

namespace {

constexpr const char* kPages[3] = {"scr_help", "scr_help2", "scr_help3"};

}  // namespace

void THelpScreen::Enter() {
  TMenuKit& menu = context_.Menu;
  context_.Keys.ClearKeysReleased();
  page_ = 1;
  frames_ = 0;
  menu.BuildGuiPage();
  const int lefts[3] = {420, 645, 535};
  const char* const pictures[3] = {"b_back", "b_next", "b_prev"};
  const std::function<void()> handlers[3] = {
      [this] {
        context_.Flow.LeaveScreen(gsHelp);
        context_.Sounds.PlaySound("check1");
        context_.Flow.EnterScreen(gsMainMenu);
      },
      [this] { NextPage(); },
      [this] { PreviousPage(); },
  };
  TOmegaButton* buttons[3] = {};
  for (int i = 0; i < 3; ++i) {
    buttons[i] = menu.AddMenuButton(i, context_.Pictures, pictures[i], lefts[i], 905, handlers[i]);
    menu.AddSlide(buttons[i]->Top, 505, 15);
  }
  menu.SetMenuFocus({buttons[0], buttons[2], buttons[1]}, buttons[0]);
  panel_ = new TMenuScreen(&context_.Sprites, context_.Pictures, 370, 680, 500, "scr_help",
                           "scr_Help", 255, true);
  menu.AddSlide(panel_->Y, 280, 15);
  context_.Sprites.Move();
  context_.Sounds.PlaySoundAlways("up");
}

void THelpScreen::NextPage() {
  context_.Sounds.PlaySound("check1");
  if (page_ < 3) {
    panel_->SetImage(context_.Pictures.Find(kPages[page_]));
    ++page_;
  }
}

void THelpScreen::PreviousPage() {
  if (page_ > 1) {
    --page_;
    panel_->SetImage(context_.Pictures.Find(kPages[page_ - 1]));
  }
  context_.Sounds.PlaySound("check1");
}

void THelpScreen::Frame() {
  TMenuKeys& keys = context_.Keys;
  TMenuKit& menu = context_.Menu;
  if (keys.TakeRelease(vk::Escape)) {
    context_.Sounds.PlaySound("check2");
    context_.Flow.SwitchScreen(gsHelp, gsMainMenu);
    return;
  }
  if (keys.FocusActivateKeys())
    return;
  // Left and Right turn the pages; Up and Down move along the buttons.
  if (keys.ArrowStep(vk::Right))
    NextPage();
  if (keys.ArrowStep(vk::Left))
    PreviousPage();
  keys.FocusArrowKeys(true, false);
  // The counter is never raised here, so the slide applies every frame and
  // the buttons and the panel come to rest on their targets.
  if (frames_ >= 0 && frames_ <= 25)
    menu.SlideStep();
  menu.BeginMenuFrame();
  context_.Sprites.Draw();
  menu.DrawGuiPage();
  context_.Sprites.Move();
  menu.DrawMenuLightsAgain();
  menu.DrawRunningString();
  menu.EndMenuFrame();
}

void THelpScreen::Leave() {
  context_.Menu.FreeGuiPage();
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  context_.Sprites.Dead();
}
