// The game's SubmitScore against stand-in servers and against the real score
// server, as the race-over screen calls it: the score goes in the background,
// and the answer the screen waits for is Sent, or Failed when the screen is to
// say "Can't connect to server!" (tests/online/send_question_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "online/loopback_http.h"
#include "online/score_record.h"
#include "online/score_server_process.h"
#include "players/text_encoding.h"
#include "support/headless_game.h"

namespace {

using online_testing::closedPort;
using online_testing::ScoreServerProcess;
using online_testing::ScriptedHttpServer;
using online_testing::SubmissionStart;

// The first request of every submission, exactly as the scripted server logs it.
const std::string VersionRequestLine = "GET /cgi/version.pl?version&prg=Vantorix HTTP/1.1";

// The record inside a submission's request line.
std::string recordOf(const std::string& requestLine) {
  // Anything else is returned as readable text, so a wrong request shows in the failure message.
  if (requestLine.rfind(SubmissionStart, 0) != 0)
    return "(not a submission: " + requestLine + ")";
  const std::string rest = requestLine.substr(SubmissionStart.size());
  // The encoded record runs to the first space or "&", so the HTTP version and any later parameter
  // are cut off before decoding.
  return DecodeText(rest.substr(0, rest.find_first_of(" &")));
}

// Sends as the race-over screen does and waits for the answer it gets.
TScoreSendState submitAndWait(TForm1& form) {
  // SubmitScore returns at once and the send goes on the sender's thread. TakeAnswer hands the
  // answer back and clears it; a minute bounds the wait and is not the expected time.
  form.SubmitScore();
  EXPECT_TRUE(form.ScoreSender.WaitUntilAnswered(60)) << "no answer within a minute";
  return form.ScoreSender.TakeAnswer();
}

class ScoreSubmissionTest : public ::testing::Test {
 protected:
  // A fresh game without data for each test; form refers into it, so it is declared after game.
  testing_support::HeadlessGame game{{.withData = false}};
  TForm1& form = game.form();

  void SetUp() override {
    // These land in the record as name, score and add.
    form.PlayerName = "Ann";
    form.Score = 1250;
    form.ExtraInfo = "hello";
  }

  void useServer(const std::string& address, const std::string& more = "") {
    // Each call rewrites "Online.cfg"; `more` adds lines such as "key=Q\n".
    std::ofstream(game.folder() / "Online.cfg") << "server=" << address << "\n" << more;
  }
};

TEST_F(ScoreSubmissionTest, SendsTheRecordWithTheTokenOfTheVersionReply) {
  ScriptedHttpServer server(
      {ScriptedHttpServer::ok("OK|Vantorix|1|99|TOKEN|rest"), ScriptedHttpServer::ok("OK|stored")});
  // key=Q replaces the key in the record. The token is the fifth piece, "TOKEN", and "rest" after
  // it is dropped.
  useServer(server.address(), "key=Q\n");
  EXPECT_EQ(submitAndWait(form), TScoreSendState::Sent);

  const auto lines = server.requestLines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0], VersionRequestLine);
  EXPECT_EQ(recordOf(lines[1]), "type=0|name=Ann|score=1250|key=Q|p=TOKEN|add=hello|z=00");
}

TEST_F(ScoreSubmissionTest, AReplyOfJustOkSendsAnEmptyToken) {
  ScriptedHttpServer server({ScriptedHttpServer::ok("OK"), ScriptedHttpServer::ok("")});
  useServer(server.address());
  EXPECT_EQ(submitAndWait(form), TScoreSendState::Sent);

  const auto lines = server.requestLines();
  ASSERT_EQ(lines.size(), 2U);
  // A plain "OK" gives an empty p, and without key= in the settings the record carries key 7.
  EXPECT_EQ(recordOf(lines[1]), "type=0|name=Ann|score=1250|key=7|p=|add=hello|z=00");
}

TEST_F(ScoreSubmissionTest, AVersionReplyWithoutOkSendsNothing) {
  struct Case {
    const char* what;
    std::string reply;
  };
  const Case cases[] = {
      {"another answer", ScriptedHttpServer::ok("Closed for repairs")},
      {"an empty answer", ScriptedHttpServer::ok("")},
      {"an error status, whatever its body",
       ScriptedHttpServer::reply("500 Internal Server Error", "OK|1|2|3|4|")},
      {"a missing page", ScriptedHttpServer::reply("404 Not Found", "OK")},
      {"no HTTP at all", "garbage\r\n\r\n"},
      {"a closed connection", ""},
  };
  // Each case has its own game, and a server with a single reply. One connection shows the
  // submission request never went after a reply without a leading OK, an error status, garbage, or
  // an empty reply.
  for (const Case& c : cases) {
    testing_support::HeadlessGame own({.withData = false});
    ScriptedHttpServer server({c.reply});
    std::ofstream(own.folder() / "Online.cfg") << "server=" << server.address() << "\n";
    EXPECT_EQ(submitAndWait(own.form()), TScoreSendState::Failed) << c.what;
    EXPECT_EQ(server.connections(), 1) << c.what;
  }
}

TEST_F(ScoreSubmissionTest, NoServerSaysSoAndGoesOn) {
  // A closed port fails, and the score on the form is left as it was.
  useServer("127.0.0.1:" + std::to_string(closedPort()));
  EXPECT_EQ(submitAndWait(form), TScoreSendState::Failed);
  EXPECT_EQ(form.Score, 1250);
}

// The token goes eight times into the record once encoded: a token of more
// than 64 characters, or a reply past the client's cap, is no answer at all.
TEST_F(ScoreSubmissionTest, AnOverlongTokenOrReplySendsNothing) {
  struct Case {
    const char* what;
    std::string reply;
  };
  // 64 characters are accepted and 65 are not. The cap case is "OK|a|b|c|T|" (11 bytes) plus
  // MaxBodyBytes - 10, which is MaxBodyBytes + 1 bytes in all. The flood is 64U << 20 bytes.
  const Case cases[] = {
      {"a token of 65 characters",
       ScriptedHttpServer::ok("OK|a|b|c|" + std::string(65, 'T') + "|")},
      {"a token of 4000 characters",
       ScriptedHttpServer::ok("OK|a|b|c|" + std::string(4000, 'T') + "|")},
      {"a reply one byte over the cap",
       ScriptedHttpServer::ok("OK|a|b|c|T|" + std::string(form.IdHTTP1.MaxBodyBytes - 10, 'z'))},
      {"a flood", ScriptedHttpServer::flood(64U << 20, false)},
  };
  for (const Case& c : cases) {
    testing_support::HeadlessGame own({.withData = false});
    ScriptedHttpServer server({c.reply, ScriptedHttpServer::ok("")});
    std::ofstream(own.folder() / "Online.cfg") << "server=" << server.address() << "\n";
    EXPECT_EQ(submitAndWait(own.form()), TScoreSendState::Failed) << c.what;
    // A single connection again: an overlong answer never leads to a submission.
    EXPECT_EQ(server.connections(), 1) << c.what;
  }
}

TEST_F(ScoreSubmissionTest, ATokenOf64CharactersIsSent) {
  const std::string token(64, 'T');
  ScriptedHttpServer server(
      {ScriptedHttpServer::ok("OK|a|b|c|" + token + "|"), ScriptedHttpServer::ok("")});
  useServer(server.address());
  EXPECT_EQ(submitAndWait(form), TScoreSendState::Sent);
  const auto lines = server.requestLines();
  ASSERT_EQ(lines.size(), 2U);
  // Worked: with the 64-character token, the record before padding is 112 characters, so three
  // zeros make 115.
  EXPECT_EQ(recordOf(lines[1]), "type=0|name=Ann|score=1250|key=7|p=" + token + "|add=hello|z=000");
}

// The game's own time-outs, as shipped, end the wait for a server that takes
// the connection and never answers.
TEST_F(ScoreSubmissionTest, AStalledVersionRequestGivesUp) {
  // Nothing here shortens the time-outs; the shipped values alone must end the wait, and it ends
  // as Failed.
  ScriptedHttpServer server({ScriptedHttpServer::Stall});
  useServer(server.address());
  EXPECT_EQ(submitAndWait(form), TScoreSendState::Failed);
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(ScoreSubmissionTest, AStalledSubmissionIsDroppedSilently) {
  ScriptedHttpServer server({ScriptedHttpServer::ok("OK|a|b|c|T|"), ScriptedHttpServer::Stall});
  useServer(server.address());
  // With the token in hand the answer is Sent, though the submission itself stalls. The one-second
  // total time-out only keeps the test short.
  form.IdHTTP1.TotalTimeoutSeconds = 1;
  EXPECT_EQ(submitAndWait(form), TScoreSendState::Sent);
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(ScoreSubmissionTest, TheTimeOutsAreAFewSeconds) {
  // The shipped time-outs must be more than zero and at most ten seconds each.
  EXPECT_GT(form.IdHTTP1.ConnectTimeoutSeconds, 0);
  EXPECT_LE(form.IdHTTP1.ConnectTimeoutSeconds, 10);
  EXPECT_GT(form.IdHTTP1.TotalTimeoutSeconds, 0);
  EXPECT_LE(form.IdHTTP1.TotalTimeoutSeconds, 10);
}

// The whole road: the real score server, started here, takes the game's
// submission and shows the player on its leaderboard.
TEST(ScoreSubmission, TheRealServerListsThePlayer) {
  ScoreServerProcess server;
  testing_support::HeadlessGame game;
  // A started game with data, unlike the fixture's games.
  game.start();
  std::ofstream(game.folder() / "Online.cfg") << "server=" << server.address() << "\n";
  TForm1& form = game.form();
  // Two submissions in turn; the board ranks the higher score first, 4321 before 77.
  for (const auto& [name, score] : {std::pair<std::string, int>{"Speedy Ann", 4321}, {"Bob", 77}}) {
    form.PlayerName = name;
    form.Score = score;
    EXPECT_EQ(submitAndWait(form), TScoreSendState::Sent) << name;
  }

  const THttpResult board = form.IdHTTP1.Get("http://" + server.address() + "/scores.json");
  ASSERT_TRUE(board.Ok) << board.Error;
  // Rank, name and score in one search string check all three together.
  const std::size_t ann = board.Body.find("\"rank\":1,\"name\":\"Speedy Ann\",\"score\":4321,");
  const std::size_t bob = board.Body.find("\"rank\":2,\"name\":\"Bob\",\"score\":77,");
  EXPECT_NE(ann, std::string::npos) << board.Body;
  EXPECT_NE(bob, std::string::npos) << board.Body;

  const THttpResult page = form.IdHTTP1.Get("http://" + server.address() + "/");
  ASSERT_TRUE(page.Ok) << page.Error;
  // The root page shows the name in an HTML table cell.
  EXPECT_NE(page.Body.find("<td class=\"name\">Speedy Ann</td>"), std::string::npos);
}

TEST(ScoreSubmission, TheRealServerRefusesAWrongKeyAndTheGameStaysQuiet) {
  ScoreServerProcess server;
  testing_support::HeadlessGame game({.withData = false});
  // key=Q is not the default key, and the server refuses the record. The game still answers Sent,
  // and the board stays empty.
  std::ofstream(game.folder() / "Online.cfg") << "server=" << server.address() << "\nkey=Q\n";
  game.form().PlayerName = "Mallory";
  game.form().Score = 999999;
  EXPECT_EQ(submitAndWait(game.form()), TScoreSendState::Sent);
  const THttpResult board = game.form().IdHTTP1.Get("http://" + server.address() + "/scores.json");
  ASSERT_TRUE(board.Ok) << board.Error;
  EXPECT_EQ(board.Body, "{\"scores\":[]}\n");
}

}  // namespace
