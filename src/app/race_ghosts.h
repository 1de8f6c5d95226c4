#pragma once
// The ghosts of a race as the race screen shows them: the best lap's ghost
// (world/ghost.h) and the chosen rival's whole race (world/rival_race.h),
// each see-through, in a tint of its own, with its name over it, drawn from
// their poses alone so they touch nothing; and the split times: at each
// line the player crosses, the difference to the chosen ghost at the same
// line, and at the finish the differences of the race time and of the best
// lap (race/split_times.h).
//
// Against what: the rival's race when one is raced, else the player's own
// best race when the choice is the player's best; with no ghost chosen
// there are no ghosts and no split times. A rival still downloading joins
// the race when it is ready, at the race's frame. G hides the ghosts, not
// the split times: they are the race's news, not a picture over it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "race/split_times.h"
#include "world/ghost.h"
#include "world/rival_race.h"

class TOmegaFont;
class TRaceHost;
class TRaceWorld;

// A split time's line as it is shown: what it compares, and the split.
struct TSplitLine {
  std::string Label;
  TSplit Split;
};

// The split times shown at a crossing, against `against`: none when it has
// no crossing of that line; at the finish the race time's, then the best
// lap's when both have one.
std::vector<TSplitLine> splitLinesAt(const TLineCrossing& yours, std::uint32_t yourBestLap,
                                     const TRivalRace& against);

class TRaceGhosts {
 public:
  // As the race is set up: the ghosts of the ghost the player chose.
  void SetUp(TRaceHost& host);
  // After every race frame.
  void AfterFrame(TRaceHost& host, const TRaceWorld& race);
  // The ghosts (when `shown`) with their names in `names`, and the split
  // times in `splits`.
  void Draw(const TRaceWorld& race, TOmegaFont& names, TOmegaFont& splits, bool shown) const;
  void Forget();

  const std::optional<TGhostFollower>& LapGhost() const { return lapGhost_; }
  const TRivalRace* Rival() const { return rival_.get(); }
  // The split times on show, and for how many frames more.
  const std::vector<TSplitLine>& Splits() const { return splits_; }
  int SplitFrames() const { return splitFrames_; }

 private:
  std::optional<TGhostFollower> lapGhost_;
  std::shared_ptr<const TRivalRace> rival_;
  std::optional<TRivalRace> ownBest_;
  bool waitForRival_ = false;
  TLineCrossings crossings_;
  std::vector<TSplitLine> splits_;
  int splitFrames_ = 0;
};
