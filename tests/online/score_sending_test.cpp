// The score sender on its own, against stand-in servers on the loopback: the
// two requests go out on its thread, it says how the send stands while the
// caller goes on, it hands its answer back once, and it lets go of a server
// that keeps it waiting when it goes away.
#include "online/score_sending.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "online/loopback_http.h"
#include "support/headless_game.h"

namespace {

using online_testing::closedPort;
using online_testing::ScriptedHttpServer;
using online_testing::SubmissionStart;

TScoreToSend scoreFor(const std::string& server, const std::filesystem::path& folder) {
  return {server, DefaultRecordKey, "Ann", 1250, "", folder / "Installation.key"};
}

TEST(ScoreSender, AnswersAsTheVersionReplyDecides) {
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    TScoreSendState answer;
    std::size_t requests;
  };
  const Case cases[] = {
      {"a token, then the score",
       {ScriptedHttpServer::ok("OK|a|b|c|T|"), ScriptedHttpServer::ok("")},
       TScoreSendState::Sent,
       2},
      {"a token, then an error reply to the score",
       {ScriptedHttpServer::ok("OK|a|b|c|T|"), ScriptedHttpServer::reply("500 Oops", "")},
       TScoreSendState::Sent,
       2},
      {"no token", {ScriptedHttpServer::ok("Closed for repairs")}, TScoreSendState::Failed, 1},
      {"an error reply",
       {ScriptedHttpServer::reply("503 Busy", "OK|a|b|c|T|")},
       TScoreSendState::Failed,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempFolder folder;
    ScriptedHttpServer server(c.replies);
    TScoreSender sender;
    ASSERT_TRUE(sender.Start(THttpClient{}, scoreFor(server.address(), folder.path())));
    ASSERT_TRUE(sender.WaitUntilAnswered(60));
    EXPECT_EQ(sender.State(), c.answer);
    EXPECT_EQ(sender.TakeAnswer(), c.answer);
    EXPECT_EQ(sender.State(), TScoreSendState::Idle) << "an answer is handed back once";
    EXPECT_EQ(sender.TakeAnswer(), TScoreSendState::Idle);
    const auto lines = server.requestLines();
    ASSERT_EQ(lines.size(), c.requests);
    if (c.requests == 2) {
      EXPECT_EQ(lines[1].rfind(SubmissionStart, 0), 0U) << lines[1];
    }
  }
}

TEST(ScoreSender, NoServerFails) {
  testing_support::TempFolder folder;
  TScoreSender sender;
  ASSERT_TRUE(sender.Start(THttpClient{},
                           scoreFor("127.0.0.1:" + std::to_string(closedPort()), folder.path())));
  ASSERT_TRUE(sender.WaitUntilAnswered(60));
  EXPECT_EQ(sender.TakeAnswer(), TScoreSendState::Failed);
}

// Start returns while the server still holds its reply; a second score
// waits its turn, and once the answer is taken the next one goes.
TEST(ScoreSender, SendsInTheBackgroundOneScoreAtATime) {
  testing_support::TempFolder folder;
  ScriptedHttpServer server({ScriptedHttpServer::later(2, ScriptedHttpServer::ok("OK|a|b|c|T|")),
                             ScriptedHttpServer::ok(""), ScriptedHttpServer::ok("Closed")});
  TScoreSender sender;
  EXPECT_EQ(sender.State(), TScoreSendState::Idle);
  ASSERT_TRUE(sender.Start(THttpClient{}, scoreFor(server.address(), folder.path())));
  EXPECT_EQ(sender.State(), TScoreSendState::Sending);
  EXPECT_EQ(sender.TakeAnswer(), TScoreSendState::Sending);
  EXPECT_FALSE(sender.Start(THttpClient{}, scoreFor(server.address(), folder.path())));

  ASSERT_TRUE(sender.WaitUntilAnswered(60));
  EXPECT_EQ(sender.TakeAnswer(), TScoreSendState::Sent);
  EXPECT_EQ(server.requestLines().size(), 2U) << "the refused second score never went";

  ASSERT_TRUE(sender.Start(THttpClient{}, scoreFor(server.address(), folder.path())));
  ASSERT_TRUE(sender.WaitUntilAnswered(60));
  EXPECT_EQ(sender.TakeAnswer(), TScoreSendState::Failed);
  EXPECT_EQ(server.requestLines().size(), 3U);
}

// The client's time-outs are copied as they stand when the send starts.
TEST(ScoreSender, KeepsTheClientsTimeOuts) {
  testing_support::TempFolder folder;
  ScriptedHttpServer server({ScriptedHttpServer::later(2, ScriptedHttpServer::ok("OK|a|b|c|T|")),
                             ScriptedHttpServer::ok("")});
  THttpClient impatient;
  impatient.TotalTimeoutSeconds = 0.5;
  TScoreSender sender;
  ASSERT_TRUE(sender.Start(impatient, scoreFor(server.address(), folder.path())));
  impatient.TotalTimeoutSeconds = 60;
  ASSERT_TRUE(sender.WaitUntilAnswered(60));
  EXPECT_EQ(sender.TakeAnswer(), TScoreSendState::Failed);
}

// A server that takes the version request and never answers, with time-outs
// of two minutes: the sender going away (the game ending) abandons the
// request instead of waiting for them, and the score never goes. The bound
// is far above the second the client takes to notice, far below the
// time-outs.
TEST(ScoreSender, GoingAwayAbandonsTheRequestOnItsWay) {
  testing_support::TempFolder folder;
  ScriptedHttpServer server({ScriptedHttpServer::Stall, ScriptedHttpServer::ok("")});
  THttpClient patient;
  patient.ConnectTimeoutSeconds = 120;
  patient.TotalTimeoutSeconds = 120;
  auto sender = std::make_unique<TScoreSender>();
  ASSERT_TRUE(sender->Start(patient, scoreFor(server.address(), folder.path())));
  for (int wait = 0; wait < 1000 && server.connections() == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(server.connections(), 1);
  EXPECT_EQ(sender->State(), TScoreSendState::Sending);

  const auto before = std::chrono::steady_clock::now();
  sender.reset();
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_LT(waited, std::chrono::seconds(60));
  EXPECT_EQ(server.connections(), 1);
}

}  // namespace
