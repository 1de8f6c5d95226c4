/*
 * A single worker thread runs board and rival requests. The public calls only record an ask under
 * mutex_ and notify changed_. work() takes one ask at a time, boards before rivals, and releases
 * the lock while it uses the network or runs a replay. Results are written back under the lock. A
 * rival result is kept only if rivalId_ still matches and no newer ask is waiting. Destruction
 * sets abandon_ so that a request in flight stops, then sets stopping_ and joins the thread.
 */
#include "app/world_ghosts.h"

#include <chrono>
#include <span>
#include <system_error>
#include <variant>

#include "platform/files.h"
#include "platform/http.h"
#include "race/replay_file.h"
#include "world/replay_run.h"

namespace {

// The board is a few kilobytes: a server that cannot send it in a few
// seconds is as good as none. A replay may be a quarter of a megabyte.
THttpClient worldGhostsClient(const std::atomic<bool>& abandon, bool replay) {
  THttpClient client;
  client.ConnectTimeoutSeconds = 1.5;
  // A replay is allowed 10 seconds in total and a board 3. Both get 1.5 seconds to connect, and
  // each has its own cap on the body size.
  client.TotalTimeoutSeconds = replay ? 10.0 : 3.0;
  client.MaxBodyBytes = replay ? MostReplayBytes : MostBoardBytes;
  // This points at the member flag, which lets the destructor cut short a request that is already
  // running.
  client.Abandon = &abandon;
  return client;
}

std::span<const std::uint8_t> worldGhostsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string rivalRefusalMessage(const std::string& name, const std::string& reason) {
  return "The ghost of " + name + " is not raced: " + reason;
}

// thread_ is declared last in the class, so it starts only after the mutex, the condition and the
// queues exist.
TWorldGhosts::TWorldGhosts(std::filesystem::path gameFolder)
    : gameFolder_(std::move(gameFolder)), thread_([this] { work(); }) {}

TWorldGhosts::~TWorldGhosts() {
  // The flag is set before taking the lock. The worker does not hold the lock during a request, so
  // the request can see the flag and stop at once.
  abandon_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void TWorldGhosts::AskBoard(std::string server, std::int32_t trackNumber, std::int32_t laps) {
  {
    std::lock_guard lock(mutex_);
    // This replaces any board still waiting. A board already on its way is not touched.
    boardWaiting_ = BoardAsk{std::move(server), trackNumber, laps};
  }
  changed_.notify_all();
}

std::optional<std::vector<TBoardTime>> TWorldGhosts::Board(std::int32_t trackNumber,
                                                           std::int32_t laps) const {
  std::lock_guard lock(mutex_);
  const auto found = boards_.find({trackNumber, laps});
  if (found == boards_.end())
    return std::nullopt;
  return found->second;
}

bool TWorldGhosts::BoardPending(std::int32_t trackNumber, std::int32_t laps) const {
  std::lock_guard lock(mutex_);
  const auto is = [&](const std::optional<BoardAsk>& ask) {
    return ask && ask->track == trackNumber && ask->laps == laps;
  };
  return is(boardWaiting_) || is(boardOnWay_);
}

void TWorldGhosts::AskRival(TRivalAsk ask) {
  {
    std::lock_guard lock(mutex_);
    // Asking again for the same id while it is Fetching, Ready or Refused does nothing. After
    // DropRival the state is None, so the same id is fetched again.
    if (rivalId_ == ask.Time.ReplayId && rivalState_ != TRivalState::None)
      return;
    rivalId_ = ask.Time.ReplayId;
    rivalState_ = TRivalState::Fetching;
    rival_.reset();
    rivalWaiting_ = std::move(ask);
  }
  changed_.notify_all();
}

// A fetch already running is not stopped. Its result is thrown away because rivalId_ no longer
// matches.
void TWorldGhosts::DropRival() {
  std::lock_guard lock(mutex_);
  rivalWaiting_.reset();
  rivalId_.reset();
  rival_.reset();
  rivalState_ = TRivalState::None;
}

TRivalState TWorldGhosts::RivalState() const {
  std::lock_guard lock(mutex_);
  return rivalState_;
}

std::optional<std::int64_t> TWorldGhosts::RivalId() const {
  std::lock_guard lock(mutex_);
  return rivalId_;
}

std::shared_ptr<const TRivalRace> TWorldGhosts::Rival() const {
  std::lock_guard lock(mutex_);
  return rival_;
}

std::optional<std::string> TWorldGhosts::TakeRefusal() {
  std::lock_guard lock(mutex_);
  return std::exchange(refusal_, std::nullopt);
}

bool TWorldGhosts::WaitUntilIdle(double seconds) {
  std::unique_lock lock(mutex_);
  // Returns false if the time runs out first. work() notifies after it clears busy_.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [this] { return !busy_ && !boardWaiting_ && !rivalWaiting_; });
}

void TWorldGhosts::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || boardWaiting_ || rivalWaiting_; });
    if (stopping_)
      return;
    // busy_ stays true while the lock is released. Without it, WaitUntilIdle would see the queue
    // empty between taking an ask and finishing it.
    busy_ = true;
    // A board first: it is small, and the screen shows it.
    if (boardWaiting_) {
      // The waiting slot is emptied here, so an AskBoard made during the fetch queues the next
      // board.
      const BoardAsk ask = *std::exchange(boardWaiting_, std::nullopt);
      // boardOnWay_ keeps BoardPending true while the request runs without the lock.
      boardOnWay_ = ask;
      lock.unlock();
      fetchBoard(ask);
      lock.lock();
      boardOnWay_.reset();
    } else {
      const TRivalAsk ask = *std::exchange(rivalWaiting_, std::nullopt);
      lock.unlock();
      fetchRival(ask);
      lock.lock();
    }
    busy_ = false;
    changed_.notify_all();
  }
}

void TWorldGhosts::fetchBoard(const BoardAsk& ask) {
  const THttpResult answer =
      worldGhostsClient(abandon_, false).Get(trackBoardUrl(ask.server, ask.track, ask.laps));
  std::optional<std::vector<TBoardTime>> board;
  if (answer.Ok)
    board = parseTrackBoard(answer.Body);
  std::lock_guard lock(mutex_);
  // If the request fails, the board that came before stays in the map.
  if (board)
    boards_[{ask.track, ask.laps}] = std::move(*board);
}

void TWorldGhosts::fetchRival(const TRivalAsk& ask) {
  // An answer still matters only if the same id is asked for and no newer ask is waiting.
  const auto stillAsked = [&] {
    std::lock_guard lock(mutex_);
    return rivalId_ == ask.Time.ReplayId && !rivalWaiting_;
  };
  // The kept copy first: read with the same cap as any replay.
  const platform::FileRead kept = platform::readFileAtMost(ask.KeptFile, MostReplayBytes);
  // Once the kept copy has been read, the function returns even if the copy is refused. The
  // refused copy is deleted, and nothing is downloaded this time.
  if (kept.outcome == platform::ReadOutcome::Read) {
    if (!takeRun(ask, kept.text, "its kept copy")) {
      std::error_code ignored;
      std::filesystem::remove(ask.KeptFile, ignored);
    }
    return;
  }
  if (!ask.Time.ReplayId || !stillAsked())
    return;
  const THttpResult answer =
      worldGhostsClient(abandon_, true).Get(boardReplayUrl(ask.Server, *ask.Time.ReplayId));
  if (!answer.Ok) {
    std::lock_guard lock(mutex_);
    if (rivalId_ == ask.Time.ReplayId && !rivalWaiting_) {
      rivalState_ = TRivalState::Refused;
      refusal_ = rivalRefusalMessage(
          ask.Time.Name,
          "its replay could not be downloaded (" +
              (answer.Error.empty() ? "status " + std::to_string(answer.Status) : answer.Error) +
              ").");
    }
    return;
  }
  // The copy is kept only if the run accepted it. If creating the folder or writing the file
  // fails, the error is swallowed.
  if (takeRun(ask, answer.Body, "its replay")) {
    try {
      std::filesystem::create_directories(ask.KeptFile.parent_path());
      platform::writeFileAtomically(ask.KeptFile, answer.Body);
    } catch (const std::exception&) {
      // Not kept: it is downloaded again next time.
    }
  }
}

bool TWorldGhosts::takeRun(const TRivalAsk& ask, const std::string& bytes,
                           const std::string& what) {
  TRivalRun run = TReplayRefusal{"the game's race pictures cannot be read."};
  try {
    // The runner is made on the worker thread when first needed. Only this thread uses it.
    if (runner_ == nullptr)
      runner_ = std::make_unique<TReplayRunner>(gameFolder_);
    run = rivalRaceOf(*runner_, worldGhostsBytes(bytes), ask.Expected, ask.Time.Name);
  } catch (const std::exception& error) {
    run = TReplayRefusal{error.what()};
  }
  std::lock_guard lock(mutex_);
  // The answer to the caller does not depend on `asked`. An accepted replay is still kept on disk,
  // and a refused kept copy is still deleted, even after the player has moved on.
  const bool asked = rivalId_ == ask.Time.ReplayId && !rivalWaiting_;
  if (auto* refused = std::get_if<TReplayRefusal>(&run)) {
    if (asked) {
      rivalState_ = TRivalState::Refused;
      refusal_ = rivalRefusalMessage(ask.Time.Name, what + " was refused. " + refused->Reason);
    }
    return false;
  }
  if (asked) {
    rival_ = std::make_shared<const TRivalRace>(std::move(std::get<TRivalRace>(run)));
    rivalState_ = TRivalState::Ready;
  }
  return true;
}
