#pragma once
// "Online.cfg" beside the game: where scores are sent, the key they carry,
// and whether the game's web page opens when the game ends. A plain text file
// of "name=value" lines, for example
//
//   server=scores.example.org:8470
//   key=7
//   open_link_at_exit=auto
//   send_replays=yes
//
// A missing file, a missing line or a value that cannot be used leaves the
// default: the local score server and its key. Lines starting with "#" are
// notes; other names are ignored.
#include <filesystem>
#include <string>
#include <string_view>

// "open_link_at_exit": auto opens the page of "play.url" only when it
// answers, yes always, no never. The words are read in any case.
enum class TLinkAtExit { Auto, Yes, No };

struct TOnlineSettings {
  // "host" or "host:port"; requests always go out over http.
  std::string Server;
  char Key;
  TLinkAtExit LinkAtExit = TLinkAtExit::Auto;
  // "send_replays": a race that beats the player's best on a track goes to
  // the server for a verified time (yes, the default) or not (no).
  bool SendReplays = true;
};

TOnlineSettings defaultOnlineSettings();
TOnlineSettings parseOnlineSettings(std::string_view text);
TOnlineSettings loadOnlineSettings(const std::filesystem::path& file);

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional
// ":port": nothing that could carry a path, a query or credentials.
bool isServerAddress(std::string_view server);
