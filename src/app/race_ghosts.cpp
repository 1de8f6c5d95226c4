/*
 * Draws the race's ghost cars and the split times taken against them. At the start of a race,
 * SetUp picks the ghosts from the host: the best-lap ghost whenever any ghost is chosen, plus
 * either your own best race or a rival. AfterFrame runs after each race frame. It advances the lap
 * ghost, keeps asking the host for a rival that was not ready yet, and on each line crossing
 * computes split lines that stay up for kSplitFrames frames. Draw paints the ghosts when they are
 * shown, along with the current splits.
 */
#include "app/race_ghosts.h"

#include <algorithm>

#include "app/race_screen_context.h"
#include "cars/player.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "world/race_world.h"

namespace {

// Half see-through, as the ghost always was; the best lap pale blue, the
// rival amber, so the two are told apart at a glance.
constexpr int kRaceGhostAlpha = 128;
struct TRaceGhostTint {
  int Red;
  int Green;
  int Blue;
};
constexpr TRaceGhostTint kLapGhostTint{170, 205, 255};
constexpr TRaceGhostTint kRivalTint{255, 190, 90};
// The split times show for three seconds, under the ghost's note.
constexpr int kSplitFrames = 270;
constexpr int kSplitTop = 160;

void drawRaceGhost(const TRaceWorld& race, TOmegaFont& font, const std::string& picture,
                   const TGhostPose& pose, const std::string& name, TRaceGhostTint tint) {
  const TPicture* image = race.Picture(picture);
  if (image == nullptr)
    return;
  TDrawParams params;
  params.Alpha = kRaceGhostAlpha;
  params.Red = tint.Red;
  params.Green = tint.Green;
  params.Blue = tint.Blue;
  params.Angle = pose.Angle;
  params.PivotX = 0.5f;
  params.PivotY = 0.5f;
  const float x = static_cast<float>(pose.X + race.WorldOffsetX);
  const float y = static_cast<float>(pose.Y + race.WorldOffsetY);
  image->Draw(pose.Pattern, x, y, params);
  // The name above the car, whichever way it points.
  const int centreX = static_cast<int>(x) + image->PatternWidth() / 2;
  const int centreY = static_cast<int>(y) + image->PatternHeight() / 2;
  // Half the longer side clears the car however it is turned: a 32 × 64 picture centred at y 200
  // puts the name's top at 200 - 32 - 16 = 152.
  const int top = centreY - std::max(image->PatternWidth(), image->PatternHeight()) / 2 - 16;
  const int left = centreX - font.TextWidth(name) / 2;
  font.SetColor(0, 0, 0, 200);
  // The name is drawn in black one pixel down and to the right, then in the tint over it, as a
  // shadow.
  font.TextOut(name, left + 1, top + 1);
  font.SetColor(tint.Red, tint.Green, tint.Blue, 230);
  font.TextOut(name, left, top);
}

}  // namespace

std::vector<TSplitLine> splitLinesAt(const TLineCrossing& yours, std::uint32_t yourBestLap,
                                     const TRivalRace& against) {
  std::vector<TSplitLine> lines;
  const TLineCrossing* theirs = against.CrossingOf(yours);
  if (theirs == nullptr)
    return lines;
  // Before the finish only the race split is shown, with no label; at the finish the race totals
  // are compared and, when both sides have one, the best laps too.
  if (!yours.Finished) {
    lines.push_back({"", splitOf(yours.RaceHundredths, theirs->RaceHundredths)});
    return lines;
  }
  lines.push_back({"Race ", splitOf(yours.RaceHundredths, theirs->RaceHundredths)});
  if (yourBestLap != NoTimeHundredths && against.BestLapHundredths != NoTimeHundredths)
    lines.push_back({"Best lap ", splitOf(yourBestLap, against.BestLapHundredths)});
  return lines;
}

void TRaceGhosts::SetUp(TRaceHost& host) {
  // Clearing first keeps no ghost, crossing or split from a previous race.
  Forget();
  const TGhostChoice choice = host.ChosenGhost();
  if (choice == TGhostChoice::None)
    return;
  if (std::optional<TGhostLap> lap = host.BestLapGhost())
    lapGhost_.emplace(std::move(*lap));
  if (choice == TGhostChoice::YourBest) {
    ownBest_ = host.YourBestRace();
  } else {
    rival_ = host.RivalGhost();
    waitForRival_ = rival_ == nullptr;
  }
}

void TRaceGhosts::Forget() {
  lapGhost_.reset();
  rival_.reset();
  ownBest_.reset();
  waitForRival_ = false;
  crossings_ = TLineCrossings{};
  splits_.clear();
  splitFrames_ = 0;
}

void TRaceGhosts::AfterFrame(TRaceHost& host, const TRaceWorld& race) {
  if (lapGhost_)
    lapGhost_->afterFrame(race);
  // A rival still on its way joins when it is ready: its pose is the race
  // frame's whenever it comes.
  if (waitForRival_) {
    rival_ = host.RivalGhost();
    waitForRival_ = rival_ == nullptr;
  }
  // The countdown runs before the new crossing is checked, so a fresh split starts at the full
  // 270.
  if (splitFrames_ > 0)
    --splitFrames_;
  const std::optional<TLineCrossing> crossing = crossings_.afterFrame(race);
  // A rival is compared against when there is one; otherwise your own best race is used.
  const TRivalRace* against = rival_ != nullptr ? rival_.get() : ownBest_ ? &*ownBest_ : nullptr;
  if (!crossing || against == nullptr || race.PlayerCar == nullptr)
    return;
  std::vector<TSplitLine> lines =
      splitLinesAt(*crossing, hundredthsOf(race.PlayerCar->BestLap), *against);
  if (lines.empty())
    return;
  splits_ = std::move(lines);
  splitFrames_ = kSplitFrames;
}

void TRaceGhosts::Draw(const TRaceWorld& race, TOmegaFont& names, TOmegaFont& font,
                       bool shown) const {
  if (shown) {
    if (lapGhost_) {
      if (const TGhostPose* pose = lapGhost_->pose())
        drawRaceGhost(race, names, lapGhost_->Picture(), *pose, "Best lap", kLapGhostTint);
    }
    if (rival_ != nullptr) {
      // The rival is posed by the race frame, so one that joined late is still in step.
      if (const TGhostPose* pose = rival_->PoseAt(race.RaceFrame))
        drawRaceGhost(race, names, rival_->Picture, *pose, rival_->Name, kRivalTint);
    }
  }
  // Splits are drawn even when the ghosts are hidden.
  if (splitFrames_ <= 0)
    return;
  int y = kSplitTop;
  for (const TSplitLine& line : splits_) {
    const int width = font.TextWidth(line.Label + line.Split.Text);
    // Each line is centred on x 400, and the label and split are measured together so the pair is
    // centred as one.
    const int left = 400 - width / 2;
    if (!line.Label.empty())
      drawShadowedText(font, line.Label, left, y);
    const int at = left + font.TextWidth(line.Label);
    font.SetColor(0, 0, 0, 255);
    font.TextOut(line.Split.Text, at + 1, y + 1);
    font.SetColor(line.Split.Red, line.Split.Green, line.Split.Blue, 255);
    font.TextOut(line.Split.Text, at, y);
    y += font.TextHeight() + 4;
  }
}
