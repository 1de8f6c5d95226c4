#include "server_options.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "online/score_protocol.h"

namespace scoreserver {

namespace {

std::optional<long long> wholeNumber(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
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
    if (name != "--address" && name != "--port" && name != "--database" && name != "--key" &&
        name != "--token-lifetime") {
      return OptionError{"unknown option " + name};
    }
    if (!value) {
      if (i + 1 == arguments.size())
        return OptionError{name + " needs a value"};
      value = arguments[++i];
    }
    if (name == "--address") {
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
        return OptionError{"--database needs a file name"};
      options.database = *value;
    } else if (name == "--key") {
      const char key = value->size() == 1 ? value->front() : '\0';
      if (key <= ' ' || key >= 127 || key == '|' || key == '=') {
        return OptionError{"--key needs one printable character other than \"|\" and \"=\""};
      }
      options.key = key;
    } else {
      const auto seconds = wholeNumber(*value);
      if (!seconds || *seconds < 1)
        return OptionError{"--token-lifetime needs a number of seconds"};
      options.tokenLifetimeSeconds = *seconds;
    }
  }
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
         defaults.database.string() +
         ", created when missing)\n"
         "  --key CHARACTER       the key the game's records carry (" +
         std::string(1, defaults.key) +
         ")\n"
         "  --token-lifetime SECONDS\n"
         "                        how long a version request's token stays good (" +
         std::to_string(defaults.tokenLifetimeSeconds) +
         ")\n"
         "  --help                this text\n";
}

}  // namespace scoreserver
