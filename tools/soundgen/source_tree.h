#pragma once
// The common shape of the sound and music sources: lines of words, nested by
// indentation. A line's first word is its key; a line indented deeper than
// the one before belongs to it. A word that starts with "#" starts a comment
// (inside a word it is a sharp, as in "F#4"); a word in double quotes may hold
// spaces.
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace soundgen {

// Every error in a source names the file and the line.
class SourceError : public std::runtime_error {
 public:
  SourceError(const std::string& file, int line, const std::string& message);
};

struct SourceLine {
  std::string file;
  int number = 0;
  std::string key;
  std::vector<std::string> args;
  std::vector<SourceLine> children;

  [[noreturn]] void fail(const std::string& message) const;

  // Argument access with range checks; `what` names the value in messages.
  void expectArgs(std::size_t min, std::size_t max) const;
  double real(std::size_t index, double min, double max, const std::string& what) const;
  int integer(std::size_t index, int min, int max, const std::string& what) const;
  // The key and the arguments, as one list of words.
  std::vector<std::string> words() const;
};

std::vector<SourceLine> parseSource(std::istream& in, const std::string& file);
std::vector<SourceLine> readSourceFile(const std::string& path);

// Parses a whole word as a number; false when it is not one.
bool parseNumber(const std::string& word, double& value);
// A number as a source would write it: "-40", "0.5".
std::string formatNumber(double value);

}  // namespace soundgen
