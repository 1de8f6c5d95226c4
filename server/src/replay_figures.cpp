#include "replay_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <numeric>
#include <variant>

#include "cars/player.h"
#include "leaderboard_page.h"
#include "player_name.h"
#include "race/car_input.h"
#include "race/race_frame.h"
#include "request_limits.h"
#include "world/race_world.h"
#include "world/replay_run.h"

namespace scoreserver {

namespace {

constexpr double FramesPerSecond = 90.0;
// The car acts on its keys from the frame after the start signal on, and
// drops every release it acted on (TCarInput::AfterDriving); before it,
// releases wait.
constexpr std::uint32_t FirstDrivingFrame = StartSignalFrame + 1;

// Presses and releases, from the key records.
struct KeyWatch {
  std::array<std::optional<std::uint32_t>, CarActionCount> downSince{};
  std::int32_t changes = 0;
  std::int32_t shortest = InputFigures::NoPress;

  void press(int key, std::uint32_t frame) {
    downSince[static_cast<std::size_t>(key)] = frame;
    ++changes;
  }
  void release(int key, std::uint32_t frame) {
    auto& since = downSince[static_cast<std::size_t>(key)];
    note(static_cast<std::int32_t>(frame - *since));
    since.reset();
    ++changes;
  }
  void note(std::int32_t pressFrames) {
    if (shortest == InputFigures::NoPress || pressFrames < shortest)
      shortest = pressFrames;
  }

  // The keys of a record in `frame`, against what the frame before left.
  void take(std::uint16_t bits, std::uint16_t left, std::uint32_t frame) {
    for (int key = 0; key < CarActionCount; ++key) {
      const auto action = static_cast<TCarAction>(key);
      const bool held = (bits & TCarInput::heldBit(action)) != 0;
      const bool released = (bits & TCarInput::releasedBit(action)) != 0 &&
                            (left & TCarInput::releasedBit(action)) == 0;
      const bool down = downSince[static_cast<std::size_t>(key)].has_value();
      if (released) {
        if (down) {
          release(key, frame);
        } else {
          // Pressed and let go between two frames.
          changes += 2;
          note(0);
        }
      } else if (down && !held) {
        release(key, frame);
      }
      if (held && !downSince[static_cast<std::size_t>(key)])
        press(key, frame);
    }
  }
};

// The clock's lead frame by frame, from its records.
struct ClockWatch {
  // The leads of the second before the frame being looked at: the lead in
  // force at its start, then each change after it.
  std::deque<std::pair<std::uint32_t, std::int32_t>> recent{{0, 0}};
  std::int32_t lead = 0;
  std::uint32_t since = 0;
  std::int32_t atLimitFrames = 0;
  std::int32_t pauses = 0;

  // The frames [since, until) with the lead in force.
  void countLimitFrames(std::uint32_t until) {
    if (lead >= 0)
      return;
    // MostClockLag(f) = 1 + f / 900, so the lag -lead reaches it in the
    // frames before 900 * -lead.
    const std::int64_t first = std::max<std::int64_t>(since, StartSignalFrame);
    const std::int64_t last = std::min<std::int64_t>(until, 900LL * -lead);
    if (last > first)
      atLimitFrames += static_cast<std::int32_t>(last - first);
  }

  void take(std::int32_t value, std::uint32_t frame) {
    countLimitFrames(frame);
    const std::uint32_t windowStart =
        frame > static_cast<std::uint32_t>(FramesPerSecond) ? frame - 90 : 0;
    while (recent.size() > 1 && recent[1].first <= windowStart)
      recent.pop_front();
    const bool belowAll = std::all_of(recent.begin(), recent.end(),
                                      [&](const auto& change) { return value < change.second; });
    if (belowAll)
      ++pauses;
    recent.emplace_back(frame, value);
    lead = value;
    since = frame;
  }
};

std::uint16_t afterDriving(std::uint16_t bits) {
  TCarInput input;
  input.Bits = bits;
  return input.AfterDriving().Bits;
}

// The median of the values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// One figure of the report's oddness: its value for a time, whether a
// larger value is the unusual side, and the least spread it is measured in.
struct Figure {
  const char* name;
  double (*value)(const TimeFigures&);
  bool higherIsOdd;
  double leastSpread;
};

const Figure OddnessFigures[] = {
    {"key changes a second", [](const TimeFigures& t) { return keyChangesPerSecond(t.figures); },
     true, 0.5},
    {"shortest press",
     [](const TimeFigures& t) {
       // A replay in which no key was let go has nothing to say here.
       return t.figures.shortestPress == InputFigures::NoPress
                  ? std::nan("")
                  : static_cast<double>(t.figures.shortestPress);
     },
     false, 1.0},
    {"clock at its limit", [](const TimeFigures& t) { return clockAtLimitPercent(t.figures); },
     true, 1.0},
    {"pauses a minute",
     [](const TimeFigures& t) {
       return t.figures.frames > 0 ? t.figures.pauses * 60.0 * FramesPerSecond / t.figures.frames
                                   : 0.0;
     },
     true, 1.0},
};

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string printableName(const std::string& name) {
  const Checked<std::string> checked = normalizedName(name);
  if (const auto* normal = std::get_if<std::string>(&checked); normal != nullptr && *normal == name)
    return name;
  return escapeForLog(name);
}

InputFigures inputFiguresOf(const TReplay& replay, std::optional<std::uint32_t> playerFinish) {
  InputFigures figures;
  figures.frames = static_cast<std::int32_t>(replay.Frames);
  const std::uint32_t clockEnd = std::min(replay.Frames, playerFinish.value_or(replay.Frames));
  KeyWatch keys;
  ClockWatch clock;
  std::uint16_t input = 0;
  for (const TReplayRecord& record : replay.Records) {
    if (record.Kind == TReplayRecordKind::Clock) {
      if (record.Frame < clockEnd)
        clock.take(record.Value, record.Frame);
      continue;
    }
    // What the frame before this one left of the last input: its releases
    // are gone once the car has driven in one of the frames since.
    const std::uint16_t left = record.Frame > FirstDrivingFrame ? afterDriving(input) : input;
    const auto bits = static_cast<std::uint16_t>(record.Value);
    keys.take(bits, left, record.Frame);
    input = bits;
  }
  clock.countLimitFrames(clockEnd);
  figures.keyChanges = keys.changes;
  figures.shortestPress = keys.shortest;
  figures.clockAtLimitFrames = clock.atLimitFrames;
  figures.pauses = clock.pauses;
  return figures;
}

double keyChangesPerSecond(const InputFigures& figures) {
  return figures.frames > 0 ? figures.keyChanges * FramesPerSecond / figures.frames : 0.0;
}

double clockAtLimitPercent(const InputFigures& figures) {
  const std::int32_t racing = figures.frames - StartSignalFrame;
  return racing > 0 ? 100.0 * figures.clockAtLimitFrames / racing : 0.0;
}

void LapTimer::afterFrame(const TRaceWorld& world) {
  if (!starts_.afterFrame(world) || world.PlayerCar == nullptr)
    return;
  const std::uint32_t crossing = hundredthsOf(world.PlayerCar->RaceTime);
  if (lastCrossing_)
    lapTimes_.push_back(static_cast<std::int32_t>(crossing - *lastCrossing_));
  lastCrossing_ = crossing;
}

std::vector<Oddness> oddnessOf(const std::vector<TimeFigures>& times) {
  std::vector<Oddness> oddness(times.size());
  for (const Figure& figure : OddnessFigures) {
    std::vector<double> values;
    for (const TimeFigures& time : times) {
      if (const double value = figure.value(time); !std::isnan(value))
        values.push_back(value);
    }
    if (values.empty())
      continue;
    const double middle = median(values);
    std::vector<double> distances;
    for (const double value : values)
      distances.push_back(std::fabs(value - middle));
    const double spread = std::max(median(distances), figure.leastSpread);
    for (std::size_t i = 0; i < times.size(); ++i) {
      const double value = figure.value(times[i]);
      if (std::isnan(value))
        continue;
      const double score = (figure.higherIsOdd ? value - middle : middle - value) / spread;
      if (score > oddness[i].score)
        oddness[i] = {score, figure.name};
    }
  }
  return oddness;
}

std::string figuresReport(std::int32_t track, const std::vector<TimeFigures>& times) {
  const std::string number = "Track " + std::to_string(track);
  const std::string name = trackName(track);
  std::string report = (name == number ? number : number + " (" + printableName(name) + ")") +
                       ": " + std::to_string(times.size()) +
                       (times.size() == 1 ? " time" : " times") +
                       " on its boards with a replay's figures, the most unusual first.\n";
  if (times.empty())
    return report;
  const std::vector<Oddness> oddness = oddnessOf(times);
  std::vector<std::size_t> order(times.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return oddness[a].score > oddness[b].score;
  });
  char line[256];
  std::snprintf(line, sizeof line, "%8s %4s %4s %9s %7s %8s %9s %6s %6s  %-30s %s\n", "id", "laps",
                "rank", "time", "keys/s", "press", "at limit", "pauses", "replay", "stands out",
                "name");
  report += line;
  for (const std::size_t i : order) {
    const TimeFigures& time = times[i];
    const InputFigures& figures = time.figures;
    const std::string press = figures.shortestPress == InputFigures::NoPress
                                  ? "none"
                                  : std::to_string(figures.shortestPress) + " fr";
    const std::string standsOut =
        oddness[i].figure.empty() ? "-"
                                  : formatted("%.1f", oddness[i].score) + " " + oddness[i].figure;
    std::snprintf(line, sizeof line, "%8lld %4d %4d %9s %7s %8s %9s %6d %6s  %-30s ",
                  static_cast<long long>(time.timeId), time.laps, time.rank,
                  raceTimeText(time.raceTime).c_str(),
                  formatted("%.2f", keyChangesPerSecond(figures)).c_str(), press.c_str(),
                  formatted("%.1f %%", clockAtLimitPercent(figures)).c_str(), figures.pauses,
                  time.replayKept ? "kept" : "none", standsOut.c_str());
    report += line;
    report += printableName(time.name) + "\n";
  }
  return report;
}

}  // namespace scoreserver
