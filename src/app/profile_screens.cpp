/*
 * Implements the shared profile-screen steps against a TMenuContext: the slide step, the frame
 * drawing and the name box. TNameBox::build puts up the page, frame runs once per screen frame,
 * and free takes the page down. Because edit_ is null whenever no page is built, frame, text and
 * setText do nothing in that state.
 */
#include "app/profile_screens.h"

#include "app/menu_sprites.h"

#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"
#include "platform/sprite.h"
#include "players/name_letters.h"

void profileSlideStep(TMenuKit& menu, int& frames) {
  if (frames >= 0 && frames < ProfileSlideFrames)
    menu.SlideStep();
  ++frames;
}

void drawProfileFrame(const TMenuContext& menu, const std::function<void()>& overlay) {
  menu.Menu.BeginMenuFrame();
  menu.Sprites.Move();
  menu.Sprites.Draw();
  menu.Menu.DrawGuiPage();
  if (overlay)
    overlay();
  menu.Menu.EndMenuFrame();
}

void TNameBox::build(const TMenuContext& menu, std::function<void()> confirm,
                     const std::string& panelName) {
  // Releases left over from the previous screen are dropped so they do not act as Backspace or an
  // arrow in the new box.
  menu.Keys.ClearKeysReleased();
  menu.Menu.BuildGuiPage();
  ok_ = menu.Menu.AddMenuButton(0, menu.Pictures, "b_ok", 530, 880, std::move(confirm));
  // The button starts at 880 and rises 15 × 27 = 405 pixels to 475, which is 5 above its stop line
  // of 480; the box (811 to 406) and the panel (680 to 275) follow the same rule.
  menu.Menu.AddSlide(ok_->Top, 480, ProfileSlideRise);
  edit_ = menu.Menu.AddEditBox({.Picture = "e_name",
                                .FocusPicture = {},
                                .FontSize = 17,
                                .MaxLength = static_cast<int>(MaxNameLength),
                                .Left = 457,
                                .Top = 811});
  menu.Menu.AddSlide(edit_->Top, 411, ProfileSlideRise);
  // The box is clicked once at once, so typing goes straight into it,
  // Space included; the focus shows what Enter presses.
  menu.Menu.FocusEditBox();
  menu.Menu.SetMenuFocus({ok_}, ok_);
  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 370, 680, 500, "scr_entername", panelName,
                           255, true);
  menu.Menu.AddSlide(panel_->Y, 280, ProfileSlideRise);
}

void TNameBox::free(const TMenuContext& menu) {
  // The box's typing is released before the page that owns the box is freed.
  menu.Menu.ReleaseEditBox();
  menu.Menu.FreeGuiPage();
  edit_ = nullptr;
  ok_ = nullptr;
  // markDead sets panel_ to null, and the engine's Dead then frees the sprite.
  markDead(panel_);
  menu.Sprites.Dead();
}

void TNameBox::frame(const TMenuContext& menu) {
  if (edit_ == nullptr)
    return;
  menu.Menu.CaretBlinkStep();
  if (menu.Keys.TakeRelease(vk::Back)) {
    if (!edit_->Text.empty())
      edit_->Text.pop_back();
    edit_->CaretPos = static_cast<int>(edit_->Text.size());
  }
  std::string name = edit_->Text;
  if (menu.Keys.ArrowStep(vk::Up))
    name = turnLastLetter(name, 1);
  if (menu.Keys.ArrowStep(vk::Down))
    name = turnLastLetter(name, -1);
  if (menu.Keys.ArrowStep(vk::Right))
    name = addNameLetter(name);
  if (menu.Keys.ArrowStep(vk::Left) && !name.empty())
    name.pop_back();
  if (name != edit_->Text) {
    edit_->Text = name;
    edit_->CaretPos = static_cast<int>(name.size());
    menu.Sounds.PlaySound("check1");
  }
  // The OK button works only for a name with something besides spaces.
  if (ok_ != nullptr)
    ok_->Visible = confirmable();
}

bool TNameBox::confirmable() const {
  return edit_ != nullptr && nameCanBeConfirmed(edit_->Text);
}

const std::string& TNameBox::text() const {
  // A static empty string keeps the returned reference valid when there is no box.
  static const std::string none;
  return edit_ != nullptr ? edit_->Text : none;
}

void TNameBox::setText(const std::string& text) {
  if (edit_ != nullptr)
    edit_->Text = text;
}
