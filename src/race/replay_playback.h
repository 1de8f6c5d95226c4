#pragma once
// How fast a watched replay runs: a quarter, half, normal, twice or four
// times the race's own pace, or paused. The screen runs at the race's frame
// rate, so the speed is how many race frames each screen frame steps; below
// normal speed some screen frames step none. Counted in quarters of a frame,
// so any speed steps exactly its share over time. Paused, the race may be
// stepped a frame at a time.
#include <array>
#include <string>

class TPlayback {
 public:
  static constexpr std::array<int, 5> Quarters = {1, 2, 4, 8, 16};
  static constexpr int Normal = 2;

  void faster() {
    if (speed_ + 1 < static_cast<int>(Quarters.size()))
      ++speed_;
  }
  void slower() {
    if (speed_ > 0)
      --speed_;
  }
  void togglePause() { paused_ = !paused_; }
  // One race frame on, and paused there: the race looked at frame by frame.
  void stepFrame() {
    paused_ = true;
    ++steps_;
  }
  bool paused() const { return paused_; }
  int speed() const { return speed_; }

  // The race frames this screen frame steps.
  int framesThisScreenFrame() {
    if (paused_) {
      const int steps = steps_;
      steps_ = 0;
      return steps;
    }
    quarters_ += Quarters[static_cast<std::size_t>(speed_)];
    const int frames = quarters_ / 4;
    quarters_ %= 4;
    return frames;
  }

  // The speed as the screen shows it: "1/4x" to "4x".
  std::string label() const {
    static constexpr std::array<const char*, 5> names = {"1/4x", "1/2x", "1x", "2x", "4x"};
    return names[static_cast<std::size_t>(speed_)];
  }

 private:
  int speed_ = Normal;
  bool paused_ = false;
  int quarters_ = 0;
  int steps_ = 0;
};
