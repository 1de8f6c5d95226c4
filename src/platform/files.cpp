/*
 * Turns game paths into file paths, reads whole files, and sweeps away the temporary files that
 * cut-off atomic writes left beside a file.
 */
#include "platform/files.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/temporary_files.h"

namespace platform {

std::filesystem::path gamePath(const std::filesystem::path& folder, std::string_view name) {
  std::string relative(name);
  // Turned before joining, so "Data\data1.oil" opens folder/Data/data1.oil on POSIX systems too.
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return folder / relative;
}

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  // Only a broken read fails; an empty file gives an empty string.
  if (in.bad())
    return std::nullopt;
  return contents.str();
}

void removeLeftoverTemporaries(const std::filesystem::path& file) {
  const std::string fileName = file.filename().string();
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::error_code error;
  // A folder that cannot be listed ends the sweep quietly, and a failed removal is skipped, so
  // that leftover stays until a later sweep.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (isTemporaryName(entry->path().filename().string(), fileName)) {
      std::error_code ignored;
      std::filesystem::remove(entry->path(), ignored);
    }
  }
}

}  // namespace platform
