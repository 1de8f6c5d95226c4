#pragma once
// A whole game for tests: the real form, headless (no window, no sound card),
// in a temporary game folder holding the built pictures and sounds, with a
// fixed random sequence. Tests step it one frame at a time and feed it the
// same SDL events a player's keyboard and mouse would.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/form.h"

namespace testing_support {

// A fresh empty folder that is removed again with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct GameSetup {
  std::uint32_t randomSeed = 12345;
  // Link the built Data/ and Sounds/ files into the folder.
  bool withData = true;
  // A real window (needs a display) instead of the offscreen surface; for
  // measuring the renderer a player gets.
  bool windowed = false;
  // Where the player's files go; empty: the game's folder.
  std::filesystem::path playerFolder = {};
};

class HeadlessGame {
 public:
  explicit HeadlessGame(GameSetup setup = {});
  ~HeadlessGame();

  // FormCreate, then FormShow.
  void start();
  // Starts the game and opens `screen` straight after the logo: the logo
  // leaves (the menus' decorations come) and the screen enters.
  TForm1& openScreen(TGameScreen screen);
  // FormDestroy, as the program runs it once the message loop has ended; the
  // fixture does not run it again.
  void finish();
  // Starts a race on catalogue track `track` in car `car`, as the choose-car
  // screen's race button does: the menu screen and its planets and lights
  // go, the race pictures come, every car is unlocked, and the race screen
  // builds the track, the cars and the grid (with raceSetupOf, the one way a
  // race starts: world/race_session.h). `prepare` may change the
  // track's catalogue row first (its laps, its opponents, its file).
  void openRace(int track, int car, const std::function<void(TTrackInfo&)>& prepare = {});
  TForm1& form() { return *form_; }
  TApplication& application() { return *application_; }
  const std::filesystem::path& folder() const { return folder_.path(); }

  // Runs the waiting events, then one frame.
  void frame();
  void frames(int count);
  // Runs the waiting events only.
  void pumpEvents();

  void keyDown(SDL_Keycode key, bool repeat = false);
  void keyUp(SDL_Keycode key);
  // Down and up before the next frame.
  void tapKey(SDL_Keycode key);
  void typeText(const std::string& text);
  void mouseMove(int x, int y);
  // The left button pressed and let go where the pointer is put.
  void mouseDown(int x, int y);
  void mouseUp(int x, int y);
  void click(int x, int y);

 private:
  TempFolder folder_;
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<TForm1> form_;
  bool started_ = false;
};

// Presses a control as the GUI does when it is clicked: through a copy of its
// handler. A handler that changes screen frees the page the control lives on,
// and the handler with it, while it still runs.
void press(const TOmegaControl& control);

// The built game folder's copy of a game path.
std::filesystem::path builtGameFile(const std::string& relative);

}  // namespace testing_support
