/*
 * Checks how the online settings text is read. It covers the defaults, the server and key values
 * that are taken, those that leave the default, loading from a file, and the send_replays and
 * open_link_at_exit switches. The cases show the rules the parser keeps. Lines are name=value with
 * spaces trimmed and CR LF line ends allowed. Lines starting with # and unknown names are ignored.
 * A later valid line overrides an earlier one, while a later unusable value leaves the earlier
 * setting. A last line without a newline still counts.
 */
#include "online/online_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "online/score_protocol.h"
#include "support/headless_game.h"

namespace {

TEST(OnlineSettings, DefaultsAreTheLocalScoreServer) {
  const TOnlineSettings settings = defaultOnlineSettings();
  EXPECT_EQ(settings.Server, "127.0.0.1:" + std::to_string(DefaultScoreServerPort));
  EXPECT_EQ(settings.Key, DefaultRecordKey);
  // Empty text gives exactly the defaults.
  const TOnlineSettings empty = parseOnlineSettings("");
  EXPECT_EQ(empty.Server, settings.Server);
  EXPECT_EQ(empty.Key, settings.Key);
}

TEST(OnlineSettings, ValuesThatCanBeUsed) {
  struct Case {
    std::string text;
    std::string server;
    char key;
  };
  const std::string home = defaultOnlineSettings().Server;
  const Case cases[] = {
      {"server=scores.example.org:8080\nkey=Q\n", "scores.example.org:8080", 'Q'},
      {"key=Q\r\nserver=10.0.0.5\r\n", "10.0.0.5", 'Q'},
      {"  server =  host-1.lan:1  \n", "host-1.lan:1", DefaultRecordKey},
      {"server=http://scores.example.org/\n", "scores.example.org", DefaultRecordKey},
      {"server=HTTP://scores.example.org:81\n", "scores.example.org:81", DefaultRecordKey},
      {"server=[::1]:8470\n", "[::1]:8470", DefaultRecordKey},
      {"# the club's server\nserver=club.example.net\n", "club.example.net", DefaultRecordKey},
      {"server=a.example\nserver=b.example\n", "b.example", DefaultRecordKey},
      {"colour=red\nkey=%\n", home, '%'},
      {"server=last.example", "last.example", DefaultRecordKey},
  };
  for (const Case& c : cases) {
    const TOnlineSettings settings = parseOnlineSettings(c.text);
    EXPECT_EQ(settings.Server, c.server) << c.text;
    EXPECT_EQ(settings.Key, c.key) << c.text;
  }
}

TEST(OnlineSettings, ValuesThatCannotBeUsedLeaveTheDefault) {
  const std::string home = defaultOnlineSettings().Server;
  // The server is refused for https, a path or query, user credentials, a port above 65535 or one
  // that is empty or not a number, inner spaces, and bad brackets. The key must be one character,
  // and "|", "=" and control characters are refused.
  const char* cases[] = {
      "server=",
      "server=https://secure.example",
      "server=evil.example/steal?x=",
      "server=user:pass@host.example",
      "server=host.example:99999",
      "server=host.example:port",
      "server=host.example:",
      "server=two words",
      "server=[::1",
      "server=[zz]:80",
      "key=",
      "key=QQ",
      "key=|",
      "key==",
      "key=\x01",
      "server",
  };
  for (const char* text : cases) {
    const TOnlineSettings settings = parseOnlineSettings(text);
    EXPECT_EQ(settings.Server, home) << text;
    EXPECT_EQ(settings.Key, DefaultRecordKey) << text;
  }
}

TEST(OnlineSettings, TheFileBesideTheGame) {
  testing_support::TempFolder folder;
  const auto file = folder.path() / "Online.cfg";
  // A missing file gives the defaults.
  EXPECT_EQ(loadOnlineSettings(file).Server, defaultOnlineSettings().Server);
  std::ofstream(file) << "server=scores.example.org:9000\nkey=K\n";
  const TOnlineSettings settings = loadOnlineSettings(file);
  EXPECT_EQ(settings.Server, "scores.example.org:9000");
  EXPECT_EQ(settings.Key, 'K');
}

TEST(OnlineSettings, WhetherBestRacesAreSentToBeVerified) {
  // Only yes and no are read, in any case and with spaces trimmed. "off" and "maybe" are ignored,
  // so "off" keeps the default true and "maybe" keeps an earlier no.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"send_replays=no\n", false},
      {" send_replays = NO \r\n", false},
      {"send_replays=no\nsend_replays=yes\n", true},
      {"send_replays=off\n", true},
      {"send_replays=no\nsend_replays=maybe\n", false},
  };
  for (const auto& [text, send] : cases)
    EXPECT_EQ(parseOnlineSettings(text).SendReplays, send) << text;
}

TEST(OnlineSettings, WhetherTheLinkOpensAtExit) {
  struct Case {
    std::string text;
    TLinkAtExit link;
  };
  // Only auto, yes and no are read, in any case. Empty values, other words, digits and extra words
  // leave the setting as it was.
  const Case cases[] = {
      {"", TLinkAtExit::Auto},
      {"open_link_at_exit=auto\n", TLinkAtExit::Auto},
      {"open_link_at_exit=yes\n", TLinkAtExit::Yes},
      {"open_link_at_exit=no\n", TLinkAtExit::No},
      {" open_link_at_exit =  No \r\n", TLinkAtExit::No},
      {"open_link_at_exit=YES", TLinkAtExit::Yes},
      {"open_link_at_exit=no\nopen_link_at_exit=yes\n", TLinkAtExit::Yes},
      {"# open_link_at_exit=no\n", TLinkAtExit::Auto},
      // Values that mean nothing leave the default.
      {"open_link_at_exit=\n", TLinkAtExit::Auto},
      {"open_link_at_exit=never\n", TLinkAtExit::Auto},
      {"open_link_at_exit=yes please\n", TLinkAtExit::Auto},
      {"open_link_at_exit=1\n", TLinkAtExit::Auto},
      {"open_link_at_exit=no\nopen_link_at_exit=bogus\n", TLinkAtExit::No},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseOnlineSettings(c.text).LinkAtExit, c.link) << c.text;
  EXPECT_EQ(defaultOnlineSettings().LinkAtExit, TLinkAtExit::Auto);

  // The other lines keep working beside it.
  const TOnlineSettings all =
      parseOnlineSettings("server=scores.example.org:81\nopen_link_at_exit=no\nkey=Q\n");
  EXPECT_EQ(all.Server, "scores.example.org:81");
  EXPECT_EQ(all.Key, 'Q');
  EXPECT_EQ(all.LinkAtExit, TLinkAtExit::No);
}

}  // namespace
