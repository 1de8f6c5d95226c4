/*
 * Parses a track source text line by line into a TrackSource. Lines between "map" and "end" become
 * the map rows, decoded from UTF-8 to one code point per cell. An "opponents" line sets the
 * opponent count, and every other non-blank line becomes an object made of a word and its numbers.
 * Comments after # are cut from all lines outside the map; inside it, only whole lines starting
 * with # are skipped. Each fault throws SourceError with the file name and line number.
 */
#include "track_source.h"

#include <fstream>
#include <sstream>

namespace {

// Decodes UTF-8; a malformed byte becomes U+FFFD, which no map accepts.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t code = byte;
    // The lead byte gives the number of continuation bytes and the high bits of the code; a stray
    // continuation byte (0x80 to 0xBF) is marked -1.
    if (byte >= 0xF0 && byte < 0xF8) {
      extra = 3;
      code = byte & 0x07;
    } else if (byte >= 0xE0) {
      extra = 2;
      code = byte & 0x0F;
    } else if (byte >= 0xC0) {
      extra = 1;
      code = byte & 0x1F;
    } else if (byte >= 0x80) {
      extra = -1;
    }
    // A sequence needs extra bytes after i, so i + extra must still be a valid index; e.g. a
    // three-byte lead at the second-last byte is cut short.
    const bool truncated = extra > 0 && i + static_cast<std::size_t>(extra) >= text.size();
    if (extra < 0 || truncated) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      good = good && (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    out.push_back(good ? code : U'\uFFFD');
    // On a bad continuation only the lead byte is used up, so the next byte is read again as a
    // possible lead.
    i += good ? static_cast<std::size_t>(extra) + 1 : 1;
  }
  return out;
}

std::string stripComment(const std::string& line) {
  const std::size_t hash = line.find('#');
  return hash == std::string::npos ? line : line.substr(0, hash);
}

bool isBlank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

}  // namespace

SourceError::SourceError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

TrackSource parseTrackSource(const std::string& text, const std::string& file) {
  TrackSource source;
  source.File = file;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  bool inMap = false;
  bool mapSeen = false;
  while (std::getline(lines, raw)) {
    ++number;
    // A line ending in CR LF is cut to the same text as one ending in LF.
    if (!raw.empty() && raw.back() == '\r')
      raw.pop_back();
    if (inMap) {
      // The map ends at a line that starts with "end" and has only blanks after it; a blank line
      // inside the map is kept as an empty row.
      if (raw.rfind("end", 0) == 0 && isBlank(raw.substr(3))) {
        inMap = false;
        continue;
      }
      if (!raw.empty() && raw[0] == '#')
        continue;
      if (source.Map.empty())
        source.MapLine = number;
      source.Map.push_back(decodeUtf8(raw));
      continue;
    }
    const std::string line = stripComment(raw);
    if (isBlank(line))
      continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "map") {
      if (mapSeen)
        throw SourceError(file, number, "a second map");
      inMap = mapSeen = true;
      continue;
    }
    // Every word after the first must be read whole by stod, so "3x" or "x" throws an error naming
    // the word.
    std::vector<double> numbers;
    std::string item;
    while (words >> item) {
      std::size_t used = 0;
      double value = 0.0;
      try {
        value = std::stod(item, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used != item.size())
        throw SourceError(file, number, "\"" + item + "\" is not a number");
      numbers.push_back(value);
    }
    // A later opponents line overrides an earlier one, and the value must be whole, so 2.5 is
    // refused.
    if (word == "opponents") {
      if (numbers.size() != 1 || numbers[0] < 1 || numbers[0] > 7 ||
          numbers[0] != static_cast<int>(numbers[0])) {
        throw SourceError(file, number, "opponents takes one whole number from 1 to 7");
      }
      source.Opponents = static_cast<int>(numbers[0]);
      continue;
    }
    // Object words are not checked here; unknown or repeated kinds pass through with their line
    // number for later messages.
    source.Objects.push_back({word, numbers, number});
  }
  // These checks run after the last line, so their messages carry the last line's number.
  if (inMap)
    throw SourceError(file, number, "the map has no \"end\" line");
  if (!mapSeen)
    throw SourceError(file, number, "the source has no map");
  if (source.Opponents < 0)
    throw SourceError(file, number, "the source does not say \"opponents\"");
  return source;
}

TrackSource readTrackSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw SourceError(path, 0, "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parseTrackSource(text.str(), path);
}
