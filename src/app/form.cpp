#include "app/form.h"

#include <SDL.h>

#include "app/menu_sprites.h"
#include "app/screen_change_player.h"
#include "app/screen_choose_car.h"
#include "app/screen_choose_track.h"
#include "app/screen_controls.h"
#include "app/screen_delete_player.h"
#include "app/screen_enter_name.h"
#include "app/screen_exit_game.h"
#include "app/screen_exit_race.h"
#include "app/screen_help.h"
#include "app/screen_logo.h"
#include "app/screen_main_menu.h"
#include "app/screen_new_player.h"
#include "app/screen_options.h"
#include "app/screen_pause.h"
#include "app/screen_race.h"
#include "app/screen_race_over.h"
#include "app/screen_watch_replay.h"
#include "platform/files.h"
#include "platform/game_folders.h"
#include "platform/keys.h"
#include "platform/program_folder.h"
#include "platform/random.h"
#include "race/replay_store.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TApplication& application, TFormOptions options)
    : Application(application),
      Race(TRaceServices{
          OmegaSprite1, GameImageList, GameRandom(), Cars,
          [this] { return CurrentScreen == gsRace || CurrentScreen == gsWatchReplay; }}),
      options_(std::move(options)) {
  if (options_.GameFolder.empty()) {
    const platform::TGameFolders folders = platform::locateGameFolders(platform::programFolder());
    gameFolder_ = folders.Data;
    playerFolder_ = folders.Player;
  } else {
    gameFolder_ = options_.GameFolder;
    playerFolder_ = options_.PlayerFolder.empty() ? options_.GameFolder : options_.PlayerFolder;
  }
  Form1 = this;
  screens_[gsLogo] =
      std::make_unique<TLogoScreen>(menuContext(), [this] { return ProfileCount == 0; });
  screens_[gsMainMenu] = std::make_unique<TMainMenuScreen>(
      menuContext(), [this] { OpenPlayLink(); }, RacePlayers);
  screens_[gsHelp] = std::make_unique<THelpScreen>(
      THelpContext{menuContext(), menuFonts(), Controls, PlayerControls});
  screens_[gsOptions] = std::make_unique<TOptionsScreen>(
      TOptionsContext{menuContext(),
                      {FullScreenOn, FullScreenChoice, MusicOn, SoundOn, MusicVolume, EffectsVolume,
                       ExtraInfo, Difficulty},
                      [this](bool on) {
                        if (on) {
                          Sound3D.PlayModule("menumusic");
                        } else {
                          Sound3D.StopModule("menumusic");
                        }
                      },
                      [this] { ApplyVolumes(); },
                      [this] { OmegaScreen1.ToggleFullScreen(); },
                      [this] {
                        StoreDifficulty();
                        SaveSettingsFile();
                      }});
  screens_[gsControls] = std::make_unique<TControlsScreen>(
      TControlsContext{menuContext(), menuFonts(), PlayerControls, Application.Pads(),
                       [this] { SaveControlsFile(); }});
  screens_[gsChooseTrack] = std::make_unique<TChooseTrackScreen>(TChooseTrackContext{
      menuContext(), menuFonts(), Tracks, CurrentTrack, LastTrack,
      [this](std::int32_t track) {
        std::error_code error;
        return std::filesystem::is_regular_file(PlayerPath(bestReplayName(track)), error);
      },
      [this] { WatchScreen().WatchFile(PlayerPath(bestReplayName(CurrentTrack)), gsChooseTrack); },
      *this, GhostChoice});
  screens_[gsChooseCar] = std::make_unique<TChooseCarScreen>(
      TChooseCarContext{menuContext(), menuFonts(), Cars, CurrentCar, LastCar,
                        [this] { RaceScreen().Start(gsChooseCar); }});
  screens_[gsEnterName] = std::make_unique<TEnterNameScreen>(profilesContext());
  screens_[gsNewPlayer] = std::make_unique<TNewPlayerScreen>(profilesContext());
  auto changePlayer = std::make_unique<TChangePlayerScreen>(profilesContext());
  screens_[gsDeletePlayer] = std::make_unique<TDeletePlayerScreen>(
      profilesContext(), [&choice = *changePlayer] { return choice.Highlighted(); });
  screens_[gsChangePlayer] = std::move(changePlayer);
  // The race first: the screens over it are handed it as the race below.
  screens_[gsRace] = std::make_unique<TRaceScreen>(raceScreenContext());
  screens_[gsWatchReplay] = std::make_unique<TWatchReplayScreen>(raceScreenContext());
  screens_[gsRaceOver] = std::make_unique<TRaceOverScreen>(
      TRaceOverContext{menuContext(), GameImageList, menuFonts(), RaceScreen(), Race, Tracks,
                       CurrentTrack, Score, TargetIncrements, *this});
  screens_[gsPause] = std::make_unique<TPauseScreen>(raceOverlayContext());
  screens_[gsExitRace] = std::make_unique<TExitRaceScreen>(raceOverlayContext());
  screens_[gsExitGame] = std::make_unique<TExitGameScreen>(menuContext(), [this] {
    SaveSettingsFile();
    SaveBestTimesFile();
    Close();
  });

  OmegaFont1.Initialize(&OmegaScreen1);
  OmegaFont2.Initialize(&OmegaScreen1);
  OmegaFont3.Initialize(&OmegaScreen1);
  OmegaBitmapFont1.Initialize(&OmegaScreen1);
  OmegaBitmapFont1.SetColor(255, 255, 255, 255);
  OmegaGUI1.Initialize(&OmegaBitmapFont1);

  OmegaTimer1.Enabled = false;
  OmegaTimer1.TargetFps = 90;
  OmegaTimer1.OnTimer = [this] { OmegaTimer1Timer(); };
  RaceTimer.Interval = 10;
  RaceTimer.OnTimer = [this] { RaceTimerTimer(); };

  Sound3D.AddSound("check1", "Sounds/Lighter 03.wav", 100);
  Sound3D.AddSound("check2", "Sounds/Switch 04.wav", 100);
  Sound3D.AddSound("begin", "Sounds/Car Start 01.wav", 95);
  Sound3D.AddSound("finish", "Sounds/finish.wav", 90);
  Sound3D.AddSound("svet1", "Sounds/svet1.wav", 100);
  Sound3D.AddSound("svet2", "Sounds/svet2.wav", 100);
  Sound3D.AddSound("up", "Sounds/up.wav", 100);
  Sound3D.AddModule("menumusic", "Sounds/1.xm", 100);
  Sound3D.AddModule("gamemusic", "Sounds/2.xm", 100);
  Sound3D.AddModule("losemusic", "Sounds/3.xm", 100);

  Shell.Headless = options_.Headless;

  LoopScreen = &OmegaScreen1;
  LoopGui = &OmegaGUI1;
  LoopFrameTimer = &OmegaTimer1;
  LoopTimers = {&RaceTimer};
  // Over a race, the message panel wants a gamepad's A as Enter.
  LoopDriving = [this] { return CurrentScreen == gsRace && !MessagePanel.Up(); };
  // While driving, each pad stands for the keys of the player it belongs to.
  Application.Pads().drivingKey = [this](std::size_t pad, platform::Gamepads::Part part) {
    const int owner = padOwnerOf(pad, RacePlayers);
    return owner >= 0 ? controlsOf(owner).PadDrivingKey(part, owner) : std::uint16_t{0};
  };
}

// The members go in reverse order of declaration: sprites, fonts and pictures
// release their textures before the screen releases its renderer.
TForm1::~TForm1() {
  Application.Messages().SetPanel({});
  Application.Pads().drivingKey = nullptr;
  if (Form1 == this)
    Form1 = nullptr;
}

std::filesystem::path TForm1::GamePath(std::string_view name) const {
  return platform::gamePath(gameFolder_, name);
}

std::filesystem::path TForm1::PlayerPath(std::string_view name) const {
  return platform::gamePath(playerFolder_, name);
}

void TForm1::FormCreate() {
  if (options_.RandomSeed) {
    SetRandomSeed(*options_.RandomSeed);
  } else {
    Randomize();
  }
  FullScreenChoice = false;
  FullScreenOn = false;
  MusicOn = true;
  SoundOn = true;
  MusicVolume = FullVolume;
  EffectsVolume = FullVolume;
  ExtraInfo.clear();
  PlayerName.clear();
  ResetHighScores(HighScores);
  Score = 0;
  Application.Title = "Vantorix";
  RaceImagesPending = true;
  for (std::size_t key = 1; key < KeysReleased.size(); ++key)
    KeysReleased[key] = false;

  try {
    OmegaImageList1.LoadFromFile(GamePath("Data\\data1.oil"));
    if (options_.Headless) {
      OmegaScreen1.CreateHeadless();
    } else {
      OmegaScreen1.CreateWindowed("Vantorix");
      SDL_ShowCursor(SDL_DISABLE);
      Application.Messages().SetParent(OmegaScreen1.Window());
      // The window comes up at once, black as the logo begins, and the rest
      // of the start-up (the pictures, the fonts, the files, the sound
      // device) happens behind it. Full screen from the start if the
      // player plays so.
      if (SettingsAskFullScreen())
        OmegaScreen1.ToggleFullScreen();
      OmegaScreen1.Show();
      OmegaScreen1.Clear(0, 0, 0, 255);
      OmegaScreen1.Present();
    }
    OmegaImageList1.CreateTextures(OmegaScreen1);
  } catch (const std::exception& error) {
    throw TFatalStartupError(error.what());
  }
  // From here on the game draws its messages itself, over its screens; the
  // ones of the rest of the start-up come up with the first frame.
  MessagePanel.Initialize();
  Application.Messages().SetPanel(
      [this](const platform::Message& message) { MessagePanel.Add(message); });
  if (TOmegaImage* icon = OmegaImageList1.Find("icon")) {
    platform::SurfacePtr surface = icon->DecodeSurface();
    OmegaScreen1.SetIcon(surface.get());
  }
  EditActive = false;

  BuildTrackCatalogue(Tracks, CurrentTrack, LastTrack);
  BuildCarCatalogue(Cars, CurrentCar, LastCar);

  Score = 0;
  TargetScore = 300;
  UnlockStage = 0;
  TargetIncrements = {400, 500, 1000, 500, 2000, 2000, 2500, 4000, 4500};
  OmegaScreen1.SetTextureFilter(true);
  // The fonts start as the menus use them, so the greeting line can measure
  // its characters before the first menu sets them.
  SetMenuFonts();
  GameCursor = new TCursor(&OmegaSprite1, OmegaImageList1, OmegaGUI1);
  UnlockedTracks = 3;
  UnlockedCars = 2;
  Profiles = TProfileTable{};
  ProfileCount = 0;
  CurrentProfile = 0;
  // A damaged file is reported and what could be read is kept: the game
  // starts with defaults for the rest instead of stopping half-way.
  LoadSettingsFile();
  ReplaySettings = loadReplaySettings(PlayerPath(ReplaySettingsName));
  LoadBestTimesFile();
  LoadControlsFile();
  ApplyCurrentProfile();
  ApplyVolumes();
  Sound3D.Initialize(gameFolder_, options_.Headless);
  RaceImagesPending = true;
  PlayerName = Profiles[static_cast<std::size_t>(CurrentProfile)].Name;
  NoteLoadedSaveFiles();
}

void TForm1::FormShow() {
  OmegaScreen1.Show();
  PlacePointerAtStart();
  OmegaTimer1.Enabled = true;
  Sound3D.PlayModule("menumusic");
  if (!MusicOn)
    Sound3D.StopModule("menumusic");
  EnterScreen(gsLogo);
}

void TForm1::PlacePointerAtStart() {
  // Headless there is no pointer: it stays off the surface until a test
  // moves it.
  if (OmegaScreen1.Headless())
    return;
  // Until the mouse moves, the GUI knows no pointer and the cursor would sit
  // in the top-left corner. Where the windowing system already says the
  // pointer is over the window, the cursor starts there; while the pointer is
  // elsewhere, in the middle of the screen, where a player looks for it. The
  // GUI takes the same point, so what is drawn is still what is clicked.
  const SDL_Point p = OmegaScreen1.PointerOnSurface().value_or(
      SDL_Point{TOmegaScreen::Width / 2, TOmegaScreen::Height / 2});
  OmegaGUI1.MouseMove(p.x, p.y);
  if (GameCursor != nullptr)
    GameCursor->FollowPointer();
}

// However the run ends, by the exit question or the window's close box, what
// changed since the last save is written before anything else goes.
void TForm1::FormDestroy() {
  SaveChangedFiles();
  for (const char* module : {"losemusic", "gamemusic", "menumusic"}) {
    Sound3D.StopModule(module);
    Sound3D.ReleaseModule(module);
  }
  Sound3D.Shutdown();
  OmegaTimer1.Enabled = false;
  RaceTimer.SetEnabled(false);
  // The window will not draw another frame: what it never showed (a save that
  // failed as the player quit) goes to system boxes.
  Application.Messages().SetPanel({});
  for (const platform::Message& message : MessagePanel.TakeUnseen())
    Application.Messages().ShowSystemBox(message);
  OpenPlayLinkAtExit();
}

// While a message is up its panel takes the keys. A key let go meanwhile is
// no longer held, but the screen below never sees it released.
void TForm1::FormKeyDown(std::uint16_t Key) {
  if (MessagePanel.Up()) {
    MessagePanel.KeyDown(Key);
    return;
  }
  platform::pressKey(KeysDown, Key);
  if (Key < KeysPressedHere.size())
    KeysPressedHere[Key] = true;
  if (TScreen* screen = screens_[CurrentScreen].get())
    screen->KeyDown(Key);
}

void TForm1::FormKeyUp(std::uint16_t Key) {
  if (MessagePanel.Up()) {
    if (Key < KeysDown.size())
      KeysDown[Key] = false;
    MessagePanel.KeyUp(Key);
    return;
  }
  platform::releaseKey(KeysDown, KeysReleased, Key);
  if (TScreen* screen = screens_[CurrentScreen].get())
    screen->KeyUp(Key);
}

TMenuContext TForm1::menuContext() {
  return {*this, *this, *this, *this, OmegaSprite1, OmegaImageList1};
}

TMenuFonts TForm1::menuFonts() {
  return {OmegaFont1, OmegaFont2, OmegaFont3};
}

TProfilesContext TForm1::profilesContext() {
  return {menuContext(),
          Profiles,
          ProfileCount,
          CurrentProfile,
          PlayerName,
          OmegaFont1,
          [this] { ApplyCurrentProfile(); },
          [this] { RefreshRunningString(); },
          [this] { SaveSettingsFile(); }};
}

TRaceOverlayContext TForm1::raceOverlayContext() {
  return {menuContext(), GameImageList, RaceScreen()};
}

TRaceScreenContext TForm1::raceScreenContext() {
  return {*this,        *this,        *this,         *this,       *this,     *this,      Race,
          OmegaScreen1, OmegaSprite1, GameImageList, menuFonts(), RaceTimer, OmegaTimer1};
}

void TForm1::OmegaTimer1Timer() {
  if (MessagePanel.Up()) {
    MessagePanel.Frame();
    return;
  }
  for (std::uint16_t key = vk::Left; key <= vk::Down; ++key) {
    ArrowRepeats[static_cast<std::size_t>(key - vk::Left)].frame(
        KeysDown[key] && KeysPressedHere[key], KeysReleased[key]);
  }
  FrameScreen(CurrentScreen);
}

void TForm1::ApplyVolumes() {
  Sound3D.SetMusicVolume(MusicVolume);
  Sound3D.SetEffectsVolume(EffectsVolume);
}

void TForm1::PlaySound(const std::string& name) {
  if (SoundOn)
    Sound3D.Play(name);
}

void TForm1::PlaySoundAlways(const std::string& name) {
  Sound3D.Play(name);
}

void TForm1::ClearKeysReleased() {
  KeysReleased.fill(false);
  KeysPressedHere.fill(false);
  for (platform::KeyRepeat& repeat : ArrowRepeats)
    repeat.reset();
}

void TForm1::SetMenuFocus(std::vector<TOmegaControl*> order, TOmegaControl* first) {
  if (GuiPage != nullptr)
    GuiPage->SetFocusOrder(std::move(order), first);
}

const TOmegaControl* TForm1::FocusedControl() const {
  return GuiPage != nullptr ? GuiPage->Focused() : nullptr;
}

void TForm1::ActivateFocus() {
  if (GuiPage != nullptr)
    OmegaGUI1.ActivateFocus(*GuiPage);
}

void TForm1::FocusControl(TOmegaControl* control) {
  if (GuiPage != nullptr)
    GuiPage->SetFocused(control);
}

bool TForm1::ArrowStep(std::uint16_t key) {
  const bool released = KeysReleased[key];
  KeysReleased[key] = false;
  const bool step = ArrowRepeats[static_cast<std::size_t>(key - vk::Left)].takeStep(released);
  return step && KeysPressedHere[key];
}

void TForm1::FocusArrowKeys(bool upDown, bool leftRight) {
  struct Arrow {
    std::uint16_t key;
    platform::FocusMove move;
    bool used;
  };
  const Arrow arrows[4] = {{vk::Up, platform::FocusMove::Up, upDown},
                           {vk::Down, platform::FocusMove::Down, upDown},
                           {vk::Left, platform::FocusMove::Left, leftRight},
                           {vk::Right, platform::FocusMove::Right, leftRight}};
  // Left and Right step a focused slider instead of moving the focus.
  for (const Arrow& arrow : arrows) {
    if (!arrow.used || !ArrowStep(arrow.key) || GuiPage == nullptr)
      continue;
    const bool sideways =
        arrow.move == platform::FocusMove::Left || arrow.move == platform::FocusMove::Right;
    if (sideways &&
        OmegaGUI1.StepFocused(*GuiPage, arrow.move == platform::FocusMove::Left ? -1 : 1)) {
      continue;
    }
    if (OmegaGUI1.MoveFocus(*GuiPage, arrow.move))
      PlaySound("check1");
  }
}

bool TForm1::TakeRelease(std::uint16_t key) {
  if (key >= KeysReleased.size())
    return false;
  const bool released = KeysReleased[key];
  KeysReleased[key] = false;
  return released;
}

bool TForm1::FocusActivateKeys(bool enter) {
  const bool enterLetGo = enter && KeysReleased[vk::Return];
  // Space is a character while a box takes the typing, and the race's
  // handbrake while it was held as this screen came.
  const bool spaceLetGo =
      KeysReleased[vk::Space] && KeysPressedHere[vk::Space] && OmegaGUI1.FocusedEdit() == nullptr;
  KeysReleased[vk::Space] = false;
  if (enter)
    KeysReleased[vk::Return] = false;
  if (!enterLetGo && !spaceLetGo)
    return false;
  if (GuiPage != nullptr)
    OmegaGUI1.ActivateFocus(*GuiPage);
  return true;
}

void TForm1::FreeGuiPage() {
  OmegaGUI1.FreePage(GuiPage);
  GuiPage = nullptr;
  MenuButtons.fill(nullptr);
  NameEdit = nullptr;
}

void TForm1::MarkDead(TSprite*& sprite) {
  if (sprite != nullptr)
    sprite->Dead();
  sprite = nullptr;
}
