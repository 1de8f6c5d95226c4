// The leaderboard page as a browser shows it: headless Chromium loads the page
// of a server that has just taken a score and hands back the document it built.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "online/score_record.h"
#include "test_support.h"

namespace scoreserver {
namespace {

using testing::ChildProcess;
using testing::gameInf;
using testing::InProcessServer;
using testing::readFile;
using testing::TempFolder;
using testing::tokenOf;

// The document after the browser parsed it, or empty when it could not run.
std::string browserDocument(const std::string& url, const TempFolder& folder) {
  ChildProcess browser(
      {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
       "--user-data-dir=" + (folder.path() / "profile").string(), "--dump-dom", url},
      folder.path() / "dom.html", folder.path() / "browser.txt");
  // A bound on a browser that hangs, not a measure of anything.
  if (browser.wait(120) != 0)
    return {};
  return readFile(folder.path() / "dom.html");
}

TEST(Browser, TheLeaderboardPageShowsASubmittedName) {
  TempFolder folder;
  InProcessServer server(folder.path() / "scores.db");
  httplib::Client client("127.0.0.1", server.port());
  // A name that would become markup if it were not escaped.
  const std::string name = "Ann<img src>";
  for (const auto& [player, score] : {std::pair<std::string, int>{"Bob", 300}, {name, 1200}}) {
    const auto version = client.Get("/cgi/version.pl?version&prg=Vantorix");
    ASSERT_TRUE(version);
    const auto stored = client.Get("/cgi/version.pl?hs&prg=Vantorix&inf=" +
                                   gameInf(player, score, tokenOf(version->body)));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200) << stored->body;
  }

  const std::string dom = browserDocument("http://" + server.address() + "/", folder);
  ASSERT_FALSE(dom.empty()) << "chromium did not run (Debian's chromium package is needed): "
                            << readFile(folder.path() / "browser.txt");
  // The name is text of its table cell, first place, and no element came of it.
  const std::size_t ann = dom.find(
      "<td class=\"rank\">1</td><td class=\"name\">Ann&lt;img src&gt;</td>"
      "<td class=\"score\">1200</td>");
  const std::size_t bob = dom.find("<td class=\"name\">Bob</td><td class=\"score\">300</td>");
  EXPECT_NE(ann, std::string::npos) << dom;
  EXPECT_NE(bob, std::string::npos) << dom;
  EXPECT_LT(ann, bob);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_NE(dom.find("<title>Vantorix"), std::string::npos);
}

}  // namespace
}  // namespace scoreserver
