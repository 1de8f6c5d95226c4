#pragma once
// Verified times: a player's replay is run again here, headless, by the
// game's own race code (world/replay_run.h), and only the times that re-run
// gives are stored, never the ones the replay claims. A replay whose player
// does not finish stores nothing.
//
// Re-running costs processor time, so it never happens on the threads that
// answer requests: a small queue of its own feeds its own workers, a full
// queue is refused at once (503), and each re-run is bounded: by frames
// (from the laps the replay names), by processor time, and in memory by the
// replay's size cap and one race world per worker.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"
#include "submission.h"

class TReplayRunner;

namespace scoreserver {

// A replay as the request brought it, its name and key already checked.
struct ReplayUpload {
  std::string name;
  // The public key whose signature came with it.
  std::string owner;
  std::string bytes;
};

// The answer to one upload: 200 with the verified times as JSON, or a
// refusal's status and sentence.
struct ReplayVerdict {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0;
};

struct VerifierLimits {
  std::size_t queueLength = 8;
  int workers = 1;
  // Processor time one re-run may take.
  std::chrono::milliseconds budget{10000};
  // Uploads one address may send a minute, counted as they arrive (before
  // any is checked): a race costs processor time, and a flood from one
  // address must not keep everyone else's replays waiting. 0 for no limit.
  std::int64_t perAddressPerMinute = 6;
};

// The most frames a race of `laps` laps may run: three minutes a lap, and
// half a minute for the lights and the finish; never more than a replay
// may hold.
std::uint32_t mostFramesForLaps(int laps);

// Runs the upload again, at the difficulty it was raced at, and stores its
// times when the player finished on Normal. The refusals: 400 not a replay
// (or one of other rules or a track not the game's), 422 a race on Easy or
// Hard (the boards hold Normal's times alone), the player did not finish or
// the re-run ran past its budget, 403 the name belongs to another key. Throws StorageProblem when
// the store cannot take the time.
ReplayVerdict verifyReplay(const TReplayRunner& runner, ScoreStore& store,
                           const ReplayUpload& upload, std::int64_t now,
                           std::chrono::milliseconds budget,
                           const std::function<bool()>& stopping = {});

class ReplayVerifier {
 public:
  using Done = std::function<void(ReplayVerdict)>;

  // Reads the game's race pictures from `gameFolder` once per worker.
  // Throws std::runtime_error naming the file when they cannot be read.
  ReplayVerifier(const std::filesystem::path& gameFolder, ScoreStore& store,
                 const VerifierLimits& limits = {});
  // Stops the workers: a re-run under way ends at once and is answered 503,
  // and so is every upload still queued.
  ~ReplayVerifier();
  ReplayVerifier(const ReplayVerifier&) = delete;
  ReplayVerifier& operator=(const ReplayVerifier&) = delete;

  // Queues the upload; `done` is called once, on a worker, with the verdict.
  // Answers false, without calling `done`, when the queue is full.
  bool offer(ReplayUpload upload, Done done);

 private:
  struct Job {
    ReplayUpload upload;
    Done done;
  };
  void work(const TReplayRunner& runner);

  ScoreStore& store_;
  VerifierLimits limits_;
  std::vector<std::unique_ptr<TReplayRunner>> runners_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace scoreserver
