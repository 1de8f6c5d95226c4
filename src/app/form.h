#pragma once
// TForm1, the main form: it owns every component of the game and the state
// the whole game shares, and runs the current screen. Each screen is an
// object of its own (TScreen, app/game_screen.h), handed the few services it
// uses (app/screen_context.h, app/race_screen_context.h), which the form
// implements. EnterScreen, FrameScreen and LeaveScreen run the screen of a
// TGameScreen. Form1 is the one instance.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/controls.h"
#include "app/game_screen.h"
#include "app/message_panel.h"
#include "app/profile_screens.h"
#include "app/race_screen_context.h"
#include "app/screen_choose_track.h"
#include "app/screen_context.h"
#include "app/screen_race_over.h"
#include "app/world_ghosts.h"
#include "online/replay_submission.h"
#include "online/score_sending.h"
#include "platform/application.h"
#include "platform/font.h"
#include "platform/gui.h"
#include "platform/http.h"
#include "platform/image_list.h"
#include "platform/key_repeat.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/sprite.h"
#include "platform/timers.h"
#include "players/player_profile.h"
#include "players/save_files.h"
#include "players/unlocking.h"
#include "race/car_catalogue.h"
#include "race/race_rules.h"
#include "race/replay_playback.h"
#include "race/replay_settings.h"
#include "race/track_catalogue.h"
#include "world/race_world.h"
#include "world/replay_run.h"

class TCursor;
class TLight;
class TMenuPlanet;
class TRaceScreen;
class TRunningString;
class TWatchReplayScreen;

struct TFormOptions {
  // No window and no sound card: drawing goes to an offscreen surface.
  bool Headless = false;
  // The game folder (pictures, sounds, settings); empty: where the program
  // finds them (platform/game_folders.h).
  std::filesystem::path GameFolder;
  // Where the player's files are kept; empty: the game folder when one is
  // given, else where the program keeps them.
  std::filesystem::path PlayerFolder;
  // A fixed random sequence instead of one seeded from the clock.
  std::optional<std::uint32_t> RandomSeed;
  // The autopilot drives the player's car in every race (a developer
  // setting, platform/developer_settings.h).
  bool Autopilot = false;
};

// Start-up cannot go on: the message is shown and the program ends.
class TFatalStartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int StarCount = 41;

class TForm1 : public TForm,
               public TScreenFlow,
               public TMenuKit,
               public TMenuKeys,
               public TSounds,
               public TRaceKeys,
               public TRaceHost,
               public TRaceResults,
               public TTrackBoards {
 public:
  TForm1(TApplication& application, TFormOptions options);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The form's events.
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void FormKeyDown(std::uint16_t Key) override;
  void FormKeyUp(std::uint16_t Key) override;
  void OmegaTimer1Timer();
  void RaceTimerTimer();

  // The screen machine: ids that name no screen do nothing.
  void EnterScreen(TGameScreen id) override;
  void LeaveScreen(TGameScreen id) override;
  void ReturnToScreen(TGameScreen id) override;
  void FrameScreen(TGameScreen id);

  // The menu look.
  void CreateMenuDecorations() override;
  void FreeMenuDecorations() override;
  void DrawStars();
  void SetUpStars() override;

  // Menu screens: the GUI page, the slide-in and the common frame.
  TOmegaGUIList* BuildGuiPage() override;
  TOmegaButton* AddMenuButton(int entry, const TOmegaImageList& pictures,
                              const std::string& picture, int left, int top,
                              std::function<void()> handler) override;
  TOmegaButton* AddPageButton(const TOmegaImageList& pictures, const std::string& picture, int left,
                              int top, std::function<void()> handler) override;
  // An element slides toward `target` by `step` each active frame (these
  // slides move left or up).
  void AddSlide(int& coordinate, int target, int step) override;
  void AddSlide(float& coordinate, int target, int step) override;
  void SlideStep() override;
  void BeginMenuFrame(bool stars = true) override;
  void BeginBlankFrame() override;
  void DrawGuiPage() override;
  void DrawMenuLightsAgain() override;
  void DrawRunningString() override;
  void EndMenuFrame() override;
  void StepPointer() override;
  void DrawPicture(const TOmegaImageList& pictures, const std::string& name, int x, int y,
                   int alpha = 255, int frame = 0);
  void SetMenuFonts() override;
  TOmegaSlider* AddSlider(int left, int top, int width, int height, int maximum, int value,
                          std::function<void(int)> changed) override;
  TOmegaEdit* AddEditBox(const TEditBoxLook& look) override;
  void FocusEditBox() override;
  bool EditBoxActive() const override { return EditActive; }
  void CaretBlinkStep() override;
  void ReleaseEditBox() override;

  // The menu focus of the keyboard and the gamepad. A screen gives GuiPage
  // its focus order (its controls in screen order) and the control the focus
  // opens on: the one its Enter key has always pressed, if it has such a key.
  void SetMenuFocus(std::vector<TOmegaControl*> order, TOmegaControl* first) override;
  const TOmegaControl* FocusedControl() const override;
  void ActivateFocus() override;
  void FocusControl(TOmegaControl* control) override;
  // Whether a direction key (vk::Left to vk::Down) steps the screen this
  // frame: let go after a short press, or held (platform/key_repeat.h). Its
  // release is consumed. A key held down since before the screen came does
  // nothing here: the race's accelerator or steering, held as the leave-race
  // question comes up, must not move its focus.
  bool ArrowStep(std::uint16_t key) override;
  // Up and Down, and Left and Right, where the screen lets them move the
  // focus; each move clicks. Left and Right step a focused slider instead.
  void FocusArrowKeys(bool upDown, bool leftRight) override;
  // Enter (when `enter`), or Space pressed on this screen while no edit box
  // takes the typing, presses the focused control. True when one of them was
  // let go: the screen may be gone, and the frame ends.
  bool FocusActivateKeys(bool enter = true) override;
  bool TakeRelease(std::uint16_t key) override;

  // Opens the link file beside the program in the user's browser.
  void OpenPlayLink();
  // The same as the game ends, as "Online.cfg" says: by default only when
  // the page answers within about a second.
  void OpenPlayLinkAtExit();
  // Starts sending PlayerName and Score to the score server in the
  // background (ScoreSender): a version request for a one-time token, then
  // the score. The race-over screen waits for the answer and says "Can't
  // connect to server!" when the server gave no token.
  void SubmitScore();
  // Sends the best-race replay file of a track to the score server in the
  // background, when "Online.cfg" lets it and the installation has a key.
  void SendBestReplay(const std::filesystem::path& file);

  // A game path ("Data\data1.oil") in the game folder.
  std::filesystem::path GamePath(std::string_view name) const;
  // One of the player's files ("Config.cfg") in the player's folder.
  std::filesystem::path PlayerPath(std::string_view name) const;
  const std::filesystem::path& GameFolder() const { return gameFolder_; }
  const std::filesystem::path& PlayerFolder() const { return playerFolder_; }
  bool Headless() const { return options_.Headless; }

  // Plays a sound when sound effects are on; PlaySoundAlways whatever the
  // setting.
  void PlaySound(const std::string& name) override;
  void PlaySoundAlways(const std::string& name) override;
  // Forgets the keys let go so far, and which were pressed: a new screen
  // starts here.
  void ClearKeysReleased() override;
  void ForgetHeldKeys() override { KeysDown.fill(false); }
  // Frees GuiPage with every control on it and forgets the controls.
  void FreeGuiPage() override;
  // Marks a background dead (if there is one) and forgets it.
  void MarkDead(TSprite*& sprite);
  template <class T>
  void MarkDead(T*& sprite) {
    TSprite* base = sprite;
    MarkDead(base);
    sprite = nullptr;
  }

  TApplication& Application;

  // Components.
  TOmegaScreen OmegaScreen1;
  TOmegaImageList OmegaImageList1;
  TOmegaImageList GameImageList;
  TOmegaSprite OmegaSprite1;
  TOmegaBitmapFont OmegaBitmapFont1;
  TOmegaGUI OmegaGUI1;
  TOmegaFont OmegaFont1;
  TOmegaFont OmegaFont2;
  TOmegaFont OmegaFont3;
  TOmegaTimer OmegaTimer1;
  TTimer RaceTimer;
  TOmegaSound3D Sound3D;
  THttpClient IdHTTP1;
  TReplayUploads ReplayUploads;
  // The score on its way to the server, and its answer.
  TScoreSender ScoreSender;
  // The ghost chosen on the choice of track (not kept between runs: a new
  // game starts with the player's best, the ghost as it always was).
  TGhostChoice GhostChoice = TGhostChoice::YourBest;
  // The boards and the chosen rival, fetched in the background; made when
  // the choice of track first asks.
  TWorldGhosts& WorldGhosts();
  TShell Shell;
  // The game's own message box over the current screen.
  TMessagePanel MessagePanel{TMessagePanelContext{OmegaScreen1, OmegaGUI1, OmegaImageList1, *this,
                                                  *this, [this] { return GameCursor; },
                                                  [this] { FrameScreen(CurrentScreen); }}};

  // Shell state.
  TGameScreen CurrentScreen = gsLogo;
  bool FullScreenOn = false;
  bool FullScreenChoice = false;
  bool MusicOn = true;
  bool SoundOn = true;
  // The music's and the effects' volume, 0 to FullVolume; MusicOn and SoundOn
  // still mute them.
  std::int32_t MusicVolume = FullVolume;
  std::int32_t EffectsVolume = FullVolume;
  TKeyTable KeysDown{};
  TKeyTable KeysReleased{};
  // Every player's keys and pad buttons ("Controls.cfg"); the race has one
  // human player, whose bindings drive the car and work the race screen.
  TPlayerControls PlayerControls = defaultPlayerControls();
  TControls& Controls = PlayerControls[0];
  // How many players race each other on this machine, 1 to MaxPlayers, as
  // the main menu sets it; and whether two players' views lie one above the
  // other.
  std::int32_t RacePlayers = 1;
  bool SplitViewsStacked = false;
  // A seat's bindings; a seat past the players' is the first player's.
  TControls& controlsOf(int seat) {
    return PlayerControls[static_cast<std::size_t>(seat >= 0 && seat < MaxPlayers ? seat : 0)];
  }
  // Keys pressed since the current screen came (ClearKeysReleased starts it
  // afresh), and how long each arrow has been held on it.
  TKeyTable KeysPressedHere{};
  std::array<platform::KeyRepeat, 4> ArrowRepeats{};
  bool RaceImagesPending = true;
  TCursor* GameCursor = nullptr;
  TRunningString* RunningString = nullptr;
  std::array<TOmegaButton*, 7> MenuButtons{};
  TOmegaGUIList* GuiPage = nullptr;
  TOmegaEdit* NameEdit = nullptr;
  bool EditActive = false;
  std::int32_t CaretBlinkCount = 0;
  std::array<TLight*, 3> MenuLights{};
  std::array<TMenuPlanet*, 6> MenuPlanets{};
  std::array<std::int16_t, StarCount> StarX{};
  std::array<std::int16_t, StarCount> StarY{};
  std::array<std::uint8_t, StarCount> StarLife{};
  std::array<std::uint8_t, StarCount> StarLevel{};

  // The player and progress.
  std::string PlayerName;
  std::string ExtraInfo;
  std::int32_t Score = 0;
  std::int32_t TargetScore = 300;
  std::int32_t UnlockStage = 0;
  std::array<std::int32_t, 9> TargetIncrements{};
  std::int32_t UnlockedTracks = 3;
  std::int32_t UnlockedCars = 2;
  // How hard the opponents drive in the current player's races: a copy of
  // the current profile's, which the options change.
  TDifficulty Difficulty = TDifficulty::Normal;
  // The rules the game's races are built under: always the newest, but the
  // pinned races of the tests also race the older ones in the real game.
  TRaceRules RaceRules = NewestRaceRules;
  std::int32_t ProfileCount = 0;
  std::int32_t CurrentProfile = 0;
  TProfileTable Profiles{};
  THighScoreTable HighScores = defaultHighScores();

  // Whether the ghost is shown ("Replays.cfg"); G in a race switches it.
  TReplaySettings ReplaySettings;
  // Switches the ghost and writes "Replays.cfg".
  void SwitchGhost() override;

  // Watches the race just run, from the race-over screen.
  void WatchLastRace() override;
  // The re-runs of replays: the game's data read once, when first needed.
  // Throws std::runtime_error when the race pictures cannot be read.
  const TReplayRunner& ReplayRunner() override;

  // The live progress of the current player as one value, and back: setting
  // it also marks the unlocked tracks and cars available.
  TProgress LiveProgress() const override;
  void SetLiveProgress(const TProgress& progress) override;
  // Copies the live progress into the current profile.
  void StoreProgress();
  // Each save writes its file at once; a file that could not be read at
  // start-up is never written over in the run.
  void SaveSettingsFile();
  void SaveBestTimesFile();
  void SaveControlsFile();
  // Writes each file whose values changed since it was read or last written.
  void SaveChangedFiles();
  void LoadSettingsFile();
  // Whether the settings file asks for full screen: read before the window
  // is shown, so that a player who plays full screen never sees it open as
  // a window first. No for a file that is missing, cannot be read or is
  // damaged there; LoadSettingsFile reads it properly and says what is wrong.
  bool SettingsAskFullScreen() const;
  void LoadBestTimesFile();
  void LoadControlsFile();
  // Gives the sound the volumes of MusicVolume and EffectsVolume.
  void ApplyVolumes();
  // Makes the profile in slot CurrentProfile the live one.
  void ApplyCurrentProfile();
  // Copies the live difficulty into the current profile.
  void StoreDifficulty();
  // Rebuilds the greeting line from the current profile.
  void RefreshRunningString();
  // The greeting line as the menus' decorations make it: the player's name,
  // score and target (or that the game is complete), the cars and tracks
  // open, and the closing words.
  std::string GreetingText() const;

  // Catalogues.
  TTrackTable Tracks;
  std::int32_t CurrentTrack = 0;
  std::int32_t LastTrack = 11;
  TCarTable Cars;
  std::int32_t CurrentCar = 0;
  std::int32_t LastCar = 4;

  // The screen object of `id`, as the type it is; for the tests.
  template <class T>
  T& ScreenObject(TGameScreen id) const {
    return dynamic_cast<T&>(*screens_.at(id));
  }
  // The race screen and the watching of a replay.
  TRaceScreen& RaceScreen() const;
  TWatchReplayScreen& WatchScreen() const;

  // The race: built when the race screen is entered, handed to every race
  // sprite, freed with the race screen. It refers to the sprite engine, the
  // race pictures, the random sequence and the car catalogue above.
  TRaceWorld Race;

 private:
  // The pointer's first place, as the window opens.
  void PlacePointerAtStart();

  struct TSlide {
    std::variant<int*, float*> coordinate;
    int target = 0;
    int step = 0;
  };
  std::vector<TSlide> slides_;

  std::unique_ptr<TReplayRunner> replayRunner_;
  std::unique_ptr<TWorldGhosts> worldGhosts_;
  // The server the boards were last asked of ("Online.cfg" as it was then).
  std::string boardServer_;

  // The world's boards as the choice of track shows them (form_world_ghosts.cpp).
  void AskBoard(std::int32_t track) override;
  std::optional<TBoardTime> Record(std::int32_t track) const override;
  void FollowGhostChoice(std::int32_t track) override;
  std::string GhostNote(std::int32_t track) const override;
  // The board time the chosen ghost races on `track`, once its board came.
  std::optional<TBoardTime> chosenBoardTime(std::int32_t track) const;

  // The values "Config.cfg" would hold now.
  TSettingsFile SettingsNow() const;
  // The files as start-up leaves them: what the end of the run compares with.
  void NoteLoadedSaveFiles();

  // The keys as the race reads them (app/controls.h maps them).
  TCarInput CarInput(int seat) override {
    return controlsOf(seat).CarInput(KeysDown, KeysReleased, seat);
  }
  void TakeActedOn(int seat, const TCarInput& given, const TCarInput& left) override {
    controlsOf(seat).TakeActedOn(given, left, KeysDown, KeysReleased, seat);
  }
  // Any player's key pauses or leaves the race for everyone.
  bool TakeRaceAction(TRaceAction action) override {
    bool any = false;
    for (int seat = 0; seat < std::clamp(RacePlayers, 1, MaxPlayers); ++seat)
      any = controlsOf(seat).TakeRaceAction(action, KeysReleased, seat) || any;
    return any;
  }

  // The game around a race.
  TRaceSetup ChosenRace() override;
  TRaceSetup ReplaySetup(const TReplay& replay) override;
  std::optional<TGhostLap> BestLapGhost() override;
  TGhostChoice ChosenGhost() const override { return GhostChoice; }
  std::shared_ptr<const TRivalRace> RivalGhost() override;
  std::optional<TRivalRace> YourBestRace() override;
  bool AutopilotDrives() const override { return options_.Autopilot; }
  bool SplitStacked() const override { return SplitViewsStacked; }
  bool GhostShown() const override { return ReplaySettings.Ghost; }
  void PlayRaceMusic() override;
  void PlayMenuMusic() override;
  void LoadRacePictures() override;
  void ShowPointer(bool shown) override;
  void DrawPointer() override;
  void ShowError(const std::string& text) override;

  // What the results do with the race just run (app/screen_race_over.h).
  void KeepProgress(bool newBest) override;
  // Writes the race just run to the player's replays (race/replay_store.h).
  void KeepRaceReplays() override;
  std::filesystem::path BestRaceFile() const override;
  void SendBestRace(const std::filesystem::path& file) override { SendBestReplay(file); }
  void PlayResultsMusic() override;
  void SendScore() override;
  TScoreSendState ScoreState() const override { return ScoreSender.State(); }
  TScoreSendState TakeScoreAnswer() override { return ScoreSender.TakeAnswer(); }
  void GoOnToTrackChoice() override;
  void ShowNote(const std::string& text) override;

  // What a menu screen is handed, and a screen over the race.
  TMenuContext menuContext();
  TProfilesContext profilesContext();
  TMenuFonts menuFonts();
  TRaceOverlayContext raceOverlayContext();
  TRaceScreenContext raceScreenContext();
  // The screens that are objects, by id; the rest are the routines above.
  std::array<std::unique_ptr<TScreen>, 256> screens_;

  TFormOptions options_;
  std::filesystem::path gameFolder_;
  std::filesystem::path playerFolder_;
  TSaveFileState settingsFile_;
  TSaveFileState bestTimesFile_;
  TSaveFileState controlsFile_;
};

// The one main form of the running game; tests build their own, and it is
// Form1 while it lives.
extern TForm1* Form1;
