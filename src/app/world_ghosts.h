#pragma once
// The world's ghosts, fetched in the background: a track's board of verified
// times from the score server (online/track_board.h), and the replay of the
// time the player chose to race, downloaded, re-run by the race's own rules
// into a rival's ghost (world/rival_race.h) and kept among the player's
// files by its id. One thread of its own does it all, one request at a time
// with short time-outs, so no frame ever waits on the network or on a
// re-run: the screens ask each frame how things stand.
//
// A kept copy is read with the same care as a download: the same caps, the
// same re-run, and a copy that does not run to its time is dropped (and
// deleted) with the same refusal.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "online/track_board.h"
#include "world/rival_race.h"

class TReplayRunner;

// A board's time to race: where to fetch it and what it must run to.
struct TRivalAsk {
  // "host" or "host:port".
  std::string Server;
  TBoardTime Time;
  TRivalExpected Expected;
  // Where the player's folder keeps the replay of this id.
  std::filesystem::path KeptFile;
};

enum class TRivalState : std::uint8_t { None, Fetching, Ready, Refused };

class TWorldGhosts {
 public:
  // `gameFolder` holds Data/ for the re-runs; the runner is made on the
  // thread when first needed.
  explicit TWorldGhosts(std::filesystem::path gameFolder);
  // A request on its way is abandoned (within about a second).
  ~TWorldGhosts();
  TWorldGhosts(const TWorldGhosts&) = delete;
  TWorldGhosts& operator=(const TWorldGhosts&) = delete;

  // Fetches the board of track `trackNumber` (from 1) at `laps` laps; a
  // board asked for before and not yet on its way is forgotten. The board
  // that came before stays until the new one answers.
  void AskBoard(std::string server, std::int32_t trackNumber, std::int32_t laps);
  // The board of that track and laps as it last came; none before it came
  // or when the server gave none.
  std::optional<std::vector<TBoardTime>> Board(std::int32_t trackNumber, std::int32_t laps) const;
  // Whether that board is asked for and has not answered yet.
  bool BoardPending(std::int32_t trackNumber, std::int32_t laps) const;

  // Downloads (or reads the kept copy of) the time's replay and re-runs it.
  // The same replay id asked for again is not fetched again.
  void AskRival(TRivalAsk ask);
  // Forgets the rival: none is raced.
  void DropRival();
  TRivalState RivalState() const;
  // The replay id asked for last, while there is one.
  std::optional<std::int64_t> RivalId() const;
  // The rival once Ready.
  std::shared_ptr<const TRivalRace> Rival() const;
  // Why the last rival was refused, once: the message the player is shown.
  std::optional<std::string> TakeRefusal();

  // Waits up to `seconds` until nothing is waiting or on its way; answers
  // whether that came. For tests and measurements.
  bool WaitUntilIdle(double seconds);

 private:
  struct BoardAsk {
    std::string server;
    std::int32_t track = 0;
    std::int32_t laps = 0;
  };
  void work();
  void fetchBoard(const BoardAsk& ask);
  void fetchRival(const TRivalAsk& ask);
  // The rival's bytes run: Ready, or Refused with `what` before the reason.
  bool takeRun(const TRivalAsk& ask, const std::string& bytes, const std::string& what);

  std::filesystem::path gameFolder_;
  std::unique_ptr<TReplayRunner> runner_;
  std::atomic<bool> abandon_{false};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<BoardAsk> boardWaiting_;
  std::optional<BoardAsk> boardOnWay_;
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<TBoardTime>> boards_;
  std::optional<TRivalAsk> rivalWaiting_;
  std::optional<std::int64_t> rivalId_;
  TRivalState rivalState_ = TRivalState::None;
  std::shared_ptr<const TRivalRace> rival_;
  std::optional<std::string> refusal_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// The message shown when a rival's replay is refused.
std::string rivalRefusalMessage(const std::string& name, const std::string& reason);
