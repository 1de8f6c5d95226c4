#pragma once
// What the four profile screens share (the first name, choosing the player,
// a new player, deleting one): the profiles they change, the slide that
// brings their panels and controls up from below, and the name box.
#include <cstdint>
#include <functional>
#include <string>

#include "app/screen_context.h"
#include "players/player_profile.h"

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

// The name box of the first-name and new-player screens: typing, Backspace,
// and the arrows that pick a name letter by letter (players/name_letters.h),
// with a blinking caret; the OK button works only for a name it can take.
class TNameBox {
 public:
  // The box on the page at (left, top), rising to `stopLine`; typing goes
  // straight into it.
  void build(TMenuKit& menu, int left, int top, int stopLine);
  // One frame of the box: the caret, Backspace, the arrows; `ok` is shown
  // only while the name can be confirmed.
  void frame(const TMenuContext& menu, TOmegaButton* ok);
  // Whether the name has something besides spaces.
  bool confirmable() const;
  // The box's text, and the name it makes (players/name_letters.h).
  const std::string& text() const;
  void setText(const std::string& text);
  // Whether the box is on the page; forget: the page that held it is gone.
  bool built() const { return edit_ != nullptr; }
  void forget() { edit_ = nullptr; }

 private:
  TOmegaEdit* edit_ = nullptr;
};
