#pragma once
// Files of the game folder. The game names its files with "\" separators
// ("Data\data1.oil"); they are opened with "/" below the game folder.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The game folder joined with a game path; "\" becomes a folder separator.
std::filesystem::path gamePath(const std::filesystem::path& folder, std::string_view name);

// The whole file; nothing when it is missing or cannot be read.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

enum class ReadOutcome {
  // text holds the whole file.
  Read,
  // There is nothing of that name.
  Missing,
  // text holds the first `limit` bytes; the file goes on past them.
  TooLarge,
  // Something of that name is there but cannot be read as a file (a
  // folder, a link to nowhere, a read error); reason says why.
  Failed,
};

struct FileRead {
  ReadOutcome outcome = ReadOutcome::Missing;
  std::string text;
  std::string reason;
};

// Reads a plain file, at most `limit` bytes of it. Only a name that is not
// there at all is Missing. A FIFO or a device is Failed without waiting on
// it.
FileRead readFileAtMost(const std::filesystem::path& file, std::size_t limit);

// Writes through a temporary file of a new name in the same folder, made by
// this write (an existing file or link is never opened), synced and renamed
// over the old file, and then syncs the folder: a crash, a power cut or a
// full disk during the write leaves the last good file whole. The file gets
// `permissions` (less the umask) from its first byte on. Throws
// std::runtime_error naming the file when it cannot be written; the
// temporary file is removed again.
void writeFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);

// Removes the temporary files of `file` that writes cut off by the end of
// the process left behind.
void removeLeftoverTemporaries(const std::filesystem::path& file);

enum class CopyOutcome { Made, AlreadyThere, Failed };

struct CopyResult {
  CopyOutcome outcome = CopyOutcome::Failed;
  // Failed: why.
  std::string reason;
};

// Keeps the file as it is now under the name `copy` beside it, unless that
// name is taken already: what is there is never written over. The copy is a
// second name of the same bytes where the file system allows it (the game
// only ever replaces its files, never writes into them), and a synced copy
// of the bytes where it does not.
CopyResult keepCopy(const std::filesystem::path& file, const std::filesystem::path& copy);

}  // namespace platform
