/*
 * Builds and runs the options page. Enter adds the buttons, switches, sliders and edit box to the
 * menu kit's page, each with a slide-in target, sets the focus order, and records the settings as
 * it found them. Frame handles the keys and draws the page. Leave saves the settings and clears
 * every page pointer. Switches, volumes and difficulty write into the shared settings at once, and
 * CancelOptions writes the recorded values back. OpenControls sets returning_, so the next Enter
 * keeps the recorded values and the typed text instead of taking new ones.
 */
#include "app/screen_options.h"

#include <algorithm>

#include "app/menu_sprites.h"
#include "platform/gui.h"
#include "platform/image_list.h"
#include "platform/keys.h"

namespace {

// The sliders' place once slid in, on the surface.
constexpr int SliderLeft = 508;
// Each slider is created 400 pixels to the right of SliderLeft and slides to it.
constexpr int SliderWidth = 118;
constexpr int SliderHeight = 20;

}  // namespace

void TOptionsScreen::showToggle(int entry, bool on) {
  // toggles_ is indexed by entry minus ScreenMode, so entries 1 to 3 use slots 0 to 2. A null
  // slot, outside Enter to Leave, is skipped.
  if (TOmegaButton* toggle = toggles_[entry - ScreenMode])
    toggle->SetTogglePicture(context_.Menu.Pictures.Find(on ? "b_on" : "b_off"), 1);
}

void TOptionsScreen::showDifficulty() {
  if (difficulty_ == nullptr)
    return;
  // The picture holds two frames per difficulty, at rest then under the pointer. For example, a
  // difficulty whose value is 1 uses frames 2 and 3.
  const int frame = 2 * static_cast<int>(context_.Settings.Difficulty);
  difficulty_->SetPicture(context_.Menu.Pictures.Find("b_level"), frame, frame + 1);
}

void TOptionsScreen::Enter() {
  TMenuContext& menu = context_.Menu;
  TMenuKit& kit = menu.Menu;
  TOptionSettings& settings = context_.Settings;
  // Clearing the releases keeps a key let go on the previous screen from acting on this page.
  menu.Keys.ClearKeysReleased();
  kit.BuildGuiPage();
  TOmegaButton* apply =
      kit.AddMenuButton(Apply, menu.Pictures, "b_apply", 860, 475, [this] { ApplyOptions(); });
  kit.AddSlide(apply->Left, 460, 15);
  TOmegaButton* controls = kit.AddMenuButton(Controls, menu.Pictures, "b_controls", 998, 299,
                                             [this] { OpenControls(); });
  kit.AddSlide(controls->Left, 598, 15);
  // The difficulty on the row above the controls: pressed (by the pointer,
  // Enter, Space or a pad's button) it steps to the next one, at once.
  difficulty_ = kit.AddMenuButton(Difficulty, menu.Pictures, "b_level", 998, 267, [this] {
    TDifficulty& difficulty = context_.Settings.Difficulty;
    difficulty = nextDifficulty(difficulty);
    context_.Menu.Sounds.PlaySound("check1");
    showDifficulty();
  });
  // This must come after difficulty_ is assigned, since showDifficulty does nothing while it is
  // null.
  showDifficulty();
  kit.AddSlide(difficulty_->Left, 598, 15);
  const std::function<void()> handlers[3] = {
      [this] {
        bool& choice = context_.Settings.FullScreenChoice;
        choice = !choice;
        context_.Menu.Sounds.PlaySound("check1");
        showToggle(ScreenMode, choice);
      },
      [this] {
        bool& music = context_.Settings.MusicOn;
        music = !music;
        // The music starts or stops at once, not on Apply.
        context_.MenuMusic(music);
        context_.Menu.Sounds.PlaySound("check1");
        showToggle(Music, music);
      },
      [this] {
        bool& sound = context_.Settings.SoundOn;
        sound = !sound;
        // Switching sound off is silent; switching it on clicks.
        context_.Menu.Sounds.PlaySound("check1");
        showToggle(Sound, sound);
      },
  };
  const int tops[3] = {331, 363, 395};
  // These states only pick the first picture of each switch; the handlers read the settings again
  // when pressed.
  const bool states[3] = {settings.FullScreenChoice, settings.MusicOn, settings.SoundOn};
  for (int i = 0; i < 3; ++i) {
    TOmegaButton* toggle =
        kit.AddMenuButton(ScreenMode + i, menu.Pictures, "b_on", 1036, tops[i], handlers[i]);
    toggles_[i] = toggle;
    showToggle(ScreenMode + i, states[i]);
    toggle->FocusImage = menu.Pictures.Find("focus_toggle");
    kit.AddSlide(toggle->Left, 636, 15);
  }
  // Each slider lies on its switch's row, between the label and the switch,
  // and is heard as it moves: the music plays on at the new volume, and an
  // effect sounds at the new effects volume.
  const std::function<void(int)> volumeHandlers[2] = {
      [this](int level) {
        context_.Settings.MusicVolume = level;
        context_.ApplyVolumes();
      },
      [this](int level) {
        context_.Settings.EffectsVolume = level;
        context_.ApplyVolumes();
        context_.Menu.Sounds.PlaySound("check1");
      },
  };
  const std::int32_t levels[2] = {settings.MusicVolume, settings.EffectsVolume};
  for (int i = 0; i < 2; ++i) {
    // tops[Music - ScreenMode + i] gives rows 363 and 395, so the music slider sits at y 366 and
    // the effects slider at y 398, starting at x 908.
    sliders_[i] = kit.AddSlider(SliderLeft + 400, tops[Music - ScreenMode + i] + 3, SliderWidth,
                                SliderHeight, FullVolume, levels[i], volumeHandlers[i]);
    kit.AddSlide(sliders_[i]->Left, SliderLeft, 15);
  }
  TOmegaButton* cancel = kit.AddMenuButton(Cancel, menu.Pictures, "b_cancel", 1000, 475,
                                           [this] { CancelOptions(true); });
  kit.AddSlide(cancel->Left, 600, 15);

  edit_ = kit.AddEditBox({.Picture = "Edit",
                          .FocusPicture = "focus_edit",
                          .FontSize = 15,
                          .FontGrey = 220,
                          .MaxLength = 12,
                          .Left = 984,
                          .Top = 429});
  // A text stored with trailing "%" characters is shown, and kept, without them.
  std::string& extra = settings.ExtraInfo;
  // The settings string itself is trimmed: "abc%%" becomes "abc", and the recorded value below is
  // taken without the marks.
  while (!extra.empty() && extra.back() == '%')
    extra.pop_back();
  // Back from the controls, the text typed before leaving is shown, not the stored one.
  edit_->Text = returning_ ? typedText_ : extra;
  edit_->CaretPos = static_cast<int>(edit_->Text.size());
  kit.AddSlide(edit_->Left, 584, 15);
  // Top to bottom, each slider before the switch of its row, then Apply and
  // Cancel in their row. The focus opens on the first switch, or, back from
  // the controls, on the button that went there.
  kit.SetMenuFocus({difficulty_, controls, toggles_[0], sliders_[0], toggles_[1], sliders_[1],
                    toggles_[2], edit_, apply, cancel},
                   returning_ ? controls : toggles_[0]);

  // A new panel is made on every entry; Leave kills it.
  panel_ = new TMenuScreen(&menu.Sprites, menu.Pictures, 770, 186, 500, "scr_opt", "scrOptions",
                           255, true);
  kit.AddSlide(panel_->X, 370, 15);
  // Values are recorded only on a fresh entry, so a Cancel after a trip to the controls restores
  // the values from before the first entry.
  if (!returning_) {
    savedSoundOn_ = settings.SoundOn;
    savedMusicOn_ = settings.MusicOn;
    savedMusicVolume_ = settings.MusicVolume;
    savedEffectsVolume_ = settings.EffectsVolume;
    savedExtraInfo_ = settings.ExtraInfo;
    savedDifficulty_ = settings.Difficulty;
  }
  // Reset here, so the next entry from elsewhere counts as fresh.
  returning_ = false;
  menu.Sounds.PlaySoundAlways("up");
}

void TOptionsScreen::Frame() {
  TMenuContext& menu = context_.Menu;
  TMenuKit& kit = menu.Menu;
  if (kit.EditBoxActive())
    kit.CaretBlinkStep();
  // Backspace removes the text's last character. The caret is then clamped to the new length.
  if (menu.Keys.TakeRelease(vk::Back) && edit_ != nullptr && !edit_->Text.empty()) {
    edit_->Text.pop_back();
    edit_->CaretPos = std::min(edit_->CaretPos, static_cast<int>(edit_->Text.size()));
  }
  // Escape cancels with its own sound, not the click, and the frame stops because the screen has
  // been switched.
  if (menu.Keys.TakeRelease(vk::Escape)) {
    menu.Sounds.PlaySound("check2");
    CancelOptions(false);
    return;
  }
  // When the activation keys report true, the frame ends without drawing.
  if (menu.Keys.FocusActivateKeys())
    return;
  menu.Keys.FocusArrowKeys(true, true);
  // Every frame: the buttons and the panel come to rest on their targets.
  kit.SlideStep();
  kit.BeginMenuFrame();
  menu.Sprites.Draw();
  menu.Sprites.Move();
  kit.DrawGuiPage();
  kit.DrawMenuLightsAgain();
  kit.DrawRunningString();
  kit.EndMenuFrame();
}

void TOptionsScreen::ApplyOptions() {
  TOptionSettings& settings = context_.Settings;
  // The text is copied before the screen is left, while edit_ still points at the box.
  if (edit_ != nullptr)
    settings.ExtraInfo = edit_->Text;
  context_.Menu.Flow.LeaveScreen(gsOptions);
  // The mode is switched only when the choice differs from the mode in effect; FullScreenOn then
  // records the choice.
  if (settings.FullScreenOn != settings.FullScreenChoice)
    context_.ToggleFullScreen();
  context_.Menu.Sounds.PlaySound("check1");
  context_.Menu.Flow.EnterScreen(gsMainMenu);
  settings.FullScreenOn = settings.FullScreenChoice;
}

void TOptionsScreen::OpenControls() {
  // Leave drops the edit box, so its text is kept here for the next Enter.
  typedText_ = edit_ != nullptr ? edit_->Text : std::string();
  returning_ = true;
  context_.Menu.Sounds.PlaySound("check1");
  context_.Menu.Flow.SwitchScreen(gsOptions, gsControls);
}

void TOptionsScreen::CancelOptions(bool withClick) {
  TOptionSettings& settings = context_.Settings;
  if (withClick)
    context_.Menu.Sounds.PlaySound("check1");
  // The screen mode was never applied here, so only the choice is reset.
  settings.FullScreenChoice = settings.FullScreenOn;
  settings.SoundOn = savedSoundOn_;
  // The music is restarted or stopped only when its state changed on this page.
  if (savedMusicOn_ != settings.MusicOn)
    context_.MenuMusic(savedMusicOn_);
  settings.MusicOn = savedMusicOn_;
  settings.MusicVolume = savedMusicVolume_;
  settings.EffectsVolume = savedEffectsVolume_;
  // The sliders applied their volumes live, so the restored ones must be applied again.
  context_.ApplyVolumes();
  settings.ExtraInfo = savedExtraInfo_;
  settings.Difficulty = savedDifficulty_;
  context_.Menu.Flow.SwitchScreen(gsOptions, gsMainMenu);
}

void TOptionsScreen::Leave() {
  TMenuContext& menu = context_.Menu;
  // The edit box is released and the settings are saved before the page is freed. The pointers are
  // cleared afterwards so showToggle and showDifficulty do nothing until the next Enter.
  menu.Menu.ReleaseEditBox();
  context_.SaveSettings();
  menu.Menu.FreeGuiPage();
  toggles_[0] = toggles_[1] = toggles_[2] = nullptr;
  sliders_[0] = sliders_[1] = nullptr;
  difficulty_ = nullptr;
  edit_ = nullptr;
  if (panel_ != nullptr)
    panel_->Dead();
  panel_ = nullptr;
  menu.Sprites.Dead();
}
