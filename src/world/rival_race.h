#pragma once
// A rival's whole race as a ghost: another player's replay (a time of the
// score server's board) or the player's own best race, re-run by the race's
// own rules (replay_run.h) into the poses of its player's car frame by frame
// and the race time at every line it crossed. Like the best lap's ghost
// (ghost.h) it is no sprite of the race: the race screen draws it from the
// poses, so it touches nothing and never reaches the race's rules.
//
// The race and the rival start in the same frame of the lights, so the
// rival's pose is found by the race's frame alone. The lines are matched by
// the player's lap state just after the crossing (laps done, the next
// checkpoint line, finished): the same line of the same lap in both races
// whatever order the times came in, so the difference at a line is always
// between the same two crossings.
//
// A replay that is refused, that does not finish, whose re-run does not
// give the result it claims, or whose time is not the one the board lists
// for it is no rival: the refusal says why in one sentence.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "race/replay_file.h"
#include "world/ghost.h"

class TRaceWorld;
class TReplayRunner;

// The player's car crossing a line: its lap state just after, and the race
// time it crossed at.
struct TLineCrossing {
  std::int32_t LapsDone = 0;
  std::int32_t NextCheckpoint = 0;
  bool Finished = false;
  std::uint32_t RaceHundredths = 0;

  // The same line of the same lap, whatever the time.
  bool SameLine(const TLineCrossing& other) const {
    return LapsDone == other.LapsDone && NextCheckpoint == other.NextCheckpoint &&
           Finished == other.Finished;
  }
  bool operator==(const TLineCrossing&) const = default;
};

// Watches a race frame by frame for the player's crossings: a checkpoint
// line taken in order, the line counting a lap, the finish.
class TLineCrossings {
 public:
  // Call once after every frame; the crossing made in it, if any.
  std::optional<TLineCrossing> afterFrame(const TRaceWorld& world);

 private:
  std::int32_t laps_ = 0;
  std::int32_t next_ = 0;
  bool finished_ = false;
};

struct TRivalRace {
  // Shown over the ghost: the board's name, or the player's own.
  std::string Name;
  // The race picture of the rival's car ("car3").
  std::string Picture;
  // The race frame the first pose follows.
  std::uint32_t FirstFrame = 0;
  std::vector<TGhostPose> Poses;
  std::vector<TLineCrossing> Crossings;
  std::uint32_t RaceHundredths = NoTimeHundredths;
  std::uint32_t BestLapHundredths = NoTimeHundredths;

  // The rival's car as the race stands after frame `raceFrame`; none before
  // the first and after the replay's last.
  const TGhostPose* PoseAt(std::uint32_t raceFrame) const;
  // The rival's crossing of the same line, none when it has none.
  const TLineCrossing* CrossingOf(const TLineCrossing& line) const;
};

// What a rival's replay must be: the race the player is about to run (its
// track's game path and its laps), and, for a board's time, the time the
// board gives it.
struct TRivalExpected {
  std::string TrackName;
  std::int32_t Laps = 0;
  std::optional<std::uint32_t> RaceHundredths;
};

using TRivalRun = std::variant<TRivalRace, TReplayRefusal>;

// Reads and re-runs the replay's bytes under the caps of every replay
// (readReplay, MostReplayBytes and the runner's frames).
TRivalRun rivalRaceOf(const TReplayRunner& runner, std::span<const std::uint8_t> bytes,
                      const TRivalExpected& expected, std::string name);
