/*
 * Tests the play link, the shortcut file "play.url" in the game folder, and the two ways the form
 * opens its URL. OpenPlayLink, the main menu's button, hands the link to the shell without asking
 * anything. OpenPlayLinkAtExit first sends a HEAD request for the link. It opens the link only on
 * a page that answers, unless "Online.cfg" sets open_link_at_exit to yes or no. Each test writes
 * these files into a headless game's folder, calls one method, and reads back what the fake shell
 * was given; scripted loopback servers or the real score server play the page.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "online/loopback_http.h"
#include "online/online_settings.h"
#include "online/score_server_process.h"
#include "support/headless_game.h"

namespace {

using online_testing::ScriptedHttpServer;

TEST(PlayLinkFile, TheGameFolderLinksToTheLocalLeaderboard) {
  // The shipped file must match byte for byte: one section line and one URL line, each ending in
  // "\n", with the address built from the default settings' Server. A "\r" or any extra byte fails
  // the comparison.
  const auto shipped = testing_support::builtGameFile("play.url");
  std::ifstream in(shipped);
  ASSERT_TRUE(in) << shipped;
  std::stringstream text;
  text << in.rdbuf();
  const std::string address = "http://" + defaultOnlineSettings().Server + "/";
  EXPECT_EQ(text.str(), "[InternetShortcut]\nURL=" + address + "\n");

  // The game opens what it ships.
  testing_support::HeadlessGame game({.withData = false});
  // The shipped file is copied rather than written again, so the game is checked against the very
  // format it ships.
  std::filesystem::copy_file(shipped, game.folder() / "play.url");
  game.form().OpenPlayLink();
  ASSERT_EQ(game.form().Shell.Opened().size(), 1U);
  EXPECT_EQ(game.form().Shell.Opened()[0], address);
}

// The main menu's button asks for the page: it opens whether it answers or
// not, whatever the end of the game is set to do.
TEST(PlayLinkFile, TheVisitButtonOpensTheLinkAsItIs) {
  testing_support::HeadlessGame game({.withData = false});
  // Nothing listens on a closed port, so the link opens with no server answering. The
  // open_link_at_exit=no written below shows that this setting does not reach the button.
  const std::string url = "http://127.0.0.1:" + std::to_string(online_testing::closedPort()) + "/";
  std::ofstream(game.folder() / "play.url") << "[InternetShortcut]\nURL=" << url << "\n";
  std::ofstream(game.folder() / "Online.cfg") << "open_link_at_exit=no\n";
  game.form().OpenPlayLink();
  ASSERT_EQ(game.form().Shell.Opened().size(), 1U);
  EXPECT_EQ(game.form().Shell.Opened()[0], url);
}

// The link at the end of the game opens only on a page that answers, unless
// "Online.cfg" says always or never.
class PlayLinkAtExit : public ::testing::Test {
 protected:
  // A fresh game without data for each test; form refers into it, so it is declared after game.
  testing_support::HeadlessGame game{{.withData = false}};
  TForm1& form = game.form();

  // "play.url" pointing at `address`, and "Online.cfg" holding `settings`.
  std::string linkTo(const std::string& address, const std::string& settings) {
    const std::string url = "http://" + address + "/";
    // These lines end in "\r\n", unlike the other tests, so the reader must take both line ends;
    // the returned URL is the one the shell should get.
    std::ofstream(game.folder() / "play.url") << "[InternetShortcut]\r\nURL=" << url << "\r\n";
    std::ofstream(game.folder() / "Online.cfg") << settings;
    return url;
  }
  // True only when exactly one link was opened and it is url.
  bool opened(const std::string& url) {
    return form.Shell.Opened().size() == 1 && form.Shell.Opened()[0] == url;
  }
};

TEST(PlayLinkAtExitByDefault, OpensOnlyWhenThePageAnswers) {
  struct Case {
    const char* what;
    std::string settings;
    std::vector<std::string> replies;
    bool open;
  };
  const std::string page = ScriptedHttpServer::ok("<html>scores</html>");
  const Case cases[] = {
      {"no setting: the page answers", "", {page}, true},
      {"auto: the page answers", "open_link_at_exit=auto\n", {page}, true},
      {"auto: a redirect",
       "open_link_at_exit=auto\n",
       {ScriptedHttpServer::reply("302 Found", "")},
       true},
      {"auto: a server without HEAD answers the GET",
       "open_link_at_exit=auto\n",
       {ScriptedHttpServer::reply("405 Method Not Allowed", ""), page},
       true},
      {"auto: the page is missing",
       "open_link_at_exit=auto\n",
       {ScriptedHttpServer::reply("404 Not Found", "gone")},
       false},
      {"auto: a server error",
       "open_link_at_exit=auto\n",
       {ScriptedHttpServer::reply("500 Internal Server Error", "")},
       false},
      {"auto: no HTTP at all", "open_link_at_exit=auto\n", {"garbage\r\n\r\n"}, false},
      {"auto: the server never answers",
       "open_link_at_exit=auto\n",
       {ScriptedHttpServer::Stall},
       false},
      {"auto, written otherwise", "server=example.org\nopen_link_at_exit = AUTO \n", {page}, true},
      {"a value that means nothing is auto", "open_link_at_exit=maybe\n", {page}, true},
      {"an empty value is auto", "open_link_at_exit=\n", {ScriptedHttpServer::Stall}, false},
  };
  // Each case has its own game and server, so the shell's list and the request log start empty. In
  // the 405 case the HEAD is refused and the GET that follows gets the page, which still counts as
  // answering.
  for (const Case& c : cases) {
    testing_support::HeadlessGame own({.withData = false});
    ScriptedHttpServer server(c.replies);
    const std::string url = "http://" + server.address() + "/board";
    std::ofstream(own.folder() / "play.url") << "[InternetShortcut]\nURL=" << url << "\n";
    std::ofstream(own.folder() / "Online.cfg") << c.settings;
    own.form().OpenPlayLinkAtExit();
    const auto& opened = own.form().Shell.Opened();
    EXPECT_EQ(opened.size(), c.open ? 1U : 0U) << c.what;
    if (c.open && !opened.empty()) {
      EXPECT_EQ(opened[0], url) << c.what;
    }
    // Whether the link opens or not, the first request is a HEAD for the link's own path; "/board"
    // shows the path is kept.
    const auto lines = server.requestLines();
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines[0], "HEAD /board HTTP/1.1") << c.what;
  }
}

// No setting means auto, and a closed port gives no answer, so nothing opens.
TEST_F(PlayLinkAtExit, NoServerNoLink) {
  const std::string url = linkTo("127.0.0.1:" + std::to_string(online_testing::closedPort()), "");
  form.OpenPlayLinkAtExit();
  EXPECT_TRUE(form.Shell.Opened().empty());
  EXPECT_FALSE(opened(url));
}

TEST_F(PlayLinkAtExit, NoNeverOpensNorAsks) {
  ScriptedHttpServer server({ScriptedHttpServer::ok("page")});
  // Both spellings must read as no, the second with a capital and "\r\n". Zero connections shows
  // that no request was even made.
  for (const char* setting : {"open_link_at_exit=no\n", "open_link_at_exit=No\r\n"}) {
    linkTo(server.address(), setting);
    form.OpenPlayLinkAtExit();
  }
  EXPECT_TRUE(form.Shell.Opened().empty());
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(PlayLinkAtExit, YesAlwaysOpensWithoutAsking) {
  // yes opens the link although the port is closed and nothing could answer.
  const std::string url = linkTo("127.0.0.1:" + std::to_string(online_testing::closedPort()),
                                 "open_link_at_exit=yes\n");
  form.OpenPlayLinkAtExit();
  EXPECT_TRUE(opened(url));
}

TEST_F(PlayLinkAtExit, TheRealScoreServersPageAnswers) {
  // The real server's page has to answer the HEAD well enough for the default to open it.
  online_testing::ScoreServerProcess server;
  const std::string url = linkTo(server.address(), "");
  form.OpenPlayLinkAtExit();
  EXPECT_TRUE(opened(url));
}

// The end of the program is where the link opens.
TEST(PlayLinkAtTheEnd, TheGameClosingChecksThePage) {
  // A 404 means the check runs and the link stays shut.
  ScriptedHttpServer server({ScriptedHttpServer::reply("404 Not Found", "")});
  testing_support::HeadlessGame game;
  game.start();
  std::ofstream(game.folder() / "play.url")
      << "[InternetShortcut]\nURL=http://" << server.address() << "/\n";
  // Exactly one connection from FormDestroy shows that closing the form makes the check itself.
  game.form().FormDestroy();
  EXPECT_EQ(server.connections(), 1);
  EXPECT_TRUE(game.form().Shell.Opened().empty());
}

}  // namespace
