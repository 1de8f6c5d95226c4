#include "online/online_settings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "online/score_protocol.h"
#include "platform/ascii_text.h"
#include "platform/files.h"

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Five digits at most keep std::stoi within int, so it cannot throw here; "0" and "70000" then
// fail the range.
bool isPort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5)
    return false;
  if (!std::all_of(digits.begin(), digits.end(), isDigit))
    return false;
  const int port = std::stoi(std::string(digits));
  return port >= 1 && port <= 65535;
}

bool isHostName(std::string_view host) {
  if (host.empty() || host.size() > 253)
    return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
  });
}

// Needs at least two characters between the brackets, each a hex digit, colon or dot; "[::1]"
// passes.
bool isBracketedIpv6(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']')
    return false;
  const std::string_view inside = host.substr(1, host.size() - 2);
  return std::all_of(inside.begin(), inside.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
  });
}

// People write the server the way a browser shows it: the scheme and a final
// "/" are accepted and dropped, since requests are always made over http.
std::string_view withoutSchemeAndSlash(std::string_view server) {
  constexpr std::string_view scheme = "http://";
  if (server.size() >= scheme.size()) {
    std::string lower(server.substr(0, scheme.size()));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == scheme)
      server.remove_prefix(scheme.size());
  }
  if (!server.empty() && server.back() == '/')
    server.remove_suffix(1);
  return server;
}

// A key goes into the record between "|key=" and "|p=": a "|" or "=" would
// make the record ambiguous, and anything unprintable would not survive.
bool isRecordKey(std::string_view value) {
  if (value.size() != 1)
    return false;
  const char c = value.front();
  return c > ' ' && c < 127 && c != '|' && c != '=';
}

std::string lowerCase(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::optional<TLinkAtExit> linkAtExit(std::string_view value) {
  const std::string lower = lowerCase(value);
  if (lower == "auto")
    return TLinkAtExit::Auto;
  if (lower == "yes")
    return TLinkAtExit::Yes;
  if (lower == "no")
    return TLinkAtExit::No;
  return std::nullopt;
}

}  // namespace

bool isServerAddress(std::string_view server) {
  if (server.empty())
    return false;
  // For "[::1]:8470" close is 4, the bracketed part is "[::1]" and the rest ":8470" must hold a
  // port.
  if (server.front() == '[') {
    const std::size_t close = server.find(']');
    if (close == std::string_view::npos)
      return false;
    const std::string_view rest = server.substr(close + 1);
    if (!isBracketedIpv6(server.substr(0, close + 1)))
      return false;
    return rest.empty() || (rest.front() == ':' && isPort(rest.substr(1)));
  }
  // An unbracketed address splits at its first colon, so a bare "::1" fails on its empty host
  // part.
  const std::size_t colon = server.find(':');
  if (colon == std::string_view::npos)
    return isHostName(server);
  return isHostName(server.substr(0, colon)) && isPort(server.substr(colon + 1));
}

TOnlineSettings defaultOnlineSettings() {
  TOnlineSettings settings;
  settings.Server =
      std::string(DefaultScoreServerAddress) + ":" + std::to_string(DefaultScoreServerPort);
  settings.Key = DefaultRecordKey;
  return settings;
}

TOnlineSettings parseOnlineSettings(std::string_view text) {
  TOnlineSettings settings = defaultOnlineSettings();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = platform::trimmed(text.substr(0, end));
    // A last line without '\n' takes the rest of the text, which empties it and ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#')
      continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      continue;
    const std::string_view name = platform::trimmed(line.substr(0, equals));
    const std::string_view value = platform::trimmed(line.substr(equals + 1));
    // Names are matched exactly after trimming, so "Server" is ignored; when a name repeats, the
    // last usable value wins.
    if (name == "server") {
      const std::string_view server = withoutSchemeAndSlash(value);
      if (isServerAddress(server))
        settings.Server = std::string(server);
    } else if (name == "key") {
      // Exactly one character: "77" or "|" keeps the previous key.
      if (isRecordKey(value))
        settings.Key = value.front();
    } else if (name == "open_link_at_exit") {
      if (const auto link = linkAtExit(value))
        settings.LinkAtExit = *link;
    } else if (name == "send_replays") {
      // Any word but yes or no, in any case, leaves the previous choice.
      const std::string word = lowerCase(value);
      if (word == "yes" || word == "no")
        settings.SendReplays = word == "yes";
    }
  }
  return settings;
}

TOnlineSettings loadOnlineSettings(const std::filesystem::path& file) {
  const std::optional<std::string> text = platform::readTextFile(file);
  return text ? parseOnlineSettings(*text) : defaultOnlineSettings();
}
