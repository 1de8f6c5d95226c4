/*
 * Checks parseServerOptions, which returns a variant holding either a ServerOptions or an
 * OptionError; each test checks the alternative with holds_alternative before reading it with get.
 * The tests cover the defaults for an empty list, every option in both spellings, a set of
 * malformed or conflicting argument lists that must each give a non-empty message, and the replay
 * limits and moderation commands with their unset defaults.
 */
#include "server_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/score_protocol.h"

namespace scoreserver {
namespace {

TEST(ServerOptions, DefaultsAreTheLocalServerOfTheGame) {
  // An empty argument list yields every default. The port and key are compared with the protocol
  // constants, not literals, so this test tracks those constants if they change.
  const auto parsed = parseServerOptions({});
  // ASSERT rather than EXPECT, because std::get on the wrong alternative would throw
  // std::bad_variant_access.
  ASSERT_TRUE(std::holds_alternative<ServerOptions>(parsed));
  const ServerOptions& options = std::get<ServerOptions>(parsed);
  EXPECT_EQ(options.address, "127.0.0.1");
  EXPECT_EQ(options.port, DefaultScoreServerPort);
  EXPECT_EQ(options.database, "scores.db");
  EXPECT_EQ(options.key, DefaultRecordKey);
  EXPECT_EQ(options.tokenLifetimeSeconds, 3600);
  EXPECT_FALSE(options.help);
}

TEST(ServerOptions, EveryOptionInBothSpellings) {
  // The two spellings alternate: the value in the next argument, or the value after "=". A value
  // containing a space arrives as one argument. Zero is accepted for the per-minute token and
  // replay rates, although zero is refused for other counts.
  const auto parsed = parseServerOptions({"--address",
                                          "0.0.0.0",
                                          "--port=9000",
                                          "--database",
                                          "/tmp/x.db",
                                          "--key=Q",
                                          "--token-lifetime",
                                          "60",
                                          "--request-timeout=3",
                                          "--max-connections",
                                          "40",
                                          "--max-connections-per-address",
                                          "4",
                                          "--tokens-per-minute=0",
                                          "--max-live-tokens",
                                          "9",
                                          "--max-database-mb",
                                          "5",
                                          "--remove-name=Ann Lee",
                                          "--game-folder",
                                          "/opt/game",
                                          "--replay-queue=3",
                                          "--replay-workers",
                                          "2",
                                          "--replay-seconds",
                                          "4",
                                          "--replays-per-minute=0"});
  // When the assertion fails, the variant holds an OptionError, so reading its message here is the
  // parser's own explanation.
  ASSERT_TRUE(std::holds_alternative<ServerOptions>(parsed))
      << std::get<OptionError>(parsed).message;
  const ServerOptions& options = std::get<ServerOptions>(parsed);
  EXPECT_EQ(options.address, "0.0.0.0");
  EXPECT_EQ(options.port, 9000);
  EXPECT_EQ(options.database, "/tmp/x.db");
  // The key is a single character and is compared with a char. Longer values are refused in
  // MistakesAreExplained.
  EXPECT_EQ(options.key, 'Q');
  EXPECT_EQ(options.tokenLifetimeSeconds, 60);
  EXPECT_EQ(options.requestTimeoutSeconds, 3);
  EXPECT_EQ(options.maxConnections, 40);
  EXPECT_EQ(options.maxConnectionsPerAddress, 4);
  EXPECT_EQ(options.tokensPerMinute, 0);
  EXPECT_EQ(options.maxLiveTokens, 9);
  EXPECT_EQ(options.maxDatabaseMegabytes, 5);
  EXPECT_EQ(options.removeName, "Ann Lee");
  EXPECT_EQ(options.gameFolder, "/opt/game");
  EXPECT_EQ(options.replayQueue, 3);
  EXPECT_EQ(options.replayWorkers, 2);
  EXPECT_EQ(options.replaySeconds, 4);
  EXPECT_EQ(options.replaysPerMinute, 0);
  // removeName converts to false when the option is absent, and compares equal to the given text
  // when present.
  EXPECT_FALSE(std::get<ServerOptions>(parseServerOptions({})).removeName);
  EXPECT_TRUE(std::get<ServerOptions>(parseServerOptions({"--help"})).help);
  // Port 0 is a valid value, while 70000 and -1 are refused below.
  EXPECT_EQ(std::get<ServerOptions>(parseServerOptions({"--port", "0"})).port, 0);
}

TEST(ServerOptions, MistakesAreExplained) {
  // Each case is one complete argument list. The cases are: a missing value; a port out of range
  // or only partly numeric; a key longer than one character, or one that is "|", "=" or a blank;
  // an empty value after "="; an unknown option or a bare word; zero where a positive count is
  // needed; a limit past its upper bound; and both moderation commands given together.
  const std::vector<std::vector<std::string>> cases{{"--port"},
                                                    {"--port", "http"},
                                                    {"--port", "70000"},
                                                    {"--port", "-1"},
                                                    {"--port", "80x"},
                                                    {"--key", "ab"},
                                                    {"--key", "|"},
                                                    {"--key", "="},
                                                    {"--key", " "},
                                                    {"--key="},
                                                    {"--database="},
                                                    {"--remove-name"},
                                                    {"--remove-name="},
                                                    {"--address="},
                                                    {"--verbose"},
                                                    {"serve"},
                                                    {"--token-lifetime=0"},
                                                    {"--request-timeout", "0"},
                                                    {"--max-connections", "0"},
                                                    {"--max-connections-per-address", "x"},
                                                    {"--tokens-per-minute", "-1"},
                                                    {"--replay-workers", "0"},
                                                    {"--replay-queue", "0"},
                                                    {"--replays-per-minute", "-2"},
                                                    {"--max-live-tokens", "many"},
                                                    {"--max-replay-kb", "0"},
                                                    {"--max-replay-kb", "257"},
                                                    {"--replay-budget-mb", "-1"},
                                                    {"--remove-time"},
                                                    {"--remove-time", "0"},
                                                    {"--remove-time", "12x"},
                                                    {"--list-replay-figures", "0"},
                                                    {"--list-replay-figures", "1001"},
                                                    {"--remove-time=3", "--remove-name", "Ann"}};
  for (const auto& arguments : cases) {
    const auto parsed = parseServerOptions(arguments);
    // Only the first argument is printed on failure, which names the option but not the value, and
    // several cases share it.
    ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << arguments.front();
    // Only the presence of a message is required; its wording is not checked.
    EXPECT_FALSE(std::get<OptionError>(parsed).message.empty());
  }
}

TEST(ServerOptions, TheReplaysKeptAndTheModerationCommands) {
  // Without options, a replay may take 64 KB and all replays 256 MB, and neither moderation
  // command is selected.
  const ServerOptions defaults = std::get<ServerOptions>(parseServerOptions({}));
  EXPECT_EQ(defaults.maxReplayKilobytes, 64);
  EXPECT_EQ(defaults.replayBudgetMegabytes, 256);
  EXPECT_FALSE(defaults.removeTime);
  EXPECT_FALSE(defaults.listReplayFigures);

  // 256 is the largest replay size accepted, since 257 is refused above. A budget of 0 is allowed,
  // while -1 is not. The id 123456789012 exceeds 32 bits, so removeTime must hold a wider value.
  const auto parsed = parseServerOptions(
      {"--max-replay-kb=256", "--replay-budget-mb", "0", "--remove-time", "123456789012"});
  ASSERT_TRUE(std::holds_alternative<ServerOptions>(parsed))
      << std::get<OptionError>(parsed).message;
  const ServerOptions& options = std::get<ServerOptions>(parsed);
  EXPECT_EQ(options.maxReplayKilobytes, 256);
  EXPECT_EQ(options.replayBudgetMegabytes, 0);
  EXPECT_EQ(options.removeTime, 123456789012);
  // The track number 4 lies inside the accepted range, which refuses 0 and 1001.
  EXPECT_EQ(
      std::get<ServerOptions>(parseServerOptions({"--list-replay-figures=4"})).listReplayFigures,
      4);
}

}  // namespace
}  // namespace scoreserver
