#pragma once
// The steps of the save files that differ between the POSIX systems the game
// runs on: making a change in a folder last, taking a name only when it is
// free, and the random source of the temporary files' names.
// files_posix.cpp builds the save files on them.
#include <cstdint>
#include <filesystem>

namespace platform {

// Makes the names in the folder of `file` last (a rename, a new file): on a
// disk, the folder is synced; in the browser, the player's files go to the
// browser's own storage. Answers false with errno set when it failed.
bool syncFolderOf(const std::filesystem::path& file);

// Renames `from` to `to` only when nothing is called `to` yet: false with
// errno EEXIST when the name is taken, or with the system's reason.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// A value from the system's random source, without waiting for one; false
// when none is to be had.
bool systemRandomValue(std::uint32_t& value);

}  // namespace platform
