#pragma once
// The names of the temporary files a save writes beside the file it
// replaces: "<name>.<8 hex digits>.tmp". The file functions of each system
// make them; the start-up clears what a cut-off write left behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view TemporaryEnd = ".tmp";
inline constexpr std::size_t TemporaryDigits = 8;
// How many new names a save tries before it gives up.
inline constexpr int TemporaryTries = 100;

// The temporary name of `file` for a random value.
inline std::filesystem::path temporaryPath(const std::filesystem::path& file, std::uint32_t value) {
  char digits[TemporaryDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value));
  std::filesystem::path temporary = file;
  temporary += "." + std::string(digits) + std::string(TemporaryEnd);
  return temporary;
}

inline bool isTemporaryName(std::string_view name, std::string_view fileName) {
  if (name.size() != fileName.size() + 1 + TemporaryDigits + TemporaryEnd.size() ||
      name.substr(0, fileName.size()) != fileName || name[fileName.size()] != '.' ||
      name.substr(name.size() - TemporaryEnd.size()) != TemporaryEnd) {
    return false;
  }
  const std::string_view digits = name.substr(fileName.size() + 1, TemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace platform
