// Links in the browser: a new tab of the player's own browser.
#include <emscripten.h>

#include "platform/shell.h"

// noopener: the score server's page gets no handle on the game's page; the
// browser then answers null whether the tab opened or not.
EM_JS(void, openInNewTab, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener"); });

namespace platform {

bool openWebAddress(const std::string& url) {
  openInNewTab(url.c_str());
  return true;
}

}  // namespace platform
