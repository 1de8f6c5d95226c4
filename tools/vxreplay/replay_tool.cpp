/*
 * Implements the vxreplay commands. runReplayTool picks a command by its first word and turns any
 * thrown exception into a message and exit status 2. record parses option pairs, builds a
 * TRaceStart and lets TReplayRunner drive the race frame by frame, with one autopilot per player,
 * then writes the replay. info only decodes a replay file. verify and trace hand the raw bytes to
 * TReplayRunner to race again, and trace prints every car after each frame.
 */
#include "replay_tool.h"

#include <charconv>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "cars/autopilot.h"
#include "platform/files.h"
#include "race/race_time.h"
#include "race/replay_file.h"
#include "race/track_file.h"
#include "world/race_session.h"
#include "world/race_world.h"
#include "world/replay_run.h"

namespace {

// Exit statuses, as runReplayTool returns them.
constexpr int kDone = 0;
constexpr int kNotFinished = 1;
constexpr int kRefused = 2;

const char* const kUsage =
    "usage: vxreplay record --track N --car C --seed S [--laps L] [--frames MOST]\n"
    "                       [--difficulty easy|normal|hard] [--players P] --autopilot FILE\n"
    "       vxreplay info FILE | verify FILE | trace FILE\n";

// Thrown for wrong arguments or unreadable files; runReplayTool prints its text.
struct TToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The whole text must be a decimal number within [least, most]. from_chars for an unsigned type
// rejects a sign, leading blanks and overflow, so "-1", " 5" and "4294967296" all fail; "5x" fails
// the end check.
std::uint32_t numberArgument(const std::string& text, std::uint32_t least, std::uint32_t most,
                             const char* what) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < least || value > most)
    throw TToolError(std::string(what) + " is a whole number from " + std::to_string(least) +
                     " to " + std::to_string(most));
  return value;
}

std::vector<std::uint8_t> readReplayBytes(const std::string& path) {
  const platform::FileRead read = platform::readFileAtMost(path, MostReplayBytes + 1);
  if (read.outcome == platform::ReadOutcome::Missing)
    throw TToolError(path + ": no such file");
  if (read.outcome == platform::ReadOutcome::Failed)
    throw TToolError(path + ": " + read.reason);
  // A file over the limit is read one byte past it, which the reader refuses.
  return {read.text.begin(), read.text.end()};
}

TReplay readReplayFile(const std::string& path) {
  TReplayRead read = readReplay(readReplayBytes(path));
  if (const auto* refused = std::get_if<TReplayRefusal>(&read))
    throw TToolError(path + ": " + refused->Reason);
  return std::get<TReplay>(std::move(read));
}

// The NoTimeHundredths marker prints as "none" rather than as a time.
std::string timeText(std::uint32_t hundredths) {
  return hundredths == NoTimeHundredths ? "none" : FormatRaceTime(raceTimeOf(hundredths));
}

std::string resultText(const TReplayResult& result) {
  return result.Finished ? "finished in " + timeText(result.RaceTime) : "not finished";
}

int record(const std::vector<std::string>& args, const std::filesystem::path& folder,
           std::ostream& out) {
  std::optional<std::uint32_t> track, car, seed;
  std::uint32_t frames = MostReplayFrames;
  int laps = -1;
  TDifficulty difficulty = TDifficulty::Normal;
  std::uint32_t players = 1;
  std::string file;
  // Options are read as name-value pairs after the word "record"; a later repeat of an option
  // replaces the earlier value.
  for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
    const std::string& name = args[i];
    const std::string& value = args[i + 1];
    if (name == "--track") {
      track = numberArgument(value, 1, 12, "the track");
    } else if (name == "--car") {
      car = numberArgument(value, 1, 5, "the car");
    } else if (name == "--seed") {
      seed = numberArgument(value, 0, 0xFFFFFFFFu, "the seed");
    } else if (name == "--laps") {
      laps = static_cast<int>(numberArgument(value, 1, 99, "the laps"));
    } else if (name == "--frames") {
      frames = numberArgument(value, 1, MostReplayFrames, "the most frames");
    } else if (name == "--difficulty") {
      const std::optional<TDifficulty> named = difficultyNamed(value);
      if (!named)
        throw TToolError("the difficulty is easy, normal or hard");
      difficulty = *named;
    } else if (name == "--players") {
      players = numberArgument(value, 1, MostPlayers, "the players");
    } else if (name == "--autopilot") {
      file = value;
    } else {
      throw TToolError("unknown option " + name);
    }
  }
  // An even argument count means a name was left without its value, which the loop would skip;
  // e.g. "record --track 3 --car" has four words.
  if (!track || !car || !seed || file.empty() || args.size() % 2 == 0)
    throw TToolError(kUsage);
  const TReplayRunner runner(folder);
  // Track and car are given counting from 1 and stored counting from 0; laps stays -1 when --laps
  // is absent.
  TRaceStart start{static_cast<int>(*track) - 1, static_cast<int>(*car) - 1, CarModels, laps};
  start.Difficulty = difficulty;
  // Every player drives the same car, each at the keys of an autopilot of
  // its own, through its own seat.
  start.OtherPlayerCars.assign(players - 1, start.Car);
  // The vector is kept outside the callback so the autopilots last across frames; they are made on
  // the first frame because each one needs the running world.
  std::vector<std::unique_ptr<TAutopilot>> pilots;
  const TReplay replay = runner.record(
      start, *seed,
      [&pilots, players](TRaceWorld& world) {
        if (pilots.empty()) {
          for (std::uint32_t seat = 0; seat < players; ++seat)
            pilots.push_back(std::make_unique<TAutopilot>(world, static_cast<std::int32_t>(seat)));
        }
        // Value-initialised, so seats beyond the players stay zeroed.
        TPlayersInput inputs{};
        for (std::size_t seat = 0; seat < pilots.size(); ++seat)
          inputs[seat] = pilots[seat]->Step();
        return inputs;
      },
      frames);
  // The replay is encoded once, so the size printed is the size written.
  const std::vector<std::uint8_t> bytes = writeReplay(replay);
  platform::writeFileAtomically(
      file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  out << file << ": " << replay.Frames << " frames, " << bytes.size() << " bytes, "
      << resultText(replay.Result);
  // Seat 0 of the other players' results is the second player, hence seat + 2.
  for (std::size_t seat = 0; seat < replay.OtherPlayerResults.size(); ++seat)
    out << "; player " << seat + 2 << " " << resultText(replay.OtherPlayerResults[seat]);
  out << "\n";
  return kDone;
}

int info(const std::string& path, std::ostream& out) {
  const TReplay replay = readReplayFile(path);
  // Records that are not keys are counted as clock records.
  std::size_t keys = 0;
  for (const TReplayRecord& r : replay.Records)
    keys += r.Kind == TReplayRecordKind::Keys ? 1 : 0;
  // The hash prints as 16 hex digits with leading zeros, then the base and fill are reset so later
  // numbers print in decimal. Laps and UnlockedCars are widened to int so they print as numbers
  // rather than characters, and cars are shown counting from 1.
  out << "format version: " << replayFormatVersionOf(replay) << "\n"
      << "race rules: " << replay.RulesVersion << "\n"
      << "track: " << replay.TrackName << " (hash " << std::hex << std::setw(16)
      << std::setfill('0') << replay.TrackHash << std::dec << std::setfill(' ') << ")\n"
      << "car: " << replay.Car + 1 << "\n"
      << "laps: " << static_cast<int>(replay.Laps) << "\n"
      << "difficulty: " << difficultyName(replay.Difficulty) << "\n"
      << "opponents: " << replay.OpponentCars.size() << " (cars";
  for (const std::uint8_t model : replay.OpponentCars)
    out << " " << model + 1;
  out << "; " << static_cast<int>(replay.UnlockedCars) << " unlocked)\n"
      << "random: seed " << replay.RandomSeed << ", " << replay.RandomDraws << " draws before\n"
      << "frames: " << replay.Frames << "\n"
      << "records: " << replay.Records.size() << " (" << keys << " keys, "
      << replay.Records.size() - keys << " clock)\n"
      << "recorded result: " << resultText(replay.Result) << ", best lap "
      << timeText(replay.Result.BestLap) << "\n";
  // Friends racing: each other player's car and recorded result.
  for (std::size_t seat = 0; seat < replay.OtherPlayerCars.size(); ++seat) {
    // Results are looked up by the same seat index as the cars.
    const TReplayResult& result = replay.OtherPlayerResults[seat];
    out << "player " << seat + 2 << ": car " << replay.OtherPlayerCars[seat] + 1 << ", "
        << resultText(result) << ", best lap " << timeText(result.BestLap) << "\n";
  }
  return kDone;
}

int verify(const std::string& path, const std::filesystem::path& folder, std::ostream& out,
           std::ostream& err) {
  const TReplayRunner runner(folder);
  // The runner reads the raw bytes itself; a refusal goes to the error stream with exit status 2.
  const TReplayRun run = runner.run(readReplayBytes(path));
  if (const auto* refused = std::get_if<TReplayRefusal>(&run)) {
    err << path << ": " << refused->Reason << "\n";
    return kRefused;
  }
  const TVerifiedRace& race = std::get<TVerifiedRace>(run);
  out << "finished: " << (race.Finished ? "yes" : "no") << "\n"
      << "place: " << race.Place << "\n"
      << "race time: " << timeText(hundredthsOf(race.RaceTime)) << "\n"
      << "best lap: " << timeText(hundredthsOf(race.BestLap)) << "\n"
      << "frames: " << race.Frames << "\n"
      << "agrees with the recording: " << (race.AgreesWithRecording ? "yes" : "no") << "\n";
  for (std::size_t seat = 0; seat < race.OtherPlayers.size(); ++seat) {
    const TVerifiedFinish& other = race.OtherPlayers[seat];
    out << "player " << seat + 2 << ": finished " << (other.Finished ? "yes" : "no") << ", place "
        << other.Place << ", race time " << timeText(hundredthsOf(other.RaceTime)) << ", best lap "
        << timeText(hundredthsOf(other.BestLap)) << "\n";
  }
  // Only the first player's finish sets the status; a disagreement with the recording is printed
  // but does not change it.
  return race.Finished ? kDone : kNotFinished;
}

int trace(const std::string& path, const std::filesystem::path& folder, std::ostream& out,
          std::ostream& err) {
  const TReplayRunner runner(folder);
  TReplayRunOptions options;
  std::uint32_t frame = 0;
  // Seventeen significant digits let each double be read back exactly. The header is written
  // before the run, so it appears even when the replay is refused.
  out << "frame car x y laps time\n" << std::setprecision(17);
  // Called after each frame: frame counts the calls, and car is the position in traceOf's list.
  options.AfterFrame = [&](const TRaceWorld& world) {
    const std::vector<TCarTrace> cars = traceOf(world);
    for (std::size_t car = 0; car < cars.size(); ++car) {
      out << frame << " " << car << " " << cars[car].X << " " << cars[car].Y << " "
          << cars[car].Laps << " " << cars[car].RaceTime << "\n";
    }
    ++frame;
  };
  const TReplayRun run = runner.run(readReplayBytes(path), options);
  if (const auto* refused = std::get_if<TReplayRefusal>(&run)) {
    err << path << ": " << refused->Reason << "\n";
    return kRefused;
  }
  return kDone;
}

}  // namespace

int runReplayTool(const std::vector<std::string>& args, const std::filesystem::path& gameFolder,
                  std::ostream& out, std::ostream& err) {
  try {
    // record takes any number of words, while the other commands need exactly one file name;
    // anything else prints the usage and returns 2.
    if (args.size() >= 1 && args[0] == "record")
      return record(args, gameFolder, out);
    if (args.size() == 2 && args[0] == "info")
      return info(args[1], out);
    if (args.size() == 2 && args[0] == "verify")
      return verify(args[1], gameFolder, out, err);
    if (args.size() == 2 && args[0] == "trace")
      return trace(args[1], gameFolder, out, err);
    err << kUsage;
  } catch (const std::exception& error) {
    // The usage text already ends in a newline, so a newline is added only when one is missing.
    err << "vxreplay: " << error.what()
        << (std::string_view(error.what()).ends_with("\n") ? "" : "\n");
  }
  return kRefused;
}
