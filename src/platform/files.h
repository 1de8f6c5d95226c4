#pragma once
// Files of the game folder. The game names its files with "\" separators
// ("Data\data1.oil"); they are opened with "/" below the game folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The game folder joined with a game path; "\" becomes a folder separator.
std::filesystem::path gamePath(const std::filesystem::path& folder, std::string_view name);

// The folder that holds the running program.
std::filesystem::path programFolder();

std::optional<std::string> readTextFile(const std::filesystem::path& file);

// Writes through a temporary file in the same folder, renamed over the old
// file, so a crash or a full disk during the write leaves the last good file
// whole. Throws std::runtime_error naming the file when it cannot be written.
void writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace platform
