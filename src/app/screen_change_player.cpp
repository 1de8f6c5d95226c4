/*
 * Runs the choose-player screen. Enter builds six buttons from kButtons, each with its action,
 * slides them and the panel in, and creates the pulsing TChooseLine, which reads highlighted_ by
 * reference so it follows Up and Down. Frame handles one key per frame, in the order Escape,
 * Enter, focus keys, Up, Down, then steps the slide and draws the greyed pictures and the names.
 * updateButtons hides the buttons that cannot act for the profile count, and Leave saves the
 * settings and drops what Enter created.
 */
#include "app/screen_change_player.h"

#include "app/choose_line.h"
#include "app/menu_sprites.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"
#include "platform/random.h"

namespace {

// Where a button starts, the top it slides up to, and where its greyed picture goes. kButtons is
// indexed by the Button enum, Up to Select, and the actions in Enter follow the same order.
struct ButtonPlace {
  const char* picture;
  int left;
  int startTop;
  int stopLine;
  int greyTop;  // where its greyed picture is drawn
};
constexpr ButtonPlace kButtons[6] = {
    {"b_up", 730, 780, 380, 380},    {"b_down", 730, 860, 460, 460},
    {"b_add", 500, 910, 510, 505},   {"b_delete", 580, 910, 510, 505},
    {"b_back2", 420, 910, 510, 505}, {"b_select", 660, 910, 510, 505},
};

}  // namespace

TChooseLine::TChooseLine(TOmegaSprite* engine, const TOmegaImageList& pictures,
                         const std::int32_t& highlighted)
    : TSprite(engine), highlighted_(highlighted) {
  SetImage(pictures.Find("chooseline"));
  Name = "chooseline";
  PatternIndex = 0;
  X = 430;
  Y = 352;
  SetZ(610);
  Alpha = 100 + Random(100);
  AlphaStep = 5;
}

void TChooseLine::Move() {
  // Sits 15 pixels per slot below 352, one pixel under the name that Frame draws at 351 + 15 *
  // slot.
  Y = static_cast<float>(352 + 15 * highlighted_);
  // The alpha bounces between 100 and 250 in steps of 5, and at a bound only the step flips:
  // rising from 245 it reaches 250, holds there one frame while the step turns to -5, then falls
  // to 245.
  if (AlphaStep > 0) {
    if (Alpha >= 250) {
      AlphaStep = -5;
    } else {
      Alpha += AlphaStep;
    }
  } else if (Alpha <= 100) {
    AlphaStep = 5;
  } else {
    Alpha += AlphaStep;
  }
}

void TChangePlayerScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  menu.Keys.ClearKeysReleased();
  context_.Font.SetFont("Arial", 10);
  menu.Menu.BuildGuiPage();
  // Each action matches the button of the same index. Up and Down keep highlighted_ within 0 to
  // ProfileCount - 1, Add opens the new-player screen only below MaxProfiles, and Delete does
  // nothing with no profiles.
  const std::function<void()> actions[6] = {
      [this] {
        context_.Menu.Sounds.PlaySoundAlways("check1");
        if (highlighted_ > 0)
          --highlighted_;
      },
      [this] {
        context_.Menu.Sounds.PlaySoundAlways("check1");
        if (highlighted_ < context_.ProfileCount - 1)
          ++highlighted_;
      },
      [this] {
        if (context_.ProfileCount < MaxProfiles)
          context_.Menu.Flow.SwitchScreen(gsChangePlayer, gsNewPlayer);
      },
      [this] {
        if (context_.ProfileCount <= 0)
          return;
        context_.Menu.Flow.LeaveScreen(gsChangePlayer);
        context_.Menu.Sounds.PlaySoundAlways("check1");
        context_.Menu.Flow.EnterScreen(gsDeletePlayer);
      },
      [this] {
        context_.Menu.Sounds.PlaySoundAlways("check1");
        context_.RefreshRunningString();
        context_.Menu.Flow.SwitchScreen(gsChangePlayer, gsMainMenu);
      },
      [this] { SelectProfile(); },
  };
  for (int i = 0; i < 6; ++i) {
    buttons_[i] = menu.Menu.AddMenuButton(i, menu.Pictures, kButtons[i].picture, kButtons[i].left,
                                          kButtons[i].startTop, actions[i]);
    menu.Menu.AddSlide(buttons_[i]->Top, kButtons[i].stopLine, 15);
  }
  updateButtons();
  // Up and Down move through the list, as its arrow buttons do; the focus goes
  // along the row below, left to right, and opens on "Select", which Enter
  // has always pressed.
  menu.Menu.SetMenuFocus({buttons_[Back], buttons_[Add], buttons_[Delete], buttons_[Select]},
                         context_.ProfileCount > 0 ? buttons_[Select] : buttons_[Add]);
  // The line holds highlighted_ by reference, so setting it to the current profile on the next
  // line still places the line.
  line_ = new TChooseLine(&menu.Sprites, menu.Pictures, highlighted_);
  highlighted_ = context_.CurrentProfile;
  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 370, 680, 500, "scr_change", "scr_change",
                           255, true);
  menu.Menu.AddSlide(panel_->Y, 280, 15);
  frames_ = 0;
  menu.Sounds.PlaySoundAlways("up");
}

void TChangePlayerScreen::updateButtons() {
  const std::int32_t count = context_.ProfileCount;
  // Up and Down need two profiles, Add needs room below MaxProfiles, and Delete, Back and Select
  // need at least one. With no profiles only Add stays visible.
  const bool active[6] = {count > 1, count > 1, count<MaxProfiles, count> 0, count > 0, count > 0};
  for (int i = 0; i < 6; ++i) {
    if (TOmegaButton* button = buttons_[i])
      button->Visible = active[i];
  }
}

void TChangePlayerScreen::SelectProfile() {
  context_.CurrentProfile = highlighted_;
  context_.ApplyCurrentProfile();
  context_.Menu.Sounds.PlaySoundAlways("check1");
  context_.RefreshRunningString();
}

void TChangePlayerScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  TMenuKeys& keys = menu.Keys;
  // Escape leaves only when a profile exists, and it restores PlayerName from the current profile,
  // whatever is highlighted.
  if (keys.TakeRelease(vk::Escape) && context_.ProfileCount > 0) {
    menu.Sounds.PlaySoundAlways("check1");
    context_.PlayerName = context_.Profiles[static_cast<std::size_t>(context_.CurrentProfile)].Name;
    menu.Flow.SwitchScreen(gsChangePlayer, gsMainMenu);
    return;
  }
  if (keys.TakeRelease(vk::Return)) {
    // Enter presses the focused button, except "Select", which it has always
    // pressed anyway.
    const TOmegaControl* focused = menu.Menu.FocusedControl();
    // A hidden focused button is skipped, so Enter falls through to selecting the highlighted
    // profile.
    if (focused != nullptr && focused != buttons_[Select] && focused->Visible) {
      menu.Menu.ActivateFocus();
      return;
    }
    menu.Sounds.PlaySoundAlways("check2");
    if (context_.ProfileCount > 0)
      SelectProfile();
    return;
  }
  if (keys.FocusActivateKeys(false))
    return;
  // The arrow's sound plays only when the highlight can move. Clicking the Up button then plays
  // its own click and does the moving.
  if (keys.ArrowStep(vk::Up)) {
    if (highlighted_ > 0)
      menu.Sounds.PlaySoundAlways("check2");
    buttons_[Up]->OnClick();
    return;
  }
  if (keys.ArrowStep(vk::Down)) {
    if (highlighted_ < context_.ProfileCount - 1)
      menu.Sounds.PlaySoundAlways("check2");
    buttons_[Down]->OnClick();
    return;
  }
  keys.FocusArrowKeys(false, true);
  profileSlideStep(menu.Menu, frames_);
  drawProfileFrame(menu, [this] {
    // Until the slide is done, only a hidden Add button is drawn greyed, and the names are not
    // drawn.
    const bool settled = frames_ > ProfileSlideFrames;
    for (int i = 0; i < 6; ++i) {
      const TOmegaButton* button = buttons_[i];
      // The add button shows greyed from the start, the others once settled.
      if (button != nullptr && !button->Visible && (settled || i == Add)) {
        drawMenuPicture(context_.Menu.Pictures, kButtons[i].picture, kButtons[i].left,
                        kButtons[i].greyTop, 2);
      }
    }
    if (!settled)
      return;
    TOmegaFont& font = context_.Font;
    for (int slot = 0; slot < context_.ProfileCount; ++slot) {
      if (slot == context_.CurrentProfile) {
        font.SetColor(255, 86, 86, 255);
      } else {
        font.SetColor(250, 250, 250, 255);
      }
      const std::string& name = context_.Profiles[static_cast<std::size_t>(slot)].Name;
      font.TextOut(name, 575 - font.TextWidth(name) / 2, 351 + 15 * slot);
    }
  });
}

void TChangePlayerScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  // The page owns the buttons and frees them, so only the pointers are cleared. The line and panel
  // are marked dead for the sprite engine.
  context_.SaveSettings();
  menu.Menu.FreeGuiPage();
  for (TOmegaButton*& button : buttons_)
    button = nullptr;
  for (TSprite* sprite : {static_cast<TSprite*>(panel_), static_cast<TSprite*>(line_)}) {
    if (sprite != nullptr)
      sprite->Dead();
  }
  panel_ = nullptr;
  line_ = nullptr;
  menu.Sprites.Dead();
}
