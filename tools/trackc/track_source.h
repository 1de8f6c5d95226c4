#pragma once
// The readable source of a track (format: assets/tracks/README.md): the
// number of opponents it is raced with, a map of the road grid drawn with
// box-drawing characters, and a list of objects placed in cell units.
#include <stdexcept>
#include <string>
#include <vector>

// A fault in a source, naming the file and line.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, const std::string& message);
};

// One object line: a word, then numbers.
struct SourceObject {
  std::string Kind;
  std::vector<double> Numbers;
  int Line = 0;
};

struct TrackSource {
  std::string File;
  int Opponents = -1;
  // The map rows as Unicode code points, one per cell; row 0 is the top.
  std::vector<std::u32string> Map;
  // The source line of map row 0, for messages.
  int MapLine = 0;
  std::vector<SourceObject> Objects;
};

TrackSource parseTrackSource(const std::string& text, const std::string& file);
TrackSource readTrackSource(const std::string& path);
