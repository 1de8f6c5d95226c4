#include "server_options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "online/score_protocol.h"
#include "race/replay_file.h"

namespace scoreserver {

namespace {

std::optional<long long> wholeNumber(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// The options that take a whole number, with the smallest and largest value
// they accept.
struct NumberOption {
  const char* name;
  std::int64_t ServerOptions::*field;
  long long smallest;
  long long largest;
  const char* meaning;
};

constexpr NumberOption NumberOptions[] = {
    {"--token-lifetime", &ServerOptions::tokenLifetimeSeconds, 1, 10LL * 365 * 24 * 3600,
     "a number of seconds"},
    {"--request-timeout", &ServerOptions::requestTimeoutSeconds, 1, 3600, "a number of seconds"},
    {"--max-connections", &ServerOptions::maxConnections, 1, 1'000'000, "a number from 1"},
    {"--max-connections-per-address", &ServerOptions::maxConnectionsPerAddress, 1, 1'000'000,
     "a number from 1"},
    {"--tokens-per-minute", &ServerOptions::tokensPerMinute, 0, 1'000'000,
     "a number (0 for no limit)"},
    {"--max-live-tokens", &ServerOptions::maxLiveTokens, 0, 1'000'000'000,
     "a number (0 for no limit)"},
    {"--max-database-mb", &ServerOptions::maxDatabaseMegabytes, 0, 1LL << 30,
     "a number of megabytes (0 for no limit)"},
    {"--replay-queue", &ServerOptions::replayQueue, 1, 10'000, "a number from 1"},
    {"--replay-workers", &ServerOptions::replayWorkers, 1, 64, "a number from 1 to 64"},
    {"--replay-seconds", &ServerOptions::replaySeconds, 1, 600, "a number of seconds"},
    {"--replays-per-minute", &ServerOptions::replaysPerMinute, 0, 1'000'000,
     "a number (0 for no limit)"},
    // No kept replay may be larger than the largest the server takes.
    {"--max-replay-kb", &ServerOptions::maxReplayKilobytes, 1,
     static_cast<long long>(MostReplayBytes / 1024), "a number of kilobytes from 1 to 256"},
    {"--replay-budget-mb", &ServerOptions::replayBudgetMegabytes, 0, 1LL << 30,
     "a number of megabytes (0 for no limit)"},
};

// The moderation commands that take a number: a time's id, or a track's.
struct ModerationOption {
  const char* name;
  std::optional<std::int64_t> ServerOptions::*field;
  long long largest;
  const char* meaning;
};

constexpr ModerationOption ModerationOptions[] = {
    {"--remove-time", &ServerOptions::removeTime, 999'999'999'999'999'999LL,
     "a verified time's id (a number from 1)"},
    {"--list-replay-figures", &ServerOptions::listReplayFigures, 1'000,
     "a track's number (from 1)"},
};

const ModerationOption* moderationOption(const std::string& name) {
  for (const ModerationOption& option : ModerationOptions) {
    if (name == option.name)
      return &option;
  }
  return nullptr;
}

const NumberOption* numberOption(const std::string& name) {
  for (const NumberOption& option : NumberOptions) {
    if (name == option.name)
      return &option;
  }
  return nullptr;
}

}  // namespace

ServerOptions defaultServerOptions() {
  ServerOptions options;
  options.address = std::string(DefaultScoreServerAddress);
  options.port = DefaultScoreServerPort;
  options.database = "scores.db";
  options.key = DefaultRecordKey;
  return options;
}

std::variant<ServerOptions, OptionError> parseServerOptions(
    const std::vector<std::string>& arguments) {
  ServerOptions options = defaultServerOptions();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    if (const std::size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    const NumberOption* number = numberOption(name);
    const ModerationOption* moderation = moderationOption(name);
    if (number == nullptr && moderation == nullptr && name != "--address" && name != "--port" &&
        name != "--database" && name != "--key" && name != "--remove-name" &&
        name != "--game-folder") {
      return OptionError{"unknown option " + name};
    }
    if (!value) {
      if (i + 1 == arguments.size())
        return OptionError{name + " needs a value"};
      value = arguments[++i];
    }
    if (number != nullptr) {
      const auto parsed = wholeNumber(*value);
      if (!parsed || *parsed < number->smallest || *parsed > number->largest)
        return OptionError{name + " needs " + number->meaning};
      options.*(number->field) = *parsed;
    } else if (moderation != nullptr) {
      const auto parsed = wholeNumber(*value);
      if (!parsed || *parsed < 1 || *parsed > moderation->largest)
        return OptionError{name + " needs " + moderation->meaning};
      options.*(moderation->field) = *parsed;
    } else if (name == "--address") {
      if (value->empty())
        return OptionError{"--address needs an address"};
      options.address = *value;
    } else if (name == "--port") {
      const auto port = wholeNumber(*value);
      if (!port || *port < 0 || *port > 65535)
        return OptionError{"--port needs a number from 0 to 65535"};
      options.port = static_cast<int>(*port);
    } else if (name == "--database") {
      if (value->empty())
        return OptionError{"--database needs a file name or a postgresql:// URL"};
      options.database = *value;
    } else if (name == "--game-folder") {
      if (value->empty())
        return OptionError{"--game-folder needs the game's folder"};
      options.gameFolder = *value;
    } else if (name == "--remove-name") {
      if (value->empty())
        return OptionError{"--remove-name needs a player's name"};
      options.removeName = *value;
    } else if (name == "--key") {
      const char key = value->size() == 1 ? value->front() : '\0';
      if (key <= ' ' || key >= 127 || key == '|' || key == '=') {
        return OptionError{"--key needs one printable character other than \"|\" and \"=\""};
      }
      options.key = key;
    }
  }
  const int commands = (options.removeName ? 1 : 0) + (options.removeTime ? 1 : 0) +
                       (options.listReplayFigures ? 1 : 0);
  if (commands > 1)
    return OptionError{"give one of --remove-name, --remove-time and --list-replay-figures"};
  return options;
}

std::string serverUsage(const std::string& program) {
  const ServerOptions defaults = defaultServerOptions();
  return "Usage: " + program +
         " [options]\n"
         "The Vantorix score server: takes the scores the game sends and shows the\n"
         "leaderboard at / (and as JSON at /scores.json).\n\n"
         "  --address ADDRESS     address to listen on (" +
         defaults.address +
         "; 0.0.0.0 for every network)\n"
         "  --port PORT           port to listen on (" +
         std::to_string(defaults.port) +
         "; 0 for any free port)\n"
         "  --database FILE       SQLite file of the scores (" +
         defaults.database +
         ", created when missing),\n"
         "  --database postgresql://USER:PASSWORD@HOST:PORT/NAME\n"
         "                        or a PostgreSQL database, which several servers may share\n"
         "  --key CHARACTER       the key the game's records carry (" +
         std::string(1, defaults.key) +
         ")\n"
         "  --token-lifetime SECONDS\n"
         "                        how long a version request's token stays good (" +
         std::to_string(defaults.tokenLifetimeSeconds) +
         ")\n"
         "  --request-timeout SECONDS\n"
         "                        how long a connection may take to send a whole request (" +
         std::to_string(defaults.requestTimeoutSeconds) +
         ")\n"
         "  --max-connections N   connections open at once, in all (" +
         std::to_string(defaults.maxConnections) +
         ")\n"
         "  --max-connections-per-address N\n"
         "                        connections open at once from one address (" +
         std::to_string(defaults.maxConnectionsPerAddress) +
         ")\n"
         "  --tokens-per-minute N tokens one address gets a minute (" +
         std::to_string(defaults.tokensPerMinute) +
         "; 0 for no limit)\n"
         "  --max-live-tokens N   tokens issued and not yet used, at most (" +
         std::to_string(defaults.maxLiveTokens) +
         "; 0 for no limit)\n"
         "  --max-database-mb N   the SQLite file's size at most, in megabytes (0 for no limit)\n"
         "  --game-folder FOLDER  the game's folder (with Data/): POST /replays runs the\n"
         "                        races again with its track files (none: not verified)\n"
         "  --replay-queue N      replays waiting to be run, at most (" +
         std::to_string(defaults.replayQueue) +
         ")\n"
         "  --replay-workers N    replays run at once (" +
         std::to_string(defaults.replayWorkers) +
         ")\n"
         "  --replay-seconds N    processor seconds one replay may take (" +
         std::to_string(defaults.replaySeconds) +
         ")\n"
         "  --replays-per-minute N\n"
         "                        replays one address may send a minute (" +
         std::to_string(defaults.replaysPerMinute) +
         "; 0 for no limit)\n"
         "  --max-replay-kb N     a verified time's replay is kept up to this size (" +
         std::to_string(defaults.maxReplayKilobytes) +
         ")\n"
         "  --replay-budget-mb N  the kept replays together, at most (" +
         std::to_string(defaults.replayBudgetMegabytes) +
         "; 0 for no limit)\n"
         "\nModeration, each done on the database instead of serving:\n"
         "  --remove-name NAME    remove the player NAME's scores, place on the board and key\n"
         "  --remove-time ID      remove one verified time, with its replay\n"
         "  --list-replay-figures TRACK\n"
         "                        list the track's verified times with their replays' figures,\n"
         "                        the most unusual first\n"
         "  --help                this text\n";
}

}  // namespace scoreserver
