/*
 * Turns source text into a tree of SourceLine records and gives those records checked access to
 * their arguments. parseSource reads lines, splitWords breaks each line into words, and
 * indentation decides which earlier line a new one nests under. The argument helpers then throw
 * SourceError naming the file and line for any bad value, so callers can use what they return
 * without further checks.
 */
#include "source_tree.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace soundgen {

SourceError::SourceError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}

void SourceLine::fail(const std::string& message) const {
  throw SourceError(file, number, message);
}

void SourceLine::expectArgs(std::size_t min, std::size_t max) const {
  if (args.size() < min || args.size() > max) {
    const std::string count =
        min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
    // For example, expectArgs(2, 2) on a line with one argument fails with "takes 2 values, not
    // 1".
    fail("\"" + key + "\" takes " + count + " value" + (max == 1 ? "" : "s") + ", not " +
         std::to_string(args.size()));
  }
}

double SourceLine::real(std::size_t index, double min, double max, const std::string& what) const {
  if (index >= args.size())
    fail("\"" + key + "\" lacks the " + what);
  double value = 0;
  if (!parseNumber(args[index], value))
    fail("the " + what + " \"" + args[index] + "\" is not a number");
  if (value < min || value > max) {
    fail("the " + what + " " + args[index] + " lies outside " + formatNumber(min) + " to " +
         formatNumber(max));
  }
  return value;
}

int SourceLine::integer(std::size_t index, int min, int max, const std::string& what) const {
  // The range is checked through real first, so "70" against a maximum of 60 reports the range,
  // while "3.5" passes it and fails here as not whole.
  const double value = real(index, min, max, what);
  if (value != std::floor(value))
    fail("the " + what + " " + args[index] + " is not a whole number");
  return static_cast<int>(value);
}

std::vector<std::string> SourceLine::words() const {
  std::vector<std::string> all{key};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

std::string formatNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

bool parseNumber(const std::string& word, double& value) {
  if (word.empty())
    return false;
  const char* first = word.data();
  // from_chars does not take a leading plus sign, so it is skipped here. The end-pointer test
  // rejects trailing text such as "3x", and isfinite rejects "inf" and "nan".
  if (*first == '+')
    ++first;
  const char* last = word.data() + word.size();
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

namespace {

std::vector<std::string> splitWords(const std::string& text, const std::string& file, int line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == '#') {
      // A "#" ends the line only at the start of a word. Inside a bare word the scan below stops
      // only at spaces and quotes, so "F#4" stays whole.
      break;
    } else if (c == '"') {
      const auto close = text.find('"', i + 1);
      if (close == std::string::npos)
        throw SourceError(file, line, "a quote is not closed");
      words.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      // A quote right after a bare word ends that word and opens a quoted one.
      const auto end = text.find_first_of(" \"", i);
      words.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
      i = end == std::string::npos ? text.size() : end;
    }
  }
  return words;
}

}  // namespace

std::vector<SourceLine> parseSource(std::istream& in, const std::string& file) {
  std::vector<SourceLine> top;
  // The chain of open lines, each with its indentation; the innermost last.
  std::vector<std::pair<std::size_t, SourceLine*>> open;
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (!text.empty() && text.back() == '\r')
      text.pop_back();
    if (text.find('\t') != std::string::npos) {
      throw SourceError(file, number, "tabs are not allowed; indent with spaces");
    }
    auto words = splitWords(text, file, number);
    if (words.empty())
      continue;
    const std::size_t indent = text.find_first_not_of(' ');
    SourceLine line;
    line.file = file;
    line.number = number;
    line.key = words.front();
    line.args.assign(words.begin() + 1, words.end());
    // Closes every open line indented as deep or deeper, so the new line becomes a child of the
    // nearest shallower one. For example, after "layer" at 0 and "wave" at 2, a line at 2 is a
    // sibling of "wave" and a line at 0 is a new top line.
    while (!open.empty() && open.back().first >= indent)
      open.pop_back();
    std::vector<SourceLine>& siblings = open.empty() ? top : open.back().second->children;
    siblings.push_back(std::move(line));
    // The stored pointers stay valid: any element of `siblings` that was open was popped above, so
    // if this push reallocates the vector, nothing still referenced moves.
    open.emplace_back(indent, &siblings.back());
  }
  return top;
}

std::vector<SourceLine> readSourceFile(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return parseSource(in, path);
}

}  // namespace soundgen
