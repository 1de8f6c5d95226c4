#pragma once
// The options: how hard the opponents drive (the current player's, kept in
// the profile), the way to the controls, full screen (applied only by
// Apply), music and sound switched on and off and their volumes (all heard
// at once), and a short free text. Cancel and Escape bring back every value
// the screen found on entry; a trip to the controls and back is no new entry.
#include <cstdint>
#include <functional>
#include <string>

#include "app/screen_context.h"
#include "platform/sound_volume.h"
#include "race/difficulty.h"

class TMenuScreen;

// The game's settings the options screen shows and changes; the form owns
// them and writes them to the settings file.
struct TOptionSettings {
  // The screen mode the game is in, and the one the player picked here.
  bool& FullScreenOn;
  bool& FullScreenChoice;
  bool& MusicOn;
  bool& SoundOn;
  // 0 to FullVolume; a volume of 0 is silent, but the switch stays as it is.
  std::int32_t& MusicVolume;
  std::int32_t& EffectsVolume;
  std::string& ExtraInfo;
  // The current player's difficulty; SaveSettings keeps it in the profile.
  TDifficulty& Difficulty;
};

// What the options screen uses: a menu's context, the settings, and what
// puts them into effect.
struct TOptionsContext {
  TMenuContext Menu;
  TOptionSettings Settings;
  // Starts (true) or stops the menus' music.
  std::function<void(bool)> MenuMusic;
  // Gives the sound the settings' music and effects volumes.
  std::function<void()> ApplyVolumes;
  // Switches between the window and full screen.
  std::function<void()> ToggleFullScreen;
  // Keeps the difficulty in the current profile and writes the settings
  // file.
  std::function<void()> SaveSettings;
};

class TOptionsScreen final : public TScreen {
 public:
  explicit TOptionsScreen(TOptionsContext context) : context_(std::move(context)) {}

  void Enter() override;
  void Frame() override;
  void Leave() override;

  // The buttons' entries on the page.
  static constexpr int Apply = 0;
  static constexpr int ScreenMode = 1;
  static constexpr int Music = 2;
  static constexpr int Sound = 3;
  static constexpr int Cancel = 4;
  static constexpr int Controls = 5;
  // Steps the difficulty: Easy, Normal, Hard, and round again.
  static constexpr int Difficulty = 6;

  // Apply: the text and the screen mode are taken, and the main menu comes.
  void ApplyOptions();
  // Cancel (`withClick`) and Escape: every value as the screen found it.
  void CancelOptions(bool withClick);
  // The controls, with the options as they stand kept for the way back.
  void OpenControls();
  const TMenuScreen* Panel() const { return panel_; }
  // The music's and the effects' slider, on the page from Enter to Leave.
  TOmegaSlider* MusicSlider() const { return sliders_[0]; }
  TOmegaSlider* EffectsSlider() const { return sliders_[1]; }
  // The difficulty's button, on the page from Enter to Leave.
  TOmegaButton* DifficultyButton() const { return difficulty_; }

 private:
  // The toggle's on or off picture.
  void showToggle(int entry, bool on);
  // The difficulty's picture: its name at rest and under the pointer.
  void showDifficulty();

  TOptionsContext context_;
  // The page's toggles by entry (the page owns them) and its edit box.
  TOmegaButton* toggles_[3] = {};
  TOmegaEdit* edit_ = nullptr;
  // The music's and the effects' slider, on the rows of their switches.
  TOmegaSlider* sliders_[2] = {};
  TOmegaButton* difficulty_ = nullptr;
  // The panel, alive from Enter to Leave (the sprite engine owns it).
  TMenuScreen* panel_ = nullptr;
  // Coming back from the controls: the values as the screen found them stay,
  // and so does the text typed so far.
  bool returning_ = false;
  std::string typedText_;
  // The values as the screen found them.
  bool savedSoundOn_ = true;
  bool savedMusicOn_ = true;
  std::int32_t savedMusicVolume_ = FullVolume;
  std::int32_t savedEffectsVolume_ = FullVolume;
  std::string savedExtraInfo_;
  TDifficulty savedDifficulty_ = TDifficulty::Normal;
};
