#include "race_session.h"
#include "app/screen_race.h"

#include <algorithm>
#include <chrono>

#include "app/form.h"
#include "race/race_tables.h"
#include "race/raceability.h"
#include "race/track_catalogue.h"
#include "race/track_file.h"
#include "world/race_world.h"

namespace budgets {

namespace {

testing_support::GameSetup setupFor(const RaceChoice& choice) {
  testing_support::GameSetup setup;
  setup.windowed = choice.windowed;
  return setup;
}

struct Catalogue {
  TTrackTable tracks;
  std::int32_t lastTrack = 0;
};

Catalogue catalogue() {
  Catalogue built;
  std::int32_t current = 0;
  BuildTrackCatalogue(built.tracks, current, built.lastTrack);
  return built;
}

}  // namespace

std::optional<TrackChoice> catalogueTrack(int slot) {
  const Catalogue built = catalogue();
  if (slot < 0 || slot > built.lastTrack)
    return std::nullopt;
  const std::string fileName = built.tracks[static_cast<std::size_t>(slot)].FileName;
  std::string relative = fileName;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const auto file = testing_support::builtGameFile(relative);
  if (!std::filesystem::is_regular_file(file))
    return std::nullopt;
  TRaceTables tables;
  try {
    tables = buildRaceTables(readTrackFile(file));
  } catch (const TTrackFileError&) {
    return std::nullopt;
  }
  int mostOpponents = -1;
  for (int opponents = MostOpponents; opponents >= 0 && mostOpponents < 0; --opponents) {
    if (raceabilityProblems(tables, opponents).empty())
      mostOpponents = opponents;
  }
  PrepareWaypoints(tables.Waypoints, tables.WaypointCount, tables.PathDistance);
  const auto count = static_cast<std::size_t>(std::clamp(tables.WaypointCount, 0, MaxWaypoints));
  // Path distances are kept in units of ten pixels.
  return TrackChoice{slot, fileName, tables.PathDistance[count] * 10, mostOpponents};
}

std::optional<TrackChoice> longestTrack(int opponents) {
  std::optional<TrackChoice> longest;
  for (int slot = 0; slot <= catalogue().lastTrack; ++slot) {
    const auto track = catalogueTrack(slot);
    if (track && track->mostOpponents >= opponents &&
        (!longest || track->lapPixels > longest->lapPixels))
      longest = track;
  }
  return longest;
}

RaceSession::RaceSession(const RaceChoice& choice)
    : untilLastCar_(choice.untilLastCar), game_(setupFor(choice)) {
  // As the choose-car screen starts a race: the menus go, the race pictures
  // come, and the race screen builds the track, the cars and the grid.
  game_.start();
  form().RacePlayers = choice.players;
  game_.openRace(choice.track, form().CurrentCar, [&](TTrackInfo& track) {
    if (choice.laps >= 0)
      track.Laps = choice.laps;
    if (choice.opponents >= 0)
      track.Opponents = choice.opponents;
  });
  // The autopilot at the player's keys, as the developer setting puts it,
  // and at every other player's.
  form().RaceScreen().Autopilot().emplace(form().Race);
  for (std::size_t seat = 1; seat < form().Race.Players().size(); ++seat)
    form().RaceScreen().OtherAutopilots().emplace_back(form().Race,
                                                       static_cast<std::int32_t>(seat));
}

double RaceSession::frame(bool drawn) {
  using Clock = std::chrono::steady_clock;
  TForm1& f = form();
  if (untilLastCar_ && f.Race.PlayerFinished && !everyCarIn())
    f.RaceScreen().HoldResults();
  const bool clockRuns = f.RaceScreen().StartFrame() >= kStartSignal;
  f.RaceScreen().SetFastForward(!drawn);
  const auto start = Clock::now();
  game_.frame();
  // The real game's race clock is a timer of its own; one tick a frame here.
  if (clockRuns && f.CurrentScreen == gsRace)
    f.RaceTimerTimer();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void RaceSession::frames(int count, bool drawn) {
  for (int i = 0; i < count; ++i)
    frame(drawn);
}

}  // namespace budgets
