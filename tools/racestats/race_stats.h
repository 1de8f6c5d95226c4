#pragma once
// The counting rules of the race statistics (the racestats tool): what counts
// as a stuck car and as a contact between cars, which cars the opponents are
// drawn from on a track, and how a track's races add up into its lines of the
// table. Pure rules: the races themselves are run by stats_race.h.
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "race/geometry.h"

namespace racestats {

// The frame clock of the race: 90 frames a second.
inline constexpr int kFramesPerSecond = 90;

// A car is stuck in a frame when it is racing (past the start signal, not yet
// finished), has raced for the whole of the last kStuckWindow frames, and its
// centre lies less than kStuckDistance pixels (straight line, on the ground)
// from where it was kStuckWindow frames before. A car shaking to and fro in a
// pocket covers more road than that but gets nowhere, so the rule measures
// the distance gained, not the distance driven. A stuck episode is a run of
// consecutive stuck frames; a car that stops racing ends its run.
inline constexpr double kStuckDistance = 60.0;
inline constexpr int kStuckWindow = 3 * kFramesPerSecond;

class TStuckWatch {
 public:
  // One frame of one car: its centre in ground coordinates (fixed to the
  // track, not to the screen) and whether it races in this frame. Answers
  // true in the frame a new episode begins.
  bool observe(double x, double y, bool racing);
  int episodes() const { return episodes_; }

 private:
  // The centres of the racing frames, the oldest kStuckWindow frames back.
  std::deque<TCornerPoint> history_;
  bool stuck_ = false;
  int episodes_ = 0;
};

// A contact is the start of a touch between two cars, at least one of them
// racing: their collision quadrilaterals overlap in a frame after at least
// kContactGap frames in which they did not (or in the first frame seen). Two
// cars pressed together are pushed apart and meet again frame after frame;
// that is one contact, not one a frame.
inline constexpr int kContactGap = kFramesPerSecond / 2;

// The start: the first kStartWindow frames after the start signal, in which
// the field leaves the grid and takes the first bend. The contacts that begin
// in it are the start contacts, a measure of how the field piles up there.
inline constexpr int kStartWindow = 10 * kFramesPerSecond;

class TContactCount {
 public:
  // The quadrilaterals of every car in this frame and whether each races,
  // always in the same order and of the same count.
  void observe(std::span<const TQuad> cars, std::span<const bool> racing);
  int contacts() const { return contacts_; }

 private:
  // Per pair, the frames since they last overlapped.
  std::vector<int> apart_;
  int contacts_ = 0;
};

// The cars a player has unlocked when catalogue track `track` (0 to 11)
// opens: the unlocked cars of the first unlock step that opens it (two for
// the first three tracks). The opponents' cars are drawn from these.
std::int32_t carsWhenTrackOpens(std::int32_t track);

// What one race gave, as stats_race.h measures it. Times are in the race
// clock's hundredths, which tick once a frame in these races.
struct TRaceOutcome {
  // The autopilot's finishing place, 0 when it did not finish.
  std::int32_t Place = 0;
  std::int32_t Cars = 0;
  // -1 when no whole lap was timed.
  std::int32_t PlayerBestLap = -1;
  std::int32_t FastestOpponentLap = -1;
  std::int32_t StuckEpisodes = 0;
  // The waypoint nearest to the car where each episode began.
  std::vector<std::int32_t> StuckWaypoints;
  std::int32_t UnfinishedOpponents = 0;
  std::int32_t Contacts = 0;
  // The contacts among them that began in the start window.
  std::int32_t StartContacts = 0;
  // The race ran into its frame cap (some car never finished).
  bool Capped = false;
  // Frames of the driver's race (from the start signal to its finish) and
  // those of them in which neither of its car's ground probes was on the
  // road.
  std::int32_t PlayerRacingFrames = 0;
  std::int32_t PlayerOffRoadFrames = 0;
};

// The races of one track added up.
struct TTrackSummary {
  void add(const TRaceOutcome& race);

  std::int32_t Races = 0;
  // Index 0: did not finish; 1 to 8 the places.
  std::array<std::int32_t, 9> Places{};
  std::int32_t PlayerBestLap = -1;
  std::int32_t FastestOpponentLap = -1;
  std::int32_t StuckEpisodes = 0;
  std::map<std::int32_t, std::int32_t> StuckWaypoints;
  std::int32_t UnfinishedOpponents = 0;
  std::int32_t RacesWithUnfinished = 0;
  std::int32_t Contacts = 0;
  std::int32_t StartContacts = 0;
  std::int32_t CappedRaces = 0;
  std::int32_t MostCars = 0;
  std::int32_t PlayerRacingFrames = 0;
  std::int32_t PlayerOffRoadFrames = 0;

  double winRate() const;
  double podiumRate() const;
};

// The block of lines of one track: `title` first, then the places, the win
// and podium rates, the laps, the share of the driver's racing frames off
// the road, the stuck episodes, the unfinished opponents
// and the contacts with the start contacts, each line ending with '\n'.
std::string formatTrackSummary(const std::string& title, const TTrackSummary& summary);
// One line of the closing table: name, races, wins, podiums, laps, stuck,
// unfinished, contacts a race, start contacts a race; and its heading.
std::string tableHeading();
std::string tableRow(const std::string& name, const TTrackSummary& summary);
// The last line of the output.
std::string unfinishedLine(std::int32_t unfinishedOpponents);
// A clock reading in hundredths as seconds with two decimals ("31.05 s"),
// or "-" for -1.
std::string lapText(std::int32_t hundredths);

}  // namespace racestats
