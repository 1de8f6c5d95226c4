// Typefaces where there is no fontconfig (Windows, the browser): the game
// folder's own fonts, so the game looks the same on every machine whatever
// fonts it has.
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/font.h"
#include "platform/program_folder.h"

namespace platform {

FontChoice resolveFont(std::string_view family, bool bold) {
  const BundledFont bundled = bundledFont(family, bold);
  FontChoice choice;
  choice.file = programFolder() / BundledFontFolder / bundled.file;
  choice.family = bundled.family;
  std::error_code error;
  if (!std::filesystem::is_regular_file(choice.file, error)) {
    throw std::runtime_error("No font is installed for \"" + std::string(family) + "\" (" +
                             choice.file.string() + " is missing).");
  }
  return choice;
}

}  // namespace platform
