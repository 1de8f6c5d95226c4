// The link file "play.url" beside the program: an Internet shortcut whose
// "URL=" line names the game's web page.
#include <sstream>

#include "app/form.h"
#include "platform/files.h"

void TForm1::OpenPlayLink() {
  const auto contents = platform::readTextFile(GamePath("play.url"));
  if (!contents)
    return;
  std::istringstream lines(*contents);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.rfind("URL=", 0) == 0) {
      Shell.OpenUrl(line.substr(4));
      return;
    }
  }
}
