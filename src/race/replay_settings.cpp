/*
 * Reads and writes the player's replay choices as name=value lines. loadReplaySettings reads the
 * file only up to MostReplaySettingsBytes and hands its text to parseReplaySettings, which keeps
 * the defaults for anything it cannot use. saveReplaySettings makes the folder, then writes the
 * text that replaySettingsText builds.
 */
#include "race/replay_settings.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/game_folders.h"

namespace {

std::string_view trimmed(std::string_view text) {
  // Carriage returns count as space, so lines ending in CRLF read the same as lines ending in LF.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && space(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

TReplaySettings parseReplaySettings(std::string_view text) {
  TReplaySettings settings;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // A last line with no newline gets npos, which takes the rest of the text, and the loop then
    // ends on the empty text.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
      continue;
    const std::string name = lowered(trimmed(line.substr(0, equals)));
    const std::string value = lowered(trimmed(line.substr(equals + 1)));
    // Name and value are lowered, so "Ghost = ON" counts. Any other value leaves the setting as it
    // was, and a later usable line overrides an earlier one.
    if (name == "ghost" && (value == "on" || value == "off"))
      settings.Ghost = value == "on";
  }
  return settings;
}

std::string replaySettingsText(const TReplaySettings& settings) {
  return std::string("ghost=") + (settings.Ghost ? "on" : "off") + "\n";
}

TReplaySettings loadReplaySettings(const std::filesystem::path& file) {
  const platform::FileRead read = platform::readFileAtMost(file, MostReplaySettingsBytes);
  if (read.outcome != platform::ReadOutcome::Read)
    return {};
  return parseReplaySettings(read.text);
}

void saveReplaySettings(const std::filesystem::path& file, const TReplaySettings& settings) {
  platform::makePlayerFolder(file.parent_path());
  platform::writeFileAtomically(file, replaySettingsText(settings));
}
