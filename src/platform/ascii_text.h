#pragma once
// Small text helpers for the names and settings the game reads: the files and
// answers they come from are ASCII where it matters (keys, picture names), so
// no locale takes part.
#include <string>
#include <string_view>

namespace platform {

// `text` with its ASCII letters in lower case; every other byte as it is.
std::string lowerCase(std::string_view text);

// `text` without the blanks (space, tab, CR, LF) at either end.
std::string_view trimmed(std::string_view text);

}  // namespace platform
