#pragma once
// TRaceState: what a race is at one moment, as the cars and the other race
// sprites read and write it: the player's car and the opponents (by pointer:
// the cars live above this folder and are only named here), the finishing
// table, progress, the waypoint, grid and path tables, the frame and the
// clock, the frame's input, the world's scroll, and the few services a race
// uses. It knows no car's insides, so the race's rules and the cars stand on
// it and nothing here reaches up to them.
//
// The race world (world/race_world.h) is the one kind of state there is: it
// builds the race (SetUpRace) and steps it (StepFrame). The cars enter
// themselves (enterPlayer, enterOpponent) and write what the state hands on,
// such as the player's car's motion, which is the world's scroll. Every race
// sprite is handed the state when it is made; its sprites belong to the
// sprite engine (platform/sprite.h), the state only points at them.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/random.h"
#include "platform/sprite.h"
#include "race/car_catalogue.h"
#include "race/car_input.h"
#include "race/lap_rules.h"
#include "race/race_tables.h"

class TPicture;
class TPictureSource;
class TPlayer;
class TEnemyCar;
class TBegArrows;

// The player and at most seven opponents.
inline constexpr std::int32_t MostOpponents = ResultPlaces - 1;
// A frame's input for each player's car, by seat (0 the first player).
using TPlayersInput = std::array<TCarInput, MostPlayers>;
// Where the player's car sits on the screen for the whole race.
inline constexpr double PlayerCarX = 396;
inline constexpr double PlayerCarY = 321;

// What a race uses from the game around it. The state refers to these, so
// their owner keeps them alive as long as the state.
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
// What the first player's dashboard shows on the screen: the panel, its
// needle and radar arrow, and the start arrows round the first player's car.
// A view of another player's car leaves it out.
inline constexpr std::uint32_t OnFirstPlayersDashboard = 1u << 2;

// The player's car's motion in one frame, which the world takes as its
// scroll: the car never moves on the screen, so its own motion (WorldShift)
// and the pushes the opponents give it (Push) move the world instead. The
// player's car is one (cars/player.h) and writes it as it moves; the state
// reads it from there.
struct TPlayerMotion {
  double WorldShiftX = 0.0;
  double WorldShiftY = 0.0;
  double PushX = 0.0;
  double PushY = 0.0;
};

// The race's finishing table is the lap rules' own TFinishOrder (Results,
// NextPlace, PlayerFinished), so the lines hand it to them as it is.
class TRaceState : public TFinishOrder {
 public:
  TRaceState(const TRaceState&) = delete;
  TRaceState& operator=(const TRaceState&) = delete;

  // Services.
  TOmegaSprite& Sprites() const { return services_.Sprites; }
  // The race picture of that name, or nullptr.
  TPicture* Picture(std::string_view name) const;
  int Random(int range) const { return services_.Random.Random(range); }
  const TCarInfo& CarModel(std::int32_t index) const;
  bool RaceScreenShown() const;

  // Moves everything fixed to the ground, and the waypoints, by (DX, DY) at
  // once: the set-up brings the grid under the player's car with it, and an
  // obstacle pushes the player's car back with it.
  void ShiftWorld(double DX, double DY);
  // Sorts the waypoints into driving order and measures the path along them.
  void PrepareWaypoints();
  // The race's sprites are gone (the race screen freed them): forgets them.
  void ForgetRace();

  // What the last frame left of a player's input (TCarInput::AfterDriving
  // once that player's car drove in it): the input the next frame starts
  // from when nothing changed, as a replay says. No input before the first
  // frame. `seat` 0 is the first player.
  const TCarInput& InputLeft(std::int32_t seat = 0) const;
  // A player's car takes the frame's input for its keyboard step; the
  // releases in it are acted on and gone from what the frame leaves.
  const TCarInput& TakePlayerInput(std::int32_t seat = 0);
  // Hands the first player's car the input of a frame without recording
  // it, and the other players none: the race world's StepFrame does this
  // itself; a test that moves the sprites one by one gives the input this
  // way.
  void GiveInput(const TCarInput& input);
  // The same for every player's car, by seat.
  void GiveInputs(const TPlayersInput& inputs);

  // The world's movement this frame: the player's car's WorldShiftX + PushX
  // and WorldShiftY + PushY (0 while there is no player's car).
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
  // always agree. A table already full takes no more (a race never has more
  // than seven).
  void enterOpponent(TEnemyCar& opponent);
  // Takes a player's car into the seat it names: the first player's is the
  // race's PlayerCar, and its motion the world's scroll. The player's car's
  // constructor does this, so the seats and the cars always agree. A seat
  // outside 0 to MostPlayers - 1 takes nothing.
  void enterPlayer(TPlayer& player, std::int32_t seat, const TPlayerMotion& motion);
  // The players' cars in the race, by seat: PlayerCars[0] (the PlayerCar)
  // to [PlayerCount - 1]. Every entry is a live car.
  std::span<TPlayer* const> Players() const;
  // Every player's car has crossed the line for the last time; false while
  // there is no player's car.
  bool EveryPlayerFinished() const;

  // The race, as the race screen, the results and the tests read it. The
  // finishing table (Results, NextPlace, PlayerFinished) is the base.
  TPlayer* PlayerCar = nullptr;
  std::array<TPlayer*, MostPlayers> PlayerCars{};
  std::int32_t PlayerCount = 0;
  std::array<TEnemyCar*, ResultPlaces> OpponentCars{};
  std::int32_t OpponentCount = 0;
  std::int32_t RaceOpponents = 0;
  std::int32_t RaceLaps = 0;
  std::int32_t WallPattern = 0;
  // Each player's progress in the race, by seat.
  std::array<double, MostPlayers> PlayerProgress{};
  std::array<double, ResultPlaces> OpponentProgress{};
  TBegArrows* StartArrows = nullptr;
  // The frame the race world steps next, from 0 at the set-up.
  std::uint32_t RaceFrame = 0;
  // The ticks of the race clock since the set-up.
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

 protected:
  explicit TRaceState(TRaceServices services);
  ~TRaceState() = default;
  // The random sequence itself, for the set-up that seeds it.
  TRandomSource& randomSequence() const { return services_.Random; }

 private:
  TRaceServices services_;
  TPlayersInput input_{};
  TPlayersInput inputLeft_{};
  // The player's car's motion; only read while PlayerCar is set.
  const TPlayerMotion* playerMotion_ = nullptr;
};

// A sprite of the race: it lives in the race's sprite engine and reads the
// race through the state it was handed. Its layer says once whether it
// scrolls with the world; the state's ShiftWorld and the sprite's own
// followWorld both go by it.
class TRaceSprite : public TSprite {
 public:
  TRaceSprite(TRaceState& world, TRaceLayer layer);
  // A sprite fixed to the ground scrolls with the world; others stay.
  void Move() override;

 protected:
  // This frame's scroll, for a sprite fixed to the ground.
  void followWorld(double share = 1.0);

  TRaceState& World;
};
