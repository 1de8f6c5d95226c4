#pragma once
// A player's name as the board shows it: one spelling for what looks the
// same, and nothing that hides or turns text around.
#include <string>
#include <string_view>

#include "submission.h"

namespace scoreserver {

// The name (valid UTF-8) in Unicode's composed form (NFC), so that "é" typed
// as one character or as "e" and an accent is one player. Refused: control
// and format characters (direction overrides and isolates, zero-width
// spaces and joiners, the byte order mark, the soft hyphen), every other
// character Unicode says to draw as nothing, line and paragraph separators,
// noncharacters, and a name of nothing but spaces.
Checked<std::string> normalizedName(std::string_view utf8Name);

}  // namespace scoreserver
