// The machine's facts for the game's folders on Windows.
#include "platform/game_folders.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

// Windows answers access checks on folders by their read-only flag alone,
// which says nothing of the rights a player has in "Program Files": the one
// sure test is to make a file there, which goes again when it is closed.
bool canMakeFilesIn(const std::filesystem::path& folder) {
  const std::filesystem::path probe =
      folder / (L".vantorix-write-test-" + std::to_wstring(GetCurrentProcessId()));
  const HANDLE handle = CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(handle);
  return true;
}

}  // namespace

TGameFolders locateGameFolders(const std::filesystem::path& programFolder) {
  TFolderFacts facts;
  facts.HasData = holdsGameData;
  facts.Writable = canMakeFilesIn;
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && *appData != L'\0')
    facts.AppData = appData;
  return locateGameFolders(programFolder, facts);
}

}  // namespace platform
