/*
 * Implements the counting rules declared in race_stats.h and turns summaries into text. During a
 * race, each car feeds a TStuckWatch once a frame, and all cars together feed one TContactCount.
 * The race's result becomes a TRaceOutcome, and TTrackSummary::add folds each outcome into the
 * track's running totals. formatTrackSummary, tableRow and unfinishedLine then render those
 * totals.
 */
#include "race_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "players/unlocking.h"

namespace racestats {

// history_ holds at most kStuckWindow + 1 centres, so its front lies exactly kStuckWindow frames
// back. With a window of 270, the first 270 racing frames return false. The 271st frame compares
// against the 1st, and from the 272nd on the oldest centre is dropped before comparing.
bool TStuckWatch::observe(double x, double y, bool racing) {
  // Leaving the race clears the history, so a car must race a full window again before it can
  // count as stuck.
  if (!racing) {
    history_.clear();
    stuck_ = false;
    return false;
  }
  history_.push_back({x, y});
  if (history_.size() <= static_cast<std::size_t>(kStuckWindow)) {
    return false;
  }
  if (history_.size() > static_cast<std::size_t>(kStuckWindow) + 1)
    history_.pop_front();
  const TCornerPoint& then = history_.front();
  const bool stuckNow = std::hypot(x - then.X, y - then.Y) < kStuckDistance;
  // Only the change from not stuck to stuck counts, so a run of stuck frames is one episode.
  const bool begins = stuckNow && !stuck_;
  stuck_ = stuckNow;
  if (begins)
    ++episodes_;
  return begins;
}

// apart_ is an n-by-n table that only uses entries a*n+b with a < b. resize fills new entries with
// kContactGap, so an overlap in the first frame seen counts as a contact. Cars must keep the same
// order and count between frames, because the slot of each pair depends on n.
void TContactCount::observe(std::span<const TQuad> cars, std::span<const bool> racing) {
  const std::size_t n = cars.size();
  apart_.resize(n * n, kContactGap);
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      int& apart = apart_[a * n + b];
      if (!QuadsOverlap(cars[a], cars[b])) {
        // Capping at kContactGap keeps the counter bounded over long races; the test below needs
        // only ">=".
        apart = std::min(apart + 1, kContactGap);
        continue;
      }
      // A pair that separates for 40 frames and overlaps again on the 41st stays one contact,
      // since 40 < 45. The counter resets on every overlap, even between two cars that have both
      // stopped racing.
      if (apart >= kContactGap && (racing[a] || racing[b]))
        ++contacts_;
      apart = 0;
    }
  }
}

// Walks the unlock steps in order and returns the cars of the first step whose unlocked tracks
// include this index. It returns AllCars if no step opens the track.
std::int32_t carsWhenTrackOpens(std::int32_t track) {
  for (std::int32_t steps = 0; steps <= UnlockSteps; ++steps) {
    const TProgress progress = progressAfterSteps(steps);
    if (track < progress.UnlockedTracks)
      return progress.UnlockedCars;
  }
  return AllCars;
}

namespace {

// The smaller of two lap times, -1 standing for none.
std::int32_t fasterLap(std::int32_t a, std::int32_t b) {
  if (a < 0)
    return b;
  if (b < 0)
    return a;
  return std::min(a, b);
}

// Rounds to a whole percent, so 0.25 gives "25%".
std::string percent(double rate) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", rate * 100.0);
  return text;
}

// Seven contacts over four races give "1.75"; zero races give "0.00" instead of dividing by zero.
std::string perRace(std::int32_t count, std::int32_t races) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", races > 0 ? static_cast<double>(count) / races : 0.0);
  return text;
}

}  // namespace

void TTrackSummary::add(const TRaceOutcome& race) {
  ++Races;
  // Clamping keeps any place outside 0 to 8 inside the nine-slot array.
  Places[static_cast<std::size_t>(std::clamp(race.Place, 0, 8))] += 1;
  PlayerBestLap = fasterLap(PlayerBestLap, race.PlayerBestLap);
  FastestOpponentLap = fasterLap(FastestOpponentLap, race.FastestOpponentLap);
  StuckEpisodes += race.StuckEpisodes;
  // Counts episodes per waypoint across all races of the track.
  for (std::int32_t waypoint : race.StuckWaypoints)
    StuckWaypoints[waypoint] += 1;
  UnfinishedOpponents += race.UnfinishedOpponents;
  if (race.UnfinishedOpponents > 0)
    ++RacesWithUnfinished;
  Contacts += race.Contacts;
  StartContacts += race.StartContacts;
  if (race.Capped)
    ++CappedRaces;
  // Keeps the largest field seen, so the places line covers every place any race had.
  MostCars = std::max(MostCars, race.Cars);
  PlayerRacingFrames += race.PlayerRacingFrames;
  PlayerOffRoadFrames += race.PlayerOffRoadFrames;
}

// Places[1] counts wins; the rate is 0 when there are no races.
double TTrackSummary::winRate() const {
  return Races > 0 ? static_cast<double>(Places[1]) / Races : 0.0;
}

double TTrackSummary::podiumRate() const {
  return Races > 0 ? static_cast<double>(Places[1] + Places[2] + Places[3]) / Races : 0.0;
}

// 3105 hundredths gives "31.05 s"; any negative value gives "-".
std::string lapText(std::int32_t hundredths) {
  if (hundredths < 0)
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d s", hundredths / 100, hundredths % 100);
  return text;
}

std::string formatTrackSummary(const std::string& title, const TTrackSummary& summary) {
  std::ostringstream out;
  out << title << "\n";
  out << "  places:";
  // The lower bound of 1 means an empty summary still prints "1:0".
  for (std::int32_t place = 1; place <= std::max(summary.MostCars, 1); ++place)
    out << " " << place << ":" << summary.Places[static_cast<std::size_t>(place)];
  out << " unfinished:" << summary.Places[0] << "\n";
  out << "  wins " << percent(summary.winRate()) << ", podiums " << percent(summary.podiumRate())
      << "\n";
  out << "  fastest opponent lap " << lapText(summary.FastestOpponentLap)
      << ", autopilot's best lap " << lapText(summary.PlayerBestLap) << "\n";
  out << "  off the road "
      << percent(summary.PlayerRacingFrames > 0
                     ? static_cast<double>(summary.PlayerOffRoadFrames) / summary.PlayerRacingFrames
                     : 0.0)
      << " of the driver's racing frames\n";
  out << "  stuck episodes " << summary.StuckEpisodes << " ("
      << perRace(summary.StuckEpisodes, summary.Races) << " a race)";
  if (!summary.StuckWaypoints.empty()) {
    out << ", began nearest waypoint (waypoint:count)";
    for (const auto& [waypoint, count] : summary.StuckWaypoints)
      out << " " << waypoint << ":" << count;
  }
  out << "\n";
  out << "  opponents that never finished " << summary.UnfinishedOpponents << " (in "
      << summary.RacesWithUnfinished << " races; " << summary.CappedRaces
      << " races ran to the frame cap)\n";
  out << "  car-to-car contacts " << summary.Contacts << " ("
      << perRace(summary.Contacts, summary.Races) << " a race), " << summary.StartContacts
      << " in the first " << kStartWindow / kFramesPerSecond << " s ("
      << perRace(summary.StartContacts, summary.Races) << " a race)\n";
  return out.str();
}

// The column widths match those in tableRow, so heading and rows line up.
std::string tableHeading() {
  char text[160];
  std::snprintf(text, sizeof text, "%-9s %5s %5s %7s %10s %10s %6s %10s %9s %6s", "track", "races",
                "wins", "podiums", "opp. lap", "own lap", "stuck", "unfinished", "contacts",
                "start");
  return text;
}

std::string tableRow(const std::string& name, const TTrackSummary& summary) {
  char text[200];
  std::snprintf(text, sizeof text, "%-9s %5d %5s %7s %10s %10s %6d %10d %9s %6s", name.c_str(),
                summary.Races, percent(summary.winRate()).c_str(),
                percent(summary.podiumRate()).c_str(), lapText(summary.FastestOpponentLap).c_str(),
                lapText(summary.PlayerBestLap).c_str(), summary.StuckEpisodes,
                summary.UnfinishedOpponents, perRace(summary.Contacts, summary.Races).c_str(),
                perRace(summary.StartContacts, summary.Races).c_str());
  return text;
}

std::string unfinishedLine(std::int32_t unfinishedOpponents) {
  return "unfinished opponents: " + std::to_string(unfinishedOpponents);
}

}  // namespace racestats
