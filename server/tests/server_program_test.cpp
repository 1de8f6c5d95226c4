// The server program itself, started as the README says.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "online/score_record.h"
#include "sqlite_score_store.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::ChildProcess;
using testing::gameInf;
using testing::readFile;
using testing::ServerProcess;
using testing::TempFolder;
using testing::tokenOf;

int submit(httplib::Client& client, const std::string& name, std::int32_t score, char key = '7') {
  const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
  if (!version || version->status != 200)
    return -1;
  const auto stored = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" +
                                 gameInf(name, score, tokenOf(version->body), key));
  return stored ? stored->status : -1;
}

httplib::Client clientFor(const std::string& address) {
  httplib::Client client("http://" + address);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  return client;
}

TEST(ServerProgram, AKilledServerKeepsEveryConfirmedScore) {
  TempFolder folder;
  const auto database = folder.path() / "scores.db";
  {
    ServerProcess server(database);
    httplib::Client client = clientFor(server.address());
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(submit(client, "Ann" + std::to_string(i), i), 200);
    // No chance to shut down: the scores must already be on disk.
    server.process().signal(SIGKILL);
    EXPECT_EQ(server.process().wait(20), 128 + SIGKILL);
  }
  SqliteScoreStore reopened(database, 3600);
  EXPECT_EQ(reopened.scoreCount(), 50);
}

TEST(ServerProgram, StopsCleanlyOnTerminate) {
  TempFolder folder;
  ServerProcess server(folder.path() / "scores.db");
  httplib::Client client = clientFor(server.address());
  ASSERT_EQ(submit(client, "Ann", 5), 200);
  server.process().signal(SIGTERM);
  EXPECT_EQ(server.process().wait(20), 0);
}

TEST(ServerProgram, TheKeyOptionDecidesWhichRecordsAreTaken) {
  TempFolder folder;
  ServerProcess server(folder.path() / "scores.db", {"--key", "Q"});
  httplib::Client client = clientFor(server.address());
  EXPECT_EQ(submit(client, "Ann", 5, '7'), 403);
  EXPECT_EQ(submit(client, "Ann", 5, 'Q'), 200);
}

TEST(ServerProgram, ListensOnTheLoopbackByDefault) {
  TempFolder folder;
  ServerProcess server(folder.path() / "scores.db");
  EXPECT_EQ(server.address().rfind("127.0.0.1:", 0), 0U) << server.address();
}

TEST(ServerProgram, ADatabaseThatCannotBeWrittenStopsTheStartWithTheReason) {
  TempFolder folder;
  const auto database = folder.path() / "scores.db";
  { SqliteScoreStore store(database, 3600); }
  // Its write-ahead log cannot be made (the name is taken by a folder): the
  // file can be read, not written.
  std::filesystem::create_directory(folder.path() / "scores.db-wal");
  ChildProcess program({VANTORIX_SCORE_SERVER, "--port", "0", "--database", database.string()},
                       folder.path() / "out.txt", folder.path() / "err.txt");
  EXPECT_EQ(program.wait(20), 1);
  const std::string said = readFile(folder.path() / "err.txt");
  EXPECT_NE(said.find("cannot write the database " + database.string() + ": "), std::string::npos)
      << said;
  EXPECT_EQ(readFile(folder.path() / "out.txt").find("listening"), std::string::npos);
}

TEST(ServerProgram, RemoveNameTakesAPlayerOffTheBoardOfARunningServer) {
  TempFolder folder;
  const auto database = folder.path() / "scores.db";
  ServerProcess server(database);
  httplib::Client client = clientFor(server.address());
  ASSERT_EQ(submit(client, "Ren\xC3\xA9", 50), 200);
  ASSERT_EQ(submit(client, "Ren\xC3\xA9", 60), 200);
  ASSERT_EQ(submit(client, "Bob", 5), 200);

  // Typed with a combining accent, the name still finds its stored,
  // composed spelling.
  ChildProcess command(
      {VANTORIX_SCORE_SERVER, "--database", database.string(), "--remove-name", "Rene\xCC\x81"},
      folder.path() / "out.txt", folder.path() / "err.txt");
  ASSERT_EQ(command.wait(20), 0) << readFile(folder.path() / "err.txt");
  EXPECT_NE(readFile(folder.path() / "out.txt").find("Removed 2 scores"), std::string::npos)
      << readFile(folder.path() / "out.txt");
  const auto board = client.Get("/scores.json");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->body.find("Ren"), std::string::npos) << board->body;
  EXPECT_NE(board->body.find("\"Bob\""), std::string::npos) << board->body;
}

TEST(ServerProgram, BadOptionsEndWithTheUsage) {
  TempFolder folder;
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{VANTORIX_SCORE_SERVER, "--port", "nope"}, 2},
      {{VANTORIX_SCORE_SERVER, "--database", (folder.path() / "missing" / "x.db").string(),
        "--port", "0"},
       1},
      {{VANTORIX_SCORE_SERVER, "--help"}, 0},
  };
  for (const auto& [arguments, code] : cases) {
    ChildProcess program(arguments, folder.path() / "out.txt", folder.path() / "err.txt");
    EXPECT_EQ(program.wait(20), code) << arguments[1];
    const std::string said = readFile(folder.path() / (code == 0 ? "out.txt" : "err.txt"));
    EXPECT_NE(said.find(code == 1 ? "cannot open the database" : "--database FILE"),
              std::string::npos)
        << said;
  }
}

}  // namespace
}  // namespace scoreserver
