#pragma once
// TRaceWorld: the state of one race and the few services a race uses. The
// form owns the game's one world and hands it to every race sprite when the
// sprite is made: cars, scenery, lines and the dashboard read and write the
// race through it, so a rule never reaches for a global, a header says what a
// sprite depends on, and a test builds a world of its own without a form or a
// window.
//
// A race lives from SetUpRace until ForgetRace: its sprites belong to the
// sprite engine (platform/sprite.h), the world only points at them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cars/car_catalogue.h"
#include "platform/random.h"
#include "platform/sprite.h"
#include "race/car_input.h"
#include "race/lap_rules.h"
#include "race/race_tables.h"
#include "race/replay_file.h"

class TPicture;
class TPictureSource;
class TPlayer;
class TEnemyCar;
class TBegArrows;
struct TRaceTables;

// The player and at most seven opponents.
inline constexpr std::int32_t MostOpponents = ResultPlaces - 1;
// Where the player's car sits on the screen for the whole race.
inline constexpr double PlayerCarX = 396;
inline constexpr double PlayerCarY = 321;

// What a race uses from the game around it. The world refers to these, so
// their owner keeps them alive as long as the world.
struct TRaceServices {
  // The engine the race's sprites live in.
  TOmegaSprite& Sprites;
  // The race pictures ("car1", "roadstr", ...): the game's, which draw, or
  // their sizes alone (platform/picture_list.h) where nothing is drawn.
  const TPictureSource& Pictures;
  // The game's one random sequence: the race draws from it in a fixed order,
  // which is what makes a race repeat from its seed.
  TRandomSource& Random;
  // Each car model's driving figures.
  const TCarTable& Cars;
  // Whether the race screen is the one being played; an overlay on top of it
  // gives the opponents less grip. Empty: always.
  std::function<bool()> RaceScreenShown;
};

// What SetUpRace builds: the track file, its laps and opponents, the
// player's car, and how many models the opponents may draw from.
struct TRaceSetup {
  std::filesystem::path TrackFile;
  // The track file's game path ("Data\data2.prd"), as a replay names it.
  std::string TrackName;
  std::int32_t Laps = 0;
  std::int32_t Opponents = 0;
  std::int32_t Car = 0;
  std::int32_t UnlockedCars = 1;
};

// Where a race sprite belongs. The player's car never moves on the screen:
// the world scrolls under it, and everything fixed to the ground scrolls with
// the world.
enum class TRaceLayer : std::uint8_t {
  // Stays where it is on the screen: the player's car and what it carries,
  // the dashboard, the start arrows, the opponents' markers (each car places
  // its own).
  Screen,
  // Fixed to the ground: scenery, lines, smoke and the opponents.
  Ground,
  // Ground that counts as road for the cars' ground probes.
  Road,
};

// The sprite traits the race sets (TSprite::Traits).
inline constexpr std::uint32_t MovesWithWorld = 1u << 0;
inline constexpr std::uint32_t CountsAsRoad = 1u << 1;

// The race's finishing table is the lap rules' own TFinishOrder (Results,
// NextPlace, PlayerFinished), so the lines hand it to them as it is.
class TRaceWorld : public TFinishOrder {
 public:
  explicit TRaceWorld(TRaceServices services);
  TRaceWorld(const TRaceWorld&) = delete;
  TRaceWorld& operator=(const TRaceWorld&) = delete;

  // Services.
  TOmegaSprite& Sprites() const { return services_.Sprites; }
  // The race picture of that name, or nullptr.
  TPicture* Picture(std::string_view name) const;
  int Random(int range) const { return services_.Random.Random(range); }
  const TCarInfo& CarModel(std::int32_t index) const;
  bool RaceScreenShown() const;

  // Building a race: an empty finishing table, the dashboard, the track, the
  // player's car on the slot after the opponents' slots, the opponents, one
  // shift of the whole world that brings the player's slot under the fixed
  // car, and the waypoint path.
  // Throws TTrackFileError when the track file cannot be read or the track
  // cannot be raced (raceability.h); the track is read and checked first, so
  // nothing of the race is built then.
  void SetUpRace(const TRaceSetup& setup);
  // The grass, then the track's sprites in file order, and the waypoint,
  // grid and line tables.
  void LoadTrack(const TRaceTables& tables);
  // Moves everything fixed to the ground, and the waypoints, by (DX, DY) at
  // once: the set-up brings the grid under the player's car with it, and an
  // obstacle pushes the player's car back with it.
  void ShiftWorld(double DX, double DY);
  // Sorts the waypoints into driving order and measures the path along them.
  void PrepareWaypoints();
  // The race's sprites are gone (the race screen freed them): forgets them.
  void ForgetRace();

  // One frame of the race's rules, frame RaceFrame: the sprites marked dead
  // are freed, every sprite moves once, the cars are held until the start
  // signal and let go in it, the start arrows fade and go with the lights,
  // and the waypoints follow the world. `input` drives the player's car and,
  // with the clock's ticks before it, is this frame's input; both are
  // recorded first. Nothing else of the game goes into a frame: the race
  // screen draws around it, a replay re-runs it without drawing.
  void StepFrame(const TCarInput& input);
  // What the last frame left of its input (TCarInput::AfterDriving once the
  // player's car drove in it): the input the next frame starts from when
  // nothing changed, as a replay says. No input before the first frame.
  const TCarInput& InputLeft() const { return inputLeft_; }
  // The player's car takes the frame's input for its keyboard step; the
  // releases in it are acted on and gone from what the frame leaves.
  const TCarInput& TakePlayerInput();
  // Hands the player's car the input of a frame without recording it:
  // StepFrame does this itself; a test that moves the sprites one by one
  // gives the input this way.
  void GiveInput(const TCarInput& input);
  // One 10 ms tick of the race clock, between frames: a hundredth more on
  // every car's race time and the player's lap time.
  void TickClock();
  // The race as recorded so far (every input since SetUpRace, and the
  // player's result as it stands), ready to be written as a replay.
  TReplay Recording() const;

  // The world's movement this frame: the player's WorldShiftX + PushX and
  // WorldShiftY + PushY (0 while there is no player's car).
  double ShiftX() const;
  double ShiftY() const;
  // A sprite fixed to the ground takes this frame's shift in its own Move;
  // `share` below 1 scrolls it slower (the grass lies lower than the track).
  void scrollWithWorld(TSprite& sprite, double share = 1.0) const;
  // Keeps the waypoints fixed to the road as the world scrolls; once a frame.
  void ShiftWaypointsWithWorld();

  // The opponents in the race, OpponentCars[0] to [OpponentCount - 1]. Every
  // entry is a live car.
  std::span<TEnemyCar* const> Opponents() const;
  // Takes a new opponent into the next free entry of OpponentCars and counts
  // it; the opponent's constructor does this, so the table and the count
  // always agree. A table already full takes no more (SetUpRace never makes
  // more than seven).
  void enterOpponent(TEnemyCar& opponent);

  // The race, as the race screen, the results and the tests read it. The
  // finishing table (Results, NextPlace, PlayerFinished) is the base.
  TPlayer* PlayerCar = nullptr;
  std::array<TEnemyCar*, ResultPlaces> OpponentCars{};
  std::int32_t OpponentCount = 0;
  std::int32_t RaceOpponents = 0;
  std::int32_t RaceLaps = 0;
  std::int32_t WallPattern = 0;
  double PlayerProgress = 0.0;
  std::array<double, ResultPlaces> OpponentProgress{};
  TBegArrows* StartArrows = nullptr;
  // The frame StepFrame steps next, from 0 at SetUpRace.
  std::uint32_t RaceFrame = 0;
  // The ticks of the race clock since SetUpRace.
  std::int64_t ClockTicks = 0;
  // How far the world has been moved since the track was loaded: a point of
  // the track is at its file position plus this on the screen.
  double WorldOffsetX = 0.0;
  double WorldOffsetY = 0.0;

  // The tables the track fills.
  TWaypointTable Waypoints{};
  std::int32_t WaypointCount = 0;
  std::int32_t MarkedWaypointCount = 0;
  std::int32_t CheckLineCount = 0;
  TGridSlotTable GridSlots{};
  TPathDistanceTable PathDistance{};

 private:
  // Records this frame's input and clock when they are not what the frame
  // before left.
  void recordInputs(const TCarInput& input);

  TRaceServices services_;
  // The race's inputs so far; the header's facts come from SetUpRace.
  TReplay recording_;
  TCarInput input_;
  TCarInput inputLeft_;
  std::int32_t clockLead_ = 0;
};

// A race time in hundredths, NoTimeHundredths for no time; and back.
std::uint32_t hundredthsOf(const TRaceTime& time);
TRaceTime raceTimeOf(std::uint32_t hundredths);

// A sprite of the race: it lives in the world's sprite engine and reads the
// race through the world it was handed. Its layer says once whether it
// scrolls with the world; the world's ShiftWorld and the sprite's own
// followWorld both go by it.
class TRaceSprite : public TSprite {
 public:
  TRaceSprite(TRaceWorld& world, TRaceLayer layer);
  // A sprite fixed to the ground scrolls with the world; others stay.
  void Move() override;

 protected:
  // This frame's scroll, for a sprite fixed to the ground.
  void followWorld(double share = 1.0);

  TRaceWorld& World;
};
