/*
 * Runs the game's real form inside a test. A temporary folder gets symlinks to the built Data and
 * Sounds files, and an application and form are built on that folder. Tests then queue SDL input
 * events, which pumpEvents or frame hands to the form. start or openScreen must run before any
 * frames. The destructor runs FormDestroy only while the game is started and not finished, then
 * drops the form before the application.
 */
#include "support/headless_game.h"

#include <stdlib.h>

#include <cstring>
#include <stdexcept>

#include "world/race_session.h"

namespace testing_support {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern ends up holding the name of the folder it
  // made.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path builtGameFile(const std::string& relative) {
  return std::filesystem::path(VANTORIX_GAME_DIR) / relative;
}

namespace {

void linkFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  // A missing source still leaves an empty target folder, and only regular files are linked, so
  // subfolders are never carried over.
  if (!std::filesystem::exists(from))
    return;
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    if (entry.is_regular_file()) {
      std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }
  }
}

}  // namespace

HeadlessGame::HeadlessGame(GameSetup setup) {
  if (setup.withData) {
    // folder_ is declared before application_ and form_, so the folder already exists here and is
    // removed only after both are gone.
    linkFolder(builtGameFile("Data"), folder_.path() / "Data");
    linkFolder(builtGameFile("Sounds"), folder_.path() / "Sounds");
  }
  application_ = std::make_unique<TApplication>(!setup.windowed);
  application_->Title = "Vantorix";
  TFormOptions options;
  options.Headless = !setup.windowed;
  options.GameFolder = folder_.path();
  options.PlayerFolder = setup.playerFolder;
  options.RandomSeed = setup.randomSeed;
  form_ = std::make_unique<TForm1>(*application_, options);
  // Events left over from an earlier game in this process are not ours.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

HeadlessGame::~HeadlessGame() {
  if (started_)
    form_->FormDestroy();
  // The form goes first because it was built with a reference to the application.
  form_.reset();
  application_.reset();
}

void HeadlessGame::start() {
  form_->FormCreate();
  form_->FormShow();
  started_ = true;
}

TForm1& HeadlessGame::openScreen(TGameScreen screen) {
  start();
  form_->LeaveScreen(gsLogo);
  form_->EnterScreen(screen);
  return *form_;
}

void HeadlessGame::finish() {
  form_->FormDestroy();
  started_ = false;
}

void HeadlessGame::openRace(int track, int car, const std::function<void(TTrackInfo&)>& prepare) {
  TForm1& form = *form_;
  form.LeaveScreen(form.CurrentScreen);
  form.FreeMenuDecorations();
  form.GameImageList.LoadFromFile(form.GamePath(RacePicturesFile));
  form.GameImageList.CreateTextures(form.OmegaScreen1);
  form.RaceImagesPending = false;
  form.UnlockedCars = 5;
  form.CurrentTrack = track;
  form.CurrentCar = car;
  // The catalogue row is changed before EnterScreen, so the race is built from the prepared
  // values.
  if (prepare)
    prepare(form.Tracks[static_cast<std::size_t>(track)]);
  form.EnterScreen(gsRace);
}

void HeadlessGame::pumpEvents() {
  application_->ProcessMessages(*form_);
}

void HeadlessGame::frame() {
  pumpEvents();
  // The form's timer handler is the frame step, and it runs inside the application's Guarded
  // wrapper.
  application_->Guarded([this] { form_->OmegaTimer1Timer(); });
}

void HeadlessGame::frames(int count) {
  for (int i = 0; i < count; ++i)
    frame();
}

void HeadlessGame::keyDown(SDL_Keycode key, bool repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  // Events only enter SDL's queue, and nothing reaches the form until the next pumpEvents or
  // frame.
  SDL_PushEvent(&event);
}

void HeadlessGame::keyUp(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

void HeadlessGame::tapKey(SDL_Keycode key) {
  keyDown(key);
  keyUp(key);
}

void HeadlessGame::typeText(const std::string& text) {
  // Each byte of the text is sent as its own one-character text event.
  for (char c : text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = c;
    event.text.text[1] = '\0';
    SDL_PushEvent(&event);
  }
}

void HeadlessGame::mouseMove(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

namespace {

void pushButton(Uint32 type, int x, int y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

}  // namespace

void HeadlessGame::mouseDown(int x, int y) {
  // The move comes first, so the form sees the pointer at (x, y) before the button event.
  mouseMove(x, y);
  pushButton(SDL_MOUSEBUTTONDOWN, x, y);
}

void HeadlessGame::mouseUp(int x, int y) {
  mouseMove(x, y);
  pushButton(SDL_MOUSEBUTTONUP, x, y);
}

void HeadlessGame::click(int x, int y) {
  mouseMove(x, y);
  // Move, down and up are all queued together, so a single pump delivers the whole click.
  pushButton(SDL_MOUSEBUTTONDOWN, x, y);
  pushButton(SDL_MOUSEBUTTONUP, x, y);
}

void press(const TOmegaControl& control) {
  // The local copy keeps the callable alive even if running it destroys the control and its
  // OnClick.
  const std::function<void()> handler = control.OnClick;
  handler();
}

}  // namespace testing_support
