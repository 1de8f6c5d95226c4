// The Vantorix score server: receives the scores the game sends after a race
// and shows the leaderboard. See server/README.md.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "leaderboard_page.h"
#include "player_name.h"
#include "replay_figures.h"
#include "score_http_server.h"
#include "server_options.h"

namespace {

// Moderation: the name as typed and in the composed form names are stored
// in, so that a name typed either way is found.
int removePlayer(const std::string& program, const scoreserver::ServerOptions& options) {
  using namespace scoreserver;
  try {
    const std::unique_ptr<ScoreStore> store =
        openScoreStore(options.database, options.tokenLifetimeSeconds);
    const std::string& typed = *options.removeName;
    std::vector<std::string> spellings{typed};
    const Checked<std::string> composed = normalizedName(typed);
    if (const auto* name = std::get_if<std::string>(&composed); name != nullptr && *name != typed)
      spellings.push_back(*name);
    std::int64_t removed = 0;
    for (const std::string& spelling : spellings)
      removed += store->removeName(spelling);
    std::printf("Removed %lld scores of \"%s\" from %s, with its place on the board and its key.\n",
                static_cast<long long>(removed), typed.c_str(),
                shownDatabase(options.database).c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
    return 1;
  }
}

// Moderation: one verified time, by the id the replays' list and the
// figures give it.
int removeTime(const std::string& program, const scoreserver::ServerOptions& options) {
  using namespace scoreserver;
  try {
    const std::unique_ptr<ScoreStore> store =
        openScoreStore(options.database, options.tokenLifetimeSeconds);
    const std::int64_t id = *options.removeTime;
    const std::optional<RemovedTime> removed = store->removeTime(id);
    if (!removed) {
      std::fprintf(stderr, "%s: there is no verified time %lld in %s\n", program.c_str(),
                   static_cast<long long>(id), shownDatabase(options.database).c_str());
      return 1;
    }
    std::printf("Removed the time %lld from %s: %s on track %d, %d %s, by \"%s\"%s.\n",
                static_cast<long long>(id), shownDatabase(options.database).c_str(),
                raceTimeText(removed->raceTime).c_str(), removed->track, removed->laps,
                removed->laps == 1 ? "lap" : "laps", printableName(removed->name).c_str(),
                removed->hadReplay ? ", with its replay" : "");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
    return 1;
  }
}

// Moderation: a track's times with their replays' figures, the most
// unusual first.
int listReplayFigures(const std::string& program, const scoreserver::ServerOptions& options) {
  using namespace scoreserver;
  try {
    const std::unique_ptr<ScoreStore> store =
        openScoreStore(options.database, options.tokenLifetimeSeconds);
    const auto track = static_cast<std::int32_t>(*options.listReplayFigures);
    std::fputs(figuresReport(track, store->timeFigures(track)).c_str(), stdout);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace scoreserver;
  const std::string program = argc > 0 ? argv[0] : "vantorix_score_server";
  const auto parsed = parseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), error->message.c_str(),
                 serverUsage(program).c_str());
    return 2;
  }
  const ServerOptions& options = std::get<ServerOptions>(parsed);
  if (options.help) {
    std::fputs(serverUsage(program).c_str(), stdout);
    return 0;
  }
  if (options.removeName)
    return removePlayer(program, options);
  if (options.removeTime)
    return removeTime(program, options);
  if (options.listReplayFigures)
    return listReplayFigures(program, options);

  // Interrupt and terminate are taken by one waiting thread, which stops the
  // server cleanly; the workers, started later, inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Every connection is a descriptor: take all the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  ServingLimits limits;
  limits.requestTimeout = std::chrono::seconds(options.requestTimeoutSeconds);
  limits.maxConnections = static_cast<std::size_t>(options.maxConnections);
  limits.maxConnectionsPerAddress = static_cast<std::size_t>(options.maxConnectionsPerAddress);

  try {
    StoreLimits storeLimits;
    storeLimits.maxLiveTokens = options.maxLiveTokens;
    storeLimits.maxDatabaseBytes = options.maxDatabaseMegabytes * 1024 * 1024;
    storeLimits.maxReplayBytes = options.maxReplayKilobytes * 1024;
    storeLimits.replayBudgetBytes = options.replayBudgetMegabytes * 1024 * 1024;
    const std::unique_ptr<ScoreStore> store =
        openScoreStore(options.database, options.tokenLifetimeSeconds, storeLimits);
    ScoreHttpServer server(*store, options.key, limits, options.tokensPerMinute);
    if (!options.gameFolder.empty()) {
      VerifierLimits verifierLimits;
      verifierLimits.queueLength = static_cast<std::size_t>(options.replayQueue);
      verifierLimits.workers = static_cast<int>(options.replayWorkers);
      verifierLimits.budget = std::chrono::seconds(options.replaySeconds);
      verifierLimits.perAddressPerMinute = options.replaysPerMinute;
      server.verifyReplays(options.gameFolder, verifierLimits);
    }
    const int port = server.bind(options.address, options.port);
    std::printf("Score server listening on http://%s:%d/ (scores in %s)\n", options.address.c_str(),
                port, shownDatabase(options.database).c_str());
    std::fflush(stdout);

    std::atomic<bool> stopping{false};
    std::atomic<bool> ended{false};
    std::thread signalWaiter([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      stopping = true;
      // A signal that comes before the server has begun to serve must not be
      // lost: stop() only ends a running server.
      while (!ended && !server.running())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      server.stop();
    });
    const bool served = server.run();
    ended = true;
    if (!stopping) {
      // The server ended by itself: wake the waiter so it can be joined.
      pthread_kill(signalWaiter.native_handle(), SIGTERM);
    }
    signalWaiter.join();
    if (!served && !stopping) {
      std::fprintf(stderr, "%s: the server stopped unexpectedly\n", program.c_str());
      return 1;
    }
    std::puts("Score server stopped.");
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
    return 1;
  }
}
