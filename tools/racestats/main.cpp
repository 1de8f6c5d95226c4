// racestats: how the tracks play, for the track designer. Run from the game
// folder (the build's game/):
//
//   racestats --races N [--car C] [--track T] [--difficulty D] [--driver W]
//
// For each track (or track T alone, 1 to 12 as the catalogue numbers them)
// it runs N races, seeded 1 to N, with driver W (autopilot, the default, or
// strong) in car C (0 to 4, the starter car 0 unless given) and the opponents' cars drawn from the
// cars a player has when that track opens, the opponents driving at difficulty D (easy, normal or
// hard; normal unless given), and prints the track's places, win and podium rates, laps, stuck
// episodes, unfinished opponents and contacts (race_stats.h says what counts), then a table of all
// the tracks run. The last line reads "unfinished opponents: K", all tracks together.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "race/track_catalogue.h"
#include "race_stats.h"
#include "stats_race.h"

namespace {

struct Options {
  int races = 0;
  int car = 0;
  std::optional<int> track;
  TDifficulty difficulty = TDifficulty::Normal;
  racestats::TDriver driver = racestats::TDriver::Autopilot;
};

// A whole decimal number within [low, high], or nothing.
std::optional<int> boundedNumber(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const int value = std::stoi(text);
  if (value < low || value > high)
    return std::nullopt;
  return value;
}

constexpr const char* kUsage =
    "usage: racestats --races N [--car C] [--track T] [--difficulty D] [--driver W]\n"
    "  N races per track (1 to 10000), car C (0 to 4, default 0),\n"
    "  track T (1 to 12, default all), the opponents' difficulty D\n"
    "  (easy, normal or hard, default normal), the player's car's driver W\n"
    "  (autopilot or strong, default autopilot); run from the game folder\n";

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc)
      return std::nullopt;
    const std::string value = argv[++i];
    std::optional<int> number;
    if (name == "--difficulty") {
      const std::optional<TDifficulty> difficulty = difficultyNamed(value);
      if (!difficulty)
        return std::nullopt;
      options.difficulty = *difficulty;
      continue;
    }
    if (name == "--driver") {
      const std::optional<racestats::TDriver> driver = racestats::driverNamed(value);
      if (!driver)
        return std::nullopt;
      options.driver = *driver;
      continue;
    }
    if (name == "--races") {
      number = boundedNumber(value, 1, 10000);
      if (number)
        options.races = *number;
    } else if (name == "--car") {
      number = boundedNumber(value, 0, 4);
      if (number)
        options.car = *number;
    } else if (name == "--track") {
      number = boundedNumber(value, 1, 12);
      if (number)
        options.track = *number - 1;
    }
    if (!number)
      return std::nullopt;
  }
  if (options.races == 0)
    return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    const std::filesystem::path folder = std::filesystem::current_path();
    if (!std::filesystem::exists(folder / "Data" / "data2.oil")) {
      std::cerr << "racestats: no game here (Data/data2.oil is missing); run it from the game "
                   "folder\n";
      return 1;
    }
    racestats::TStatsRacer racer(folder);
    std::vector<std::pair<std::string, racestats::TTrackSummary>> table;
    std::int32_t unfinished = 0;
    for (int track = 0; track < 12; ++track) {
      if (options->track && *options->track != track)
        continue;
      racestats::TTrackSummary summary;
      for (int seed = 1; seed <= options->races; ++seed)
        summary.add(racer.race(track, options->car, static_cast<std::uint32_t>(seed),
                               options->difficulty, options->driver));
      const TTrackInfo& info = racer.track(track);
      const std::int32_t cars = racestats::carsWhenTrackOpens(track);
      std::cout << racestats::formatTrackSummary(
                       info.Name + ": " + std::to_string(info.Laps) + " laps, " +
                           std::to_string(info.Opponents) + " opponents in cars 0 to " +
                           std::to_string(cars - 1) + ", " +
                           (options->driver == racestats::TDriver::Strong ? "strong driver"
                                                                          : "autopilot") +
                           " in car " + std::to_string(options->car) + ", " +
                           std::to_string(options->races) + " races on " +
                           std::string(difficultyName(options->difficulty)),
                       summary)
                << std::flush;
      unfinished += summary.UnfinishedOpponents;
      table.emplace_back(info.Name, summary);
    }
    std::cout << "\n" << racestats::tableHeading() << "\n";
    for (const auto& [name, summary] : table)
      std::cout << racestats::tableRow(name, summary) << "\n";
    std::cout << racestats::unfinishedLine(unfinished) << "\n";
  } catch (const std::exception& error) {
    std::cerr << "racestats: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
