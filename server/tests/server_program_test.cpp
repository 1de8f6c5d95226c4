// The server program itself, started as the README says.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "online/score_record.h"
#include "sqlite_score_store.h"
#include "test_databases.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::ChildProcess;
using testing::Engine;
using testing::gameInf;
using testing::readFile;
using testing::ServerProcess;
using testing::TempFolder;
using testing::TestDatabase;
using testing::tokenOf;

// Performs the game's two-step exchange. A version request returns a token in its body; then a
// score request sends, as its inf parameter, a record built with that token and the given key.
// Returns the second request's HTTP status, or -1 when either request gets no answer or the first
// is not 200. Callers can therefore compare the result directly with 200 or 403.
int submit(httplib::Client& client, const std::string& name, std::int32_t score, char key = '7') {
  const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
  if (!version || version->status != 200)
    return -1;
  const auto stored = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" +
                                 gameInf(name, score, tokenOf(version->body), key));
  return stored ? stored->status : -1;
}

// The 5 s connection timeout and 10 s read timeout stop a hung server from stalling a test
// indefinitely.
httplib::Client clientFor(const std::string& address) {
  httplib::Client client("http://" + address);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  return client;
}

// SIGKILL cannot be caught, so the 50 scores confirmed with status 200 must already be durable
// when each answer is sent. Reopening the file directly must find all of them.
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
    // The process helper is expected to report a death by signal as 128 plus the signal number.
    EXPECT_EQ(server.process().wait(20), 128 + SIGKILL);
  }
  // The store is opened only after the block has closed, once the server process object is gone.
  SqliteScoreStore reopened(database, 3600);
  EXPECT_EQ(reopened.scoreCount(), 50);
}

TEST(ServerProgram, StopsCleanlyOnTerminate) {
  TempFolder folder;
  ServerProcess server(folder.path() / "scores.db");
  httplib::Client client = clientFor(server.address());
  ASSERT_EQ(submit(client, "Ann", 5), 200);
  // Unlike SIGKILL above, SIGTERM must lead to a normal exit with code 0.
  server.process().signal(SIGTERM);
  EXPECT_EQ(server.process().wait(20), 0);
}

// With --key Q, a record built with the default '7' is refused with 403, and one built with 'Q' is
// stored.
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
  // rfind with position 0 only matches at the start, so this checks that the address begins with
  // the loopback prefix.
  EXPECT_EQ(server.address().rfind("127.0.0.1:", 0), 0U) << server.address();
}

// The store is created and closed first so that the file exists and is valid. The program must
// then exit with 1 and name the path followed by a reason after the colon. It must print its
// listening line nowhere.
TEST(ServerProgram, ADatabaseThatCannotBeWrittenStopsTheStartWithTheReason) {
  TempFolder folder;
  const auto database = folder.path() / "scores.db";
  { SqliteScoreStore store(database, 3600); }
  // Its write-ahead log cannot be made (the name is taken by a folder): the
  // file can be read, not written.
  std::filesystem::create_directory(folder.path() / "scores.db-wal");
  // Port 0 is used here as in the options test. Output and errors go to files that are read after
  // the process ends.
  ChildProcess program({VANTORIX_SCORE_SERVER, "--port", "0", "--database", database.string()},
                       folder.path() / "out.txt", folder.path() / "err.txt");
  EXPECT_EQ(program.wait(20), 1);
  const std::string said = readFile(folder.path() / "err.txt");
  EXPECT_NE(said.find("cannot write the database " + database.string() + ": "), std::string::npos)
      << said;
  EXPECT_EQ(readFile(folder.path() / "out.txt").find("listening"), std::string::npos);
}

// The same name scores twice beside a different player, so the removal must count 2 and leave the
// other player on the board.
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
  // The command runs as a separate process on the same database file while the server keeps
  // running. Its error output is shown if it fails.
  ASSERT_EQ(command.wait(20), 0) << readFile(folder.path() / "err.txt");
  EXPECT_NE(readFile(folder.path() / "out.txt").find("Removed 2 scores"), std::string::npos)
      << readFile(folder.path() / "out.txt");
  // The removal made by the other process must already show in this running server's answer.
  const auto board = client.Get("/scores.json");
  ASSERT_TRUE(board);
  // Searching for the stem "Ren" catches both the composed and the decomposed spelling.
  EXPECT_EQ(board->body.find("Ren"), std::string::npos) << board->body;
  EXPECT_NE(board->body.find("\"Bob\""), std::string::npos) << board->body;
}

// Each case pairs arguments with the expected exit code: 2 for an unparsable port, 1 for a
// database inside a folder that does not exist, and 0 for --help. Codes 0 and 2 must show the
// usage; code 1 must show the open failure instead.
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
    // A successful run writes to the out file and a failed one to the err file, so the file read
    // follows the code.
    const std::string said = readFile(folder.path() / (code == 0 ? "out.txt" : "err.txt"));
    EXPECT_NE(said.find(code == 1 ? "cannot open the database" : "--database FILE"),
              std::string::npos)
        << said;
  }
}

// The moderators' commands, run as the README shows them, beside a server
// that serves the same database.
class ModerationCommands : public ::testing::TestWithParam<Engine> {
 protected:
  // Result of one command run. code starts at -1, and command always replaces it with the waited
  // exit code.
  struct Run {
    int code = -1;
    std::string out;
    std::string err;
  };

  // Puts the program path and the fixture's database location first, so every command acts on the
  // database the server uses. Each run overwrites the same out and err files, so a Run keeps the
  // text read right after its own process.
  Run command(const std::vector<std::string>& arguments) {
    std::vector<std::string> line{VANTORIX_SCORE_SERVER, "--database", database.location()};
    line.insert(line.end(), arguments.begin(), arguments.end());
    ChildProcess program(line, folder.path() / "out.txt", folder.path() / "err.txt");
    Run run;
    run.code = program.wait(20);
    run.out = readFile(folder.path() / "out.txt");
    run.err = readFile(folder.path() / "err.txt");
    return run;
  }

  // Four players who drive alike, and one whose keys change forty times a
  // second in presses of one frame.
  std::int64_t storeTimes() {
    const auto store = openScoreStore(database.location(), 3600);
    // The third player has a second figure several times the others' and a third figure of 1. This
    // is the odd one described above, which the listing later reports with 40.00 and 1 fr.
    const std::pair<const char*, InputFigures> players[] = {
        {"Ann", {5400, 360, 6, 0, 0}},  {"Bob", {5400, 400, 5, 0, 1}},
        {"Cid", {5400, 2400, 1, 0, 0}}, {"Dee", {5400, 380, 7, 0, 0}},
        {"Eve", {5400, 420, 5, 0, 1}},
    };
    // Race times rise by 100 from 9000, so the board keeps the listed order. The last lap is the
    // race time minus 5900 (3000 + 2900); for the third player that is 9200 - 5900 = 3300.
    std::int32_t raceTime = 9000;
    for (const auto& [name, figures] : players) {
      VerifiedTime time{name, std::string("key of ") + name, 1, 3, 1, raceTime, 2900};
      time.replay = std::string(300, 'r');
      time.lapTimes = {3000, 2900, raceTime - 5900};
      time.figures = figures;
      raceTime += 100;
      // Every time is stored at the same fixed clock value. Any outcome other than Stored returns
      // 0, which the test refuses through ASSERT_GT.
      if (store->storeVerified(time, 1'700'000'000) != SubmitOutcome::Stored)
        return 0;
    }
    // Index 2 of track 1's three-lap board is the third fastest, the odd player at 9200. at throws
    // if fewer entries came back.
    return store->trackBoard(1, 3, 10).entries.at(2).timeId;
  }

  TempFolder folder;
  // The engine comes from the test parameter, so each test runs once per engine.
  TestDatabase database{GetParam()};
};

TEST_P(ModerationCommands, TheOddTimeIsListedFirstAndRemovedByItsId) {
  const std::int64_t odd = storeTimes();
  ASSERT_GT(odd, 0);
  ServerProcess server(database.location());
  httplib::Client client = clientFor(server.address());

  // The listing runs as its own process while the server holds the same database.
  const Run list = command({"--list-replay-figures", "1"});
  ASSERT_EQ(list.code, 0) << list.err;
  std::istringstream lines(list.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);)
    rows.push_back(line);
  // Seven lines: a title with the count, a heading line, and one row for each of the five times.
  ASSERT_EQ(rows.size(), 7U) << list.out;
  EXPECT_NE(rows[0].find("5 times"), std::string::npos) << list.out;
  // Under the title and the heading line, the odd one first, with its id,
  // its figures and what stands out.
  const std::string& first = rows[2];
  EXPECT_TRUE(first.ends_with(" Cid")) << list.out;
  // After its leading spaces, the row must start with the time id followed by a space.
  EXPECT_EQ(first.find(std::to_string(odd) + " "), first.find_first_not_of(' ')) << first;
  EXPECT_NE(first.find("40.00"), std::string::npos) << first;
  EXPECT_NE(first.find("1 fr"), std::string::npos) << first;
  EXPECT_NE(first.find("key changes a second"), std::string::npos) << first;
  EXPECT_NE(first.find("kept"), std::string::npos) << first;

  const Run removed = command({"--remove-time", std::to_string(odd)});
  ASSERT_EQ(removed.code, 0) << removed.err;
  EXPECT_NE(removed.out.find("Removed the time " + std::to_string(odd)), std::string::npos)
      << removed.out;
  EXPECT_NE(removed.out.find("by \"Cid\", with its replay"), std::string::npos) << removed.out;
  // The running server no longer lists or serves it.
  const auto board = client.Get("/tracks/1/replays?laps=3");
  ASSERT_TRUE(board);
  EXPECT_EQ(board->body.find("Cid"), std::string::npos) << board->body;
  EXPECT_NE(board->body.find("Dee"), std::string::npos) << board->body;
  EXPECT_EQ(client.Get("/replays/" + std::to_string(odd))->status, 404);
  EXPECT_NE(command({"--list-replay-figures", "1"}).out.find("4 times"), std::string::npos);

  // Removing the same id again fails with exit code 1 and an error saying the time does not exist.
  const Run again = command({"--remove-time", std::to_string(odd)});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("there is no verified time " + std::to_string(odd)), std::string::npos)
      << again.err;
  // Track 2 has no stored times, so the listing succeeds and reports a count of 0.
  const Run empty = command({"--list-replay-figures", "2"});
  EXPECT_EQ(empty.code, 0) << empty.err;
  EXPECT_NE(empty.out.find("0 times"), std::string::npos) << empty.out;
}

// Each case must exit with 2 and print the usage, recognised by its --list-replay-figures TRACK
// line. The cases are a non-numeric or zero id, a negative track, and two commands given together.
TEST_P(ModerationCommands, WrongArgumentsEndWithTheUsage) {
  const std::vector<std::string> cases[] = {
      {"--remove-time", "abc"},
      {"--remove-time", "0"},
      {"--list-replay-figures", "-1"},
      {"--list-replay-figures", "1", "--remove-time", "3"},
      {"--remove-name", "Ann", "--remove-time", "3"},
  };
  for (const auto& arguments : cases) {
    const Run run = command(arguments);
    EXPECT_EQ(run.code, 2) << arguments[1];
    EXPECT_NE(run.err.find("--list-replay-figures TRACK"), std::string::npos) << run.err;
  }
}

// The name generator appends the engine's name to each test, so a failure shows which engine ran.
INSTANTIATE_TEST_SUITE_P(BothEngines, ModerationCommands,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return testing::engineName(info.param); });

}  // namespace
}  // namespace scoreserver
