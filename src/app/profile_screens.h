#pragma once
// What the four profile screens share (the first name, choosing the player,
// a new player, deleting one): the profiles they change, the slide that
// brings their panels and controls up from below, and the name box.
#include <cstdint>
#include <functional>
#include <string>

#include "app/screen_context.h"
#include "players/player_profile.h"

class TMenuScreen;
class TOmegaFont;
class TOmegaImageList;

// The panels and controls of these screens rise this many pixels a frame for
// this many frames and come to rest 5 pixels above their stop lines.
inline constexpr int ProfileSlideRise = 15;
inline constexpr int ProfileSlideFrames = 27;

// The players' profiles as the profile screens change them. The form keeps
// the table and the live player made from the current profile.
struct TProfilesContext {
  TMenuContext Menu;
  TProfileTable& Profiles;
  std::int32_t& ProfileCount;
  std::int32_t& CurrentProfile;
  std::string& PlayerName;
  // The font the names are written in.
  TOmegaFont& Font;
  // Makes the profile in slot CurrentProfile the live one.
  std::function<void()> ApplyCurrentProfile;
  // Rebuilds the greeting line from the current profile.
  std::function<void()> RefreshRunningString;
  std::function<void()> SaveSettings;
};

// One frame of the slide: it moves for the first ProfileSlideFrames frames
// of the screen; `frames` counts the screen's frames.
void profileSlideStep(TMenuKit& menu, int& frames);
// A profile screen's frame: the menu look, the sprites, the page, then
// `overlay` (the screen's own texts and greyed pictures).
void drawProfileFrame(const TMenuContext& menu, const std::function<void()>& overlay);

// The page of the first-name and new-player screens: the name box (typing,
// Backspace, and the arrows that pick a name letter by letter,
// players/name_letters.h) with a blinking caret, the OK button, which works
// only for a name the box can take, and the panel behind them.
class TNameBox {
 public:
  // The page: the OK button pressing `confirm`, the box (typing goes
  // straight into it) and the panel of picture "scr_entername" named
  // `panelName`, all rising from below.
  void build(const TMenuContext& menu, std::function<void()> confirm, const std::string& panelName);
  // One frame of the box: the caret, Backspace, the arrows; OK is shown only
  // while the name can be confirmed.
  void frame(const TMenuContext& menu);
  // Whether the name has something besides spaces.
  bool confirmable() const;
  // The box's text.
  const std::string& text() const;
  void setText(const std::string& text);
  // Whether the page is up.
  bool built() const { return edit_ != nullptr; }
  // Frees the page, the box's typing first.
  void free(const TMenuContext& menu);
  TOmegaButton* ok() const { return ok_; }
  const TMenuScreen* panel() const { return panel_; }

 private:
  // The page owns the box and the button, the sprite engine the panel;
  // alive from build to free.
  TOmegaEdit* edit_ = nullptr;
  TOmegaButton* ok_ = nullptr;
  TMenuScreen* panel_ = nullptr;
};
