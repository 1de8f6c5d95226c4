// The opener on Windows: the shell's "open" verb, which starts the player's
// browser for an http(s) address. Only checked web addresses come here, so no
// program or document can be started through it.
#include "platform/shell.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

bool openWebAddress(const std::string& url) {
  // The address is printable ASCII: each byte is its own wide character.
  const std::wstring wide(url.begin(), url.end());
  const HINSTANCE started =
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecute answers a value above 32 when it started something.
  return reinterpret_cast<INT_PTR>(started) > 32;
}

}  // namespace platform
