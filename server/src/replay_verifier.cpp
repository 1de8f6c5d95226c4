/*
 * Re-runs uploaded replays to check their times and store them, and runs those re-runs on a pool
 * of worker threads fed by a bounded queue. offer pushes a job under mutex_ and wakes one worker.
 * work waits on ready_, takes one job at a time, calls verifyReplay with its own runner and hands
 * the verdict to the job's callback. verifyReplay reads the replay, refuses races of several
 * players, and re-runs it with a frame cap and a processor-time deadline checked from the
 * per-frame hook; it then stores the time and answers JSON. The destructor sets stopping_: idle
 * workers return, and through the stopping callback a running re-run throws OverBudget at its next
 * 64-frame check.
 */
#include "replay_verifier.h"

#include <time.h>

#include <algorithm>
#include <optional>
#include <variant>

#include "leaderboard_page.h"
#include "race/replay_file.h"
#include "race/track_catalogue.h"
#include "replay_figures.h"
#include "world/race_world.h"
#include "world/replay_run.h"

namespace scoreserver {

namespace {

// Thrown out of a re-run that has used up its processor time.
struct OverBudget {};

// Counts only the processor time the calling thread has used, so time spent waiting for the
// processor, or used by other workers, does not count against a re-run's budget.
std::chrono::nanoseconds threadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Every refusal body ends in a newline, and its retry-after is 0.
ReplayVerdict refusal(int status, std::string reason) {
  return {status, std::move(reason) + "\n", 0};
}

// The catalogue slot (from 1) of the track file the replay names; 0 when it
// is none of the game's (the re-run refuses those first).
std::int32_t catalogueTrack(const std::string& fileName) {
  // The catalogue is built afresh on every call. Slots are compared in order and the first match
  // wins, while slots with no file name are skipped; current and last are filled by the call but
  // not used here.
  TTrackTable tracks{};
  std::int32_t current = 0;
  std::int32_t last = 0;
  BuildTrackCatalogue(tracks, current, last);
  for (std::size_t slot = 0; slot < tracks.size(); ++slot) {
    if (!tracks[slot].FileName.empty() && tracks[slot].FileName == fileName)
      return static_cast<std::int32_t>(slot) + 1;
  }
  return 0;
}

}  // namespace

// Example at 90 frames a second: 3 laps give 3 × 16200 + 2700 = 51300 frames, and negative laps
// count as 0, leaving the 2700 frames for the lights and the finish. The product is taken in 64
// bits, so a huge lap count cannot wrap before the cap at MostReplayFrames.
std::uint32_t mostFramesForLaps(int laps) {
  constexpr std::uint32_t FramesPerLap = 3 * 60 * 90;
  constexpr std::uint32_t LightsAndFinish = 30 * 90;
  const auto frames =
      static_cast<std::uint64_t>(std::max(laps, 0)) * FramesPerLap + LightsAndFinish;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, MostReplayFrames));
}

ReplayVerdict verifyReplay(const TReplayRunner& runner, ScoreStore& store,
                           const ReplayUpload& upload, std::int64_t now,
                           std::chrono::milliseconds budget,
                           const std::function<bool()>& stopping) {
  // The upload's bytes are viewed in place as unsigned bytes.
  const auto* data = reinterpret_cast<const std::uint8_t*>(upload.bytes.data());
  TReplayRead read = readReplay(std::span(data, upload.bytes.size()));
  if (const auto* refused = std::get_if<TReplayRefusal>(&read))
    return refusal(400, "not a replay the server can run: " + refused->Reason);
  const TReplay& replay = std::get<TReplay>(read);
  // A board compares one player against the same field of opponents; friends
  // racing on one machine drive fewer opponents and one another, and the
  // upload names one player. Such a race is not run at all.
  if (!replay.OtherPlayerCars.empty())
    return refusal(422, "the race was raced by " +
                            std::to_string(replay.OtherPlayerCars.size() + 1) +
                            " players on one machine: the boards hold races of one player "
                            "only, nothing was stored");

  TReplayRunOptions options;
  // The frame cap follows the laps the replay names, so the re-run of a 3-lap replay stops by
  // 51300 frames whatever its records hold.
  options.MostFrames = mostFramesForLaps(replay.Laps);
  // The deadline is measured in this thread's processor time, and the hook compares against it at
  // each check.
  const auto deadline = threadProcessorTime() + budget;
  LapTimer laps;
  std::optional<std::uint32_t> playerFinish;
  // The hook keeps its own frame counter as a mutable capture. It records the first frame at which
  // the player has finished, which inputFiguresOf later uses as the end of the clock figures, and
  // it aborts the re-run by throwing OverBudget.
  options.AfterFrame = [&, frames = 0u](const TRaceWorld& world) mutable {
    laps.afterFrame(world);
    if (!playerFinish && world.PlayerFinished)
      playerFinish = world.RaceFrame;
    // The clock is read every 64 frames: a frame's rules cost far less than
    // reading it each time would.
    if (++frames % 64 != 0)
      return;
    if (threadProcessorTime() > deadline || (stopping && stopping()))
      throw OverBudget{};
  };
  TReplayRun run;
  try {
    run = runner.run(replay, options);
  } catch (const OverBudget&) {
    // A stop requested by the destructor and a spent budget both arrive as OverBudget, so
    // stopping() is asked again to tell them apart. Only the stop is answered 503 with a 30-second
    // retry.
    if (stopping && stopping())
      return {503, "the server is stopping, the replay was not verified\n", 30};
    return refusal(422, "the replay took longer to run than the server allows");
  }
  if (const auto* refused = std::get_if<TReplayRefusal>(&run))
    return refusal(400, "the replay cannot be verified: " + refused->Reason);
  const TVerifiedRace& race = std::get<TVerifiedRace>(run);
  // The race was run at its own difficulty, so the answer can say what it
  // found; but a board compares times against the same opponents, and the
  // boards are Normal's.
  if (replay.Difficulty != TDifficulty::Normal) {
    // Even when refused, a race on another difficulty gets the re-run's own finish time, or its
    // failure to finish, in the answer.
    const std::string found =
        race.Finished ? "the server's run of it finished in " + FormatRaceTime(race.RaceTime)
                      : "the player did not finish it";
    return refusal(422, "the race was raced on " + std::string(difficultyName(replay.Difficulty)) +
                            " (" + found +
                            "): the boards hold times raced on Normal only, nothing was stored");
  }
  if (!race.Finished)
    return refusal(422, "the player did not finish the race in the replay, nothing was stored");

  VerifiedTime time;
  time.name = upload.name;
  time.owner = upload.owner;
  time.track = catalogueTrack(replay.TrackName);
  time.laps = replay.Laps;
  time.car = replay.Car + 1;
  // Times are stored in hundredths and come from the re-run's result, not from what the replay
  // recorded.
  time.raceTime = static_cast<std::int32_t>(hundredthsOf(race.RaceTime));
  time.bestLap = static_cast<std::int32_t>(hundredthsOf(race.BestLap));
  time.replay = upload.bytes;
  time.lapTimes = laps.lapTimes();
  // Passing the finish frame keeps the clock standing after the finish out of the pause and
  // at-limit counts.
  time.figures = inputFiguresOf(replay, playerFinish);
  // The time is stored before the answer is built, so a NameTaken or a thrown StorageProblem never
  // leads to a 200.
  if (store.storeVerified(time, now) == SubmitOutcome::NameTaken) {
    return refusal(403,
                   "the name belongs to another installation: its key is not the one that "
                   "signed this replay");
  }
  // The JSON is built by hand: the name and the formatted times go through jsonString for quoting,
  // and numbers are written bare. as_claimed reports whether the re-run agreed with the replay's
  // recording.
  std::string json = "{\"name\":" + jsonString(time.name);
  json += ",\"track\":" + std::to_string(time.track);
  json += ",\"laps\":" + std::to_string(time.laps);
  json += ",\"car\":" + std::to_string(time.car);
  json += ",\"race_time\":" + jsonString(FormatRaceTime(race.RaceTime));
  json += ",\"race_hundredths\":" + std::to_string(time.raceTime);
  json += ",\"best_lap\":" + jsonString(FormatRaceTime(race.BestLap));
  json += ",\"best_lap_hundredths\":" + std::to_string(time.bestLap);
  json += ",\"place\":" + std::to_string(race.Place);
  json += ",\"as_claimed\":";
  json += race.AgreesWithRecording ? "true" : "false";
  json += "}\n";
  return {200, json, 0};
}

// Every runner is created before any thread starts. Each thread keeps a reference to its runner
// object, whose address the unique_ptr holds fixed. At least one worker runs even when
// limits.workers is 0 or negative.
ReplayVerifier::ReplayVerifier(const std::filesystem::path& gameFolder, ScoreStore& store,
                               const VerifierLimits& limits)
    : store_(store), limits_(limits) {
  // Each worker races in a world of its own, with pictures of its own.
  for (int i = 0; i < std::max(limits_.workers, 1); ++i)
    runners_.push_back(std::make_unique<TReplayRunner>(gameFolder));
  for (const auto& runner : runners_)
    workers_.emplace_back([this, &runner = *runner] { work(runner); });
}

// Queued jobs are swapped out under the lock and answered 503 outside it, so no callback runs with
// mutex_ held. Setting stopping_ before notify_all makes idle workers return and busy ones abort
// at their next check; join then waits for both.
ReplayVerifier::~ReplayVerifier() {
  std::deque<Job> left;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    left.swap(jobs_);
  }
  ready_.notify_all();
  for (Job& job : left)
    job.done({503, "the server is stopping, the replay was not verified\n", 30});
  for (std::thread& worker : workers_)
    worker.join();
}

// An offer is refused when the queue is full and also once stopping has begun, so no job can be
// queued after the destructor has emptied the queue. The notify comes after the lock is released.
bool ReplayVerifier::offer(ReplayUpload upload, Done done) {
  {
    const std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= limits_.queueLength)
      return false;
    jobs_.push_back({std::move(upload), std::move(done)});
  }
  ready_.notify_one();
  return true;
}

void ReplayVerifier::work(const TReplayRunner& runner) {
  // This callback takes mutex_ itself, so it is only called from inside verifyReplay, outside the
  // section below that holds the lock.
  const auto stopping = [this] {
    const std::lock_guard lock(mutex_);
    return stopping_;
  };
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_)
        return;
      // The job is taken under the lock and run after the lock is released, so a long re-run holds
      // up neither other workers nor offer.
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    ReplayVerdict verdict;
    try {
      // now is given in whole seconds since the epoch.
      verdict = verifyReplay(runner, store_, job.upload,
                             std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count(),
                             limits_.budget, stopping);
    } catch (const StorageProblem& problem) {
      // A storage failure is answered 503 with a 30-second retry, and any other exception 500 with
      // none; either way done is still called once.
      verdict = {503, std::string("503 ") + problem.what() + ", nothing was stored\n", 30};
    } catch (const std::exception&) {
      verdict = {500, "the server could not verify the replay, nothing was stored\n", 0};
    }
    job.done(std::move(verdict));
  }
}

}  // namespace scoreserver
