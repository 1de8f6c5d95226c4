// The game's own message box: over the current screen, closed by Enter,
// Escape or its button, holding the screen below, one message after another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/screen_choose_track.h"
#include "cars/enemy_car.h"
#include "cars/player.h"
#include "platform/keys.h"
#include "platform/timers.h"
#include "support/headless_game.h"
#include "support/race_fixture.h"

using testing_support::HeadlessGame;

namespace {

constexpr int OkX = TMessagePanel::OkLeft + 37;
constexpr int OkY = TMessagePanel::OkTop + 15;

// Past the logo, straight into a menu screen that has come to rest.
// The screen settled: its buttons have slid in.
TForm1& openSettled(HeadlessGame& game, TGameScreen screen) {
  TForm1& form = game.openScreen(screen);
  game.frames(40);
  return form;
}

// A message raised the way every routine of the form raises one.
void raise(HeadlessGame& game, const std::string& text) {
  game.application().Guarded([&] { throw std::runtime_error(text); });
}

// The pixels of the panel's text box and of a stretch of the screen beside it.
struct Snapshot {
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 800 + x)]; }
};

int brightness(std::uint32_t pixel) {
  return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
}

TEST(MessagePanel, ComesUpOverTheScreenAndClosesWithEnterEscapeOrItsButton) {
  struct Case {
    const char* what;
    std::function<void(HeadlessGame&)> close;
  };
  const Case cases[] = {
      {"Enter", [](HeadlessGame& game) { game.tapKey(SDLK_RETURN); }},
      {"Escape", [](HeadlessGame& game) { game.tapKey(SDLK_ESCAPE); }},
      {"the OK button", [](HeadlessGame& game) { game.click(OkX, OkY); }},
  };
  for (const Case& c : cases) {
    HeadlessGame game;
    TForm1& form = openSettled(game, gsMainMenu);
    raise(game, "The file \"Config.cfg\" cannot be written.");
    EXPECT_TRUE(form.MessagePanel.Up()) << c.what;
    game.frames(3);
    ASSERT_TRUE(form.MessagePanel.Up()) << c.what;
    EXPECT_EQ(form.MessagePanel.Current().Text, "The file \"Config.cfg\" cannot be written.");
    EXPECT_EQ(form.CurrentScreen, gsMainMenu);

    c.close(game);
    game.frame();
    EXPECT_FALSE(form.MessagePanel.Up()) << c.what;
    // The key or click that closed the panel is not the screen's: Escape on
    // the main menu would ask whether to quit.
    EXPECT_EQ(form.CurrentScreen, gsMainMenu) << c.what;
    game.frames(2);
    EXPECT_EQ(form.CurrentScreen, gsMainMenu) << c.what;
    EXPECT_FALSE(form.KeysReleased[vk::Return]) << c.what;
    EXPECT_FALSE(form.KeysReleased[vk::Escape]) << c.what;
    EXPECT_EQ(form.OmegaGUI1.Modal(), nullptr) << c.what;
  }
}

TEST(MessagePanel, TheScreenBelowTakesNoKeysClicksOrFrames) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsChooseTrack);
  const int track = form.CurrentTrack;
  const auto& screen = form.ScreenObject<TChooseTrackScreen>(gsChooseTrack);
  const int frame = screen.Frames();
  // Right is pressed over the screen and let go over the panel.
  game.keyDown(SDLK_RIGHT);
  game.pumpEvents();
  raise(game, "something went wrong");
  game.keyUp(SDLK_RIGHT);
  game.frames(2);
  // A key, the next-track button and the race button, over the panel.
  game.tapKey(SDLK_LEFT);
  game.tapKey(SDLK_SPACE);
  game.click(form.MenuButtons[0]->Left + 5, form.MenuButtons[0]->Top + 5);
  game.click(form.MenuButtons[3]->Left + 5, form.MenuButtons[3]->Top + 5);
  game.frames(5);
  ASSERT_TRUE(form.MessagePanel.Up());
  EXPECT_EQ(form.CurrentTrack, track);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  // One frame of the screen runs as the panel comes up, to keep its picture.
  EXPECT_EQ(screen.Frames(), frame + 1);
  EXPECT_FALSE(form.KeysDown[vk::Right]) << "let go while the panel was up";

  game.tapKey(SDLK_RETURN);
  game.frame();
  ASSERT_FALSE(form.MessagePanel.Up());
  game.frames(3);
  EXPECT_EQ(form.CurrentTrack, track) << "nothing pressed over the panel reaches the screen";
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  // The screen works again.
  game.tapKey(SDLK_RIGHT);
  game.frame();
  EXPECT_NE(form.CurrentTrack, track);
}

TEST(MessagePanel, TypedTextAndDeleteStayOutOfTheNameBoxBelow) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsEnterName);
  ASSERT_NE(form.NameEdit, nullptr);
  game.typeText("Ann");
  game.frame();
  ASSERT_EQ(form.NameEdit->Text, "Ann");
  raise(game, "something went wrong");
  game.frames(2);
  // The caret before the first letter: Delete would take the "A".
  form.NameEdit->CaretPos = 0;
  game.typeText("Bob");
  game.tapKey(SDLK_DELETE);
  game.tapKey(SDLK_BACKSPACE);
  game.frames(3);
  EXPECT_EQ(form.NameEdit->Text, "Ann");
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  ASSERT_FALSE(form.MessagePanel.Up());
  game.frame();
  game.typeText("e");
  game.frames(2);
  EXPECT_EQ(form.NameEdit->Text, "Anne");
}

// Only a key pressed over the panel closes it: Enter held down on the screen
// when the message came up does not close it by being let go.
TEST(MessagePanel, AKeyPressedBeforeThePanelDoesNotCloseIt) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsMainMenu);
  game.keyDown(SDLK_RETURN);
  game.pumpEvents();
  raise(game, "something went wrong");
  game.keyUp(SDLK_RETURN);
  game.frames(2);
  EXPECT_TRUE(form.MessagePanel.Up());
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_FALSE(form.MessagePanel.Up());
}

TEST(MessagePanel, MessagesQueueAndComeUpOneAfterAnother) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsMainMenu);
  raise(game, "first");
  form.Application.Messages().ShowInfo("Vantorix", "second");
  game.frames(2);
  raise(game, "third, while the first is up");
  ASSERT_EQ(form.MessagePanel.Count(), 3U);
  EXPECT_EQ(form.MessagePanel.Current().Text, "first");
  game.tapKey(SDLK_RETURN);
  game.frame();
  ASSERT_TRUE(form.MessagePanel.Up());
  EXPECT_EQ(form.MessagePanel.Current().Text, "second");
  EXPECT_EQ(form.MessagePanel.Current().Kind, platform::MessageKind::Information);
  game.click(OkX, OkY);
  game.frame();
  ASSERT_TRUE(form.MessagePanel.Up());
  EXPECT_EQ(form.MessagePanel.Current().Text, "third, while the first is up");
  game.tapKey(SDLK_ESCAPE);
  game.frame();
  EXPECT_FALSE(form.MessagePanel.Up());
  EXPECT_EQ(form.CurrentScreen, gsMainMenu);
  EXPECT_EQ(game.application().Messages().Shown(),
            (std::vector<std::string>{"first", "second", "third, while the first is up"}));
  EXPECT_TRUE(game.application().Messages().SystemBoxTexts().empty());
}

TEST(MessagePanel, TheTextIsWrappedToThePanelAndCutWhereItRunsOut) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsMainMenu);
  const std::string path =
      (game.folder() / "Data" / "some" / "deeper" / "folder" / "data2.oil").string();
  const std::string text = "The picture file \"" + path +
                           "\" is damaged: the picture \"grass\" is not a valid PNG image. The "
                           "game goes on with what could be read.";
  raise(game, text);
  game.frame();
  const auto& lines = form.MessagePanel.Lines();
  ASSERT_GE(lines.size(), 3U);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(form.MessagePanel.Font().TextWidth(line), TMessagePanel::TextWidth) << line;
    joined += line;
  }
  std::string unspaced = text;
  std::erase(unspaced, ' ');
  std::erase(joined, ' ');
  EXPECT_EQ(joined, unspaced) << "every character is on the panel";

  // Far more than fits: the box is filled and its last line says there is more.
  game.tapKey(SDLK_RETURN);
  game.frame();
  std::string endless;
  for (int i = 0; i < 400; ++i)
    endless += "word" + std::to_string(i) + " ";
  raise(game, endless);
  game.frame();
  const auto& cut = form.MessagePanel.Lines();
  ASSERT_FALSE(cut.empty());
  EXPECT_LE(static_cast<int>(cut.size()) * form.MessagePanel.Font().TextHeight(),
            TMessagePanel::TextHeight);
  EXPECT_GE(static_cast<int>(cut.size() + 1) * form.MessagePanel.Font().TextHeight(),
            TMessagePanel::TextHeight);
  EXPECT_EQ(cut.back().substr(cut.back().size() - 3), "...");
  for (const std::string& line : cut)
    EXPECT_LE(form.MessagePanel.Font().TextWidth(line), TMessagePanel::TextWidth) << line;
}

// The panel is drawn over a still picture of the screen below, darkened:
// the menu's twinkling stars and lights stop while it is up.
TEST(MessagePanel, IsDrawnOverTheScreenStandingStill) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsMainMenu);
  const Snapshot before{form.OmegaScreen1.ReadPixels()};
  raise(game, "something went wrong");
  game.frames(2);
  const Snapshot first{form.OmegaScreen1.ReadPixels()};
  game.frames(40);
  const Snapshot later{form.OmegaScreen1.ReadPixels()};
  // Away from the panel and the pointer, nothing moves.
  int differing = 0;
  int darker = 0;
  int counted = 0;
  for (int y = 0; y < 600; y += 3) {
    for (int x = 0; x < 800; x += 3) {
      const bool onPanel = x >= TMessagePanel::Left - 2 && x < TMessagePanel::Left + 522 &&
                           y >= TMessagePanel::Top - 2 && y < TMessagePanel::Top + 302;
      if (onPanel || (x < 40 && y < 40))
        continue;
      differing += first.at(x, y) != later.at(x, y);
      if (brightness(before.at(x, y)) > 60) {
        ++counted;
        darker += brightness(first.at(x, y)) < brightness(before.at(x, y));
      }
    }
  }
  EXPECT_EQ(differing, 0);
  ASSERT_GT(counted, 100);
  EXPECT_GT(darker, counted * 9 / 10) << "the screen below is veiled, not gone";
  // The text box holds light text on its dark ground.
  int light = 0;
  for (int y = TMessagePanel::TextTop; y < TMessagePanel::TextTop + TMessagePanel::TextHeight;
       ++y) {
    for (int x = TMessagePanel::TextLeft; x < TMessagePanel::TextLeft + TMessagePanel::TextWidth;
         ++x) {
      light += brightness(later.at(x, y)) > 500;
    }
  }
  EXPECT_GT(light, 50);
}

// Where every car of a race is on the screen.
std::vector<float> carPlaces(TForm1& form) {
  std::vector<float> places{form.Race.PlayerCar->X, form.Race.PlayerCar->Y};
  for (const TEnemyCar* opponent : form.Race.Opponents()) {
    places.push_back(opponent->X);
    places.push_back(opponent->Y);
  }
  return places;
}

// A race under the panel stands still, and its clock with it.
TEST(MessagePanel, HoldsARaceAndItsClock) {
  testing_support::RaceGame race(testing_support::rectangleTrack());
  TForm1& form = race.form;
  form.EnterScreen(gsRace);
  race.game.frames(270);
  ASSERT_TRUE(form.RaceTimer.Enabled());
  ASSERT_TRUE(form.LoopDriving());
  race.game.keyDown(SDLK_UP);
  race.game.frames(20);

  raise(race.game, "something went wrong");
  race.game.frame();  // the race's last frame, kept as the panel's background
  const TRaceTime clock = form.Race.PlayerCar->RaceTime;
  const std::vector<float> cars = carPlaces(form);
  const double now = platform::monotonicSeconds();
  race.game.frames(30);
  race.game.application().RunTimers(form, now + 0.3);
  EXPECT_EQ(FormatRaceTime(form.Race.PlayerCar->RaceTime), FormatRaceTime(clock));
  EXPECT_EQ(carPlaces(form), cars) << "no car moves";
  EXPECT_FALSE(form.LoopDriving()) << "a gamepad's A confirms on the panel";
  EXPECT_EQ(form.CurrentScreen, gsRace);

  race.game.keyUp(SDLK_UP);
  race.game.tapKey(SDLK_RETURN);
  race.game.frame();
  ASSERT_FALSE(form.MessagePanel.Up());
  EXPECT_TRUE(form.LoopDriving());
  EXPECT_EQ(form.CurrentScreen, gsRace) << "Enter over the panel does not reach the race";
  race.game.application().RunTimers(form, now + 0.6);
  EXPECT_NE(FormatRaceTime(form.Race.PlayerCar->RaceTime), FormatRaceTime(clock))
      << "the clock runs again";
  race.game.frames(5);
  EXPECT_NE(carPlaces(form), cars) << "the race goes on";
}

// Where a routine of the form fails in the message loop: the choose-car
// screen's race button without the race pictures.
TEST(MessagePanel, AnErrorInAHandlerComesUpOnThePanel) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsChooseCar);
  std::filesystem::remove(game.folder() / "Data" / "data2.oil");
  TOmegaButton* race = form.MenuButtons[3];
  ASSERT_NE(race, nullptr);
  game.click(race->Left + 5, race->Top + 5);
  game.frames(2);
  ASSERT_TRUE(form.MessagePanel.Up());
  EXPECT_NE(form.MessagePanel.Current().Text.find("data2.oil"), std::string::npos);
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
  game.tapKey(SDLK_RETURN);
  game.frame();
  EXPECT_FALSE(form.MessagePanel.Up());
  EXPECT_EQ(form.CurrentScreen, gsChooseTrack);
}

// A message of the start-up (a damaged settings file) waits for the window
// and comes up with its first frame, over the logo, which waits too.
TEST(MessagePanel, AStartUpMessageComesUpWithTheFirstFrame) {
  HeadlessGame game;
  std::ofstream(game.folder() / "Config.cfg") << "not an encoded line\r\n###\r\n";
  game.start();
  TForm1& form = game.form();
  ASSERT_TRUE(form.MessagePanel.Up());
  EXPECT_NE(form.MessagePanel.Current().Text.find("Config.cfg"), std::string::npos);
  EXPECT_TRUE(game.application().Messages().SystemBoxTexts().empty());
  game.frames(600);
  EXPECT_EQ(form.CurrentScreen, gsLogo);
  game.tapKey(SDLK_RETURN);
  game.frames(551);
  EXPECT_EQ(form.CurrentScreen, gsEnterName);
}

// The game ends with messages nobody saw (a save that failed as the player
// quit): they come up in system boxes rather than being lost.
TEST(MessagePanel, MessagesNeverShownGoToSystemBoxesAtTheEnd) {
  HeadlessGame game;
  TForm1& form = openSettled(game, gsMainMenu);
  raise(game, "seen");
  game.frames(2);
  raise(game, "not seen");
  raise(game, "not seen either");
  form.FormDestroy();
  EXPECT_EQ(game.application().Messages().SystemBoxTexts(),
            (std::vector<std::string>{"not seen", "not seen either"}));
  EXPECT_FALSE(form.MessagePanel.Up());
}

}  // namespace
