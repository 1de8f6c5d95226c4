/*
 * Runs one race at a time without a player at the keys and measures it for the statistics.
 * TStatsRacer loads the race shapes and the track list once and reuses them for every race. Each
 * race() builds a fresh session, drives the player's car with a TAutopilot, and steps frames until
 * every car is in or a frame cap is reached. From the start signal on, each frame feeds the stuck
 * watches, the contact count, the off-road tally and the opponents' lap timing, and the result is
 * returned as a TRaceOutcome.
 */
#include "stats_race.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "cars/autopilot.h"
#include "cars/enemy_car.h"
#include "cars/ground_point.h"
#include "cars/player.h"
#include "race/race_frame.h"
#include "race/track_file.h"
#include "world/race_session.h"

namespace racestats {

namespace {

constexpr int kStartSignal = StartSignalFrame;

// Minutes at or above NoTimeMinutes mean no time, giving -1. One minute, 2 seconds and 5
// hundredths give (60 + 2) * 100 + 5 = 6205.
std::int32_t hundredths(const TRaceTime& time) {
  if (time.Minutes >= NoTimeMinutes)
    return -1;
  return (time.Minutes * 60 + time.Seconds) * 100 + time.Hundredths;
}

// The waypoint nearest to a point of the screen, for telling where a car
// got stuck.
std::int32_t nearestWaypoint(const TRaceWorld& race, double x, double y) {
  // Waypoints are numbered from 1. With no waypoints the answer stays 1.
  std::int32_t best = 1;
  double bestDistance = std::numeric_limits<double>::max();
  for (std::int32_t i = 1; i <= race.WaypointCount; ++i) {
    const TWaypoint& w = race.Waypoints[static_cast<std::size_t>(i)];
    const double d = std::hypot(w.X - x, w.Y - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

std::string_view driverName(TDriver driver) {
  return driver == TDriver::Strong ? "strong" : "autopilot";
}

// Only the input is lowered, and the known names are lowercase, so "Strong" and "STRONG" both
// match. Any other name gives nullopt, which parse turns into the usage text.
std::optional<TDriver> driverNamed(std::string_view name) {
  for (const TDriver driver : {TDriver::Autopilot, TDriver::Strong}) {
    const std::string_view known = driverName(driver);
    if (name.size() == known.size() &&
        std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
      return driver;
    }
  }
  return std::nullopt;
}

// Shapes and tracks are loaded once here and shared by every race this racer runs.
TStatsRacer::TStatsRacer(const std::filesystem::path& gameFolder)
    : folder_(gameFolder), pictures_(loadRaceShapes(gameFolder)), tracks_(gameTracks()) {}

// at() throws out_of_range for an index outside the track list.
const TTrackInfo& TStatsRacer::track(std::int32_t index) const {
  return tracks_.at(static_cast<std::size_t>(index));
}

TRaceOutcome TStatsRacer::race(std::int32_t track, std::int32_t car, std::uint32_t seed,
                               TDifficulty difficulty, TDriver driver) {
  // A new session for each race means nothing from one seed carries into the next.
  auto session = std::make_unique<TRaceSession>(pictures_);
  TRaceStart start;
  start.Track = track;
  start.Car = car;
  start.UnlockedCars = carsWhenTrackOpens(track);
  start.Difficulty = difficulty;
  try {
    session->start(folder_, start, seed);
  } catch (const TTrackFileError& error) {
    throw std::runtime_error("the race on " + this->track(track).Name +
                             " could not be built: " + error.what());
  }
  TRaceWorld& race = session->world();
  TAutopilot pilot(race, driver == TDriver::Strong ? strongDriving() : TAutopilotFigures{});
  const int opponents = race.OpponentCount;
  const double lap = race.PathDistance[static_cast<std::size_t>(race.WaypointCount)] * 10;
  // With 3 race laps and a lap value of 3000, the cap is kStartSignal + 50 + 4 * 3000 / 3 =
  // kStartSignal + 4050 frames.
  const int frameCap = kStartSignal + 50 + static_cast<int>((race.RaceLaps + 1) * lap / 3.0);

  TRaceOutcome outcome;
  outcome.Cars = opponents + 1;
  // Slot 0 is the player's car and slots 1 to opponents are the opponents. lapsSeen and
  // lastCrossing index opponents only, from 0.
  std::vector<TStuckWatch> stuck(static_cast<std::size_t>(opponents + 1));
  TContactCount contacts;
  std::vector<TQuad> quads(static_cast<std::size_t>(opponents + 1));
  // A bool array rather than std::vector<bool>, because the contact span needs contiguous bools.
  std::unique_ptr<bool[]> racing =
      std::make_unique<bool[]>(static_cast<std::size_t>(opponents + 1));
  std::vector<std::int32_t> lapsSeen(static_cast<std::size_t>(opponents), 0);
  std::vector<int> lastCrossing(static_cast<std::size_t>(opponents), -1);
  TPlayer& player = *race.PlayerCar;

  // Uses the same test as the unfinished count below: an opponent is in once it has stopped racing
  // with more than RaceLaps laps.
  const auto allIn = [&] {
    if (!race.PlayerFinished)
      return false;
    for (TEnemyCar* opponent : race.Opponents()) {
      if (opponent->Racing || opponent->LapsDone <= race.RaceLaps)
        return false;
    }
    return true;
  };

  int frame = 0;
  // When the loop ends, frame tells whether the cap was reached.
  for (; frame < frameCap && !allIn(); ++frame) {
    const TCarInput input = pilot.Step();
    // The clock's tick of the frame before, once the race is on: a tick a
    // frame, which nothing of the race reads between the two frames.
    if (frame > kStartSignal)
      race.TickClock();
    // The race's own frame, on past the player's finish: the others race on.
    race.StepFrame(input);
    // Before the start signal nothing is measured: no stuck frames, contacts or laps.
    if (frame < kStartSignal)
      continue;

    // Ground coordinates: the waypoints scroll with the world, so a car's
    // place relative to the first one is fixed to the track.
    const TWaypoint& anchor = race.Waypoints[1];
    const bool playerRacing = !race.PlayerFinished;
    // Subtracting the anchor makes positions fixed to the track. nearestWaypoint takes raw
    // centres, because waypoints scroll together with the cars.
    if (stuck[0].observe(player.CentreX() - anchor.X, player.CentreY() - anchor.Y, playerRacing)) {
      outcome.StuckWaypoints.push_back(nearestWaypoint(race, player.CentreX(), player.CentreY()));
    }
    quads[0] = player.Corners;
    racing[0] = playerRacing;
    if (playerRacing) {
      ++outcome.PlayerRacingFrames;
      // A frame counts as off the road only when no probe exists and is on the road.
      const bool onRoad =
          std::any_of(player.GroundProbes.begin(), player.GroundProbes.end(),
                      [](const TGroundPoint* probe) { return probe != nullptr && probe->OnRoad; });
      if (!onRoad)
        ++outcome.PlayerOffRoadFrames;
    }
    for (int i = 0; i < opponents; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      TEnemyCar& opponent = *race.OpponentCars[slot];
      if (stuck[slot + 1].observe(opponent.CentreX() - anchor.X, opponent.CentreY() - anchor.Y,
                                  opponent.Racing)) {
        outcome.StuckWaypoints.push_back(
            nearestWaypoint(race, opponent.CentreX(), opponent.CentreY()));
      }
      quads[slot + 1] = opponent.Corners;
      racing[slot + 1] = opponent.Racing;
      // A finished car still on the line goes on counting crossings, which
      // are no laps.
      const std::int32_t laps = opponent.LapsDone;
      // Skips frames with no new crossing, and crossings past RaceLaps + 1 that a finished car
      // makes on the line.
      if (laps == lapsSeen[slot] || laps > race.RaceLaps + 1)
        continue;
      lapsSeen[slot] = laps;
      // The first crossing only starts timing. Frame counts equal hundredths here, so crossings at
      // frames 1200 and 3900 give 2700, shown as "27.00 s".
      if (lastCrossing[slot] >= 0) {
        const std::int32_t lapTime = frame - lastCrossing[slot];
        outcome.FastestOpponentLap = outcome.FastestOpponentLap < 0
                                         ? lapTime
                                         : std::min(outcome.FastestOpponentLap, lapTime);
      }
      lastCrossing[slot] = frame;
    }
    contacts.observe(quads, std::span<const bool>(racing.get(), quads.size()));
    // Copies the running total while inside the start window, so it keeps the count reached in the
    // window's last frame.
    if (frame - kStartSignal < kStartWindow)
      outcome.StartContacts = contacts.contacts();
  }

  outcome.Capped = frame >= frameCap;
  // An unfinished player gets place 0, which add files under "unfinished".
  outcome.Place = race.PlayerFinished ? player.FinishPlace : 0;
  outcome.PlayerBestLap = hundredths(player.BestLap);
  for (const TStuckWatch& watch : stuck)
    outcome.StuckEpisodes += watch.episodes();
  for (TEnemyCar* opponent : race.Opponents()) {
    if (opponent->Racing || opponent->LapsDone <= race.RaceLaps)
      ++outcome.UnfinishedOpponents;
  }
  outcome.Contacts = contacts.contacts();
  return outcome;
}

}  // namespace racestats
