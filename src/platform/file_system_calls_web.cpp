// The save files' system steps in the browser. The files live in memory
// while the page runs; the player's folder is mounted on the browser's
// IndexedDB (web/pre.js), and a change lasts once it is copied there.
#include <emscripten.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/file_system_calls.h"

// Copies the mounted folders to IndexedDB in the background. One copy at a
// time: a save made while one is on its way asks for one more after it,
// which then takes that save too. Module.playerFilesFlushing tells the
// page's tests when the last copy is done.
EM_JS(void, flushPlayerFilesToBrowser, (), {
  if (Module.playerFilesFlushing) {
    Module.playerFilesFlushAgain = true;
    return;
  }
  Module.playerFilesFlushing = true;
  FS.syncfs(
      false, function flushed(error) {
        if (error)
          err("The player files could not be kept in the browser: " + error);
        if (Module.playerFilesFlushAgain) {
          Module.playerFilesFlushAgain = false;
          FS.syncfs(false, flushed);
          return;
        }
        Module.playerFilesFlushing = false;
      });
});

namespace platform {

bool syncFolderOf(const std::filesystem::path&) {
  flushPlayerFilesToBrowser();
  return true;
}

// Nothing else writes the page's files while the game runs, and it runs on
// one thread: the name cannot be taken between the look and the rename.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// The browser's crypto API, which never waits.
bool systemRandomValue(std::uint32_t& value) {
  return ::getentropy(&value, sizeof value) == 0;
}

}  // namespace platform
