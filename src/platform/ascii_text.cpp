/*
 * Lower-cases and trims by comparing bytes with ASCII letters and blanks directly, so the result
 * never depends on the C locale.
 */
#include "platform/ascii_text.h"

#include <algorithm>

namespace platform {

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    // Only 'A' to 'Z' move; any other byte, a UTF-8 one included, stays as it is.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace platform
