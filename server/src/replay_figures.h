#pragma once
// What a verified replay shows of how its race was driven, for moderators:
// the figures of its inputs (score_store.h, InputFigures), worked out from
// the replay's records alone, and each lap's time, noted as the server runs
// the race again. A report lists a track's figures with the most unusual
// first. Nothing is refused on them; they point a moderator at replays worth
// watching.
//
// How each figure is counted:
// - keys: the six keys' bits as the car reads them, frame by frame. A press
//   starts in the frame a key's hold appears, a release is the frame its
//   release appears (or its hold goes); a key pressed and let go between two
//   frames is a press of 0 frames. Key changes are presses and releases.
// - the clock: its lead on the nominal clock (replay_file.h), frame by
//   frame. It is at its limit in a frame from the start signal on where it
//   lags as far as a re-run allows (world/replay_run.h, MostClockLag). A
//   clock keeps within a tick of its frames; the limit grows by a tick every
//   ten seconds, so after the first ten seconds only many pauses, or a clock
//   slowed on purpose, keep it there. A pause is seen as the lead falling
//   below every lead of the second before it: a pause drops up to one tick,
//   so one that drops none is not seen, nor one in a replay whose clock
//   records were written to hide it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "race/replay_file.h"
#include "score_store.h"
#include "world/ghost.h"

class TRaceWorld;

namespace scoreserver {

// The clock's figures count up to the player's finish when it is given:
// after it the clock may stand (the race screen stops it once every car is
// in, a pause after the finish leaves it stopped), which is neither a pause
// nor a clock held at its limit.
InputFigures inputFiguresOf(const TReplay& replay,
                            std::optional<std::uint32_t> playerFinish = std::nullopt);

// Key changes a second over the replay's frames.
double keyChangesPerSecond(const InputFigures& figures);
// The share of the frames from the start signal on with the clock at its
// limit, in percent.
double clockAtLimitPercent(const InputFigures& figures);

// Watches a race frame by frame and notes the player's laps: each lap's time
// runs from one crossing of the line to the next, the finish included, on
// the player's race clock (the way from the grid to the line is no lap).
class LapTimer {
 public:
  // Call once after every frame.
  void afterFrame(const TRaceWorld& world);
  // The laps completed so far, in hundredths.
  const std::vector<std::int32_t>& lapTimes() const { return lapTimes_; }

 private:
  TLapStarts starts_;
  std::optional<std::uint32_t> lastCrossing_;
  std::vector<std::int32_t> lapTimes_;
};

// How far a time's figures stand out from the other times of its track:
// the most of its figures' distances from the track's median, in the
// direction a program or a slowed clock would push them, in units of the
// figures' usual spread (the median distance from the median, and at least
// a small amount, so that a few equal times do not make a tiny difference
// look large). 0: nothing stands out.
struct Oddness {
  double score = 0.0;
  // The figure that stands out most; empty when none does.
  std::string figure;
};
std::vector<Oddness> oddnessOf(const std::vector<TimeFigures>& times);

// A name as a moderator's terminal shows it: a name of today's rules as it
// is, an older one that breaks them with its bytes escaped, so that it can
// neither move the cursor nor turn the line around.
std::string printableName(const std::string& name);

// The moderators' report of a track's figures, one time a line, the most
// unusual first (oddnessOf), then by laps and rank.
std::string figuresReport(std::int32_t track, const std::vector<TimeFigures>& times);

}  // namespace scoreserver
