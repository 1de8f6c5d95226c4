/*
 * Turns a submitted UTF-8 name into its single stored spelling, or into a Rejection with status
 * 400. The code points are checked one at a time, and the first one that hides text or changes its
 * direction ends the call. NFC composition and the byte limit follow. The limit is measured on the
 * composed UTF-8, because composing can change the length.
 */
#include "player_name.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

namespace scoreserver {

namespace {

bool hidesOrTurnsText(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      break;
  }
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
         u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
}

// %04X pads to four digits, so 0x41 gives "U+0041"; larger values print in full.
std::string codePoint(UChar32 c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

Checked<std::string> normalizedName(std::string_view utf8Name) {
  const icu::UnicodeString name = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8Name.data(), static_cast<std::int32_t>(utf8Name.size())));
  bool visible = false;
  // moveIndex32 steps over a surrogate pair as one code point, so each character is checked once.
  for (std::int32_t at = 0; at < name.length(); at = name.moveIndex32(at, 1)) {
    const UChar32 c = name.char32At(at);
    if (hidesOrTurnsText(c)) {
      return Rejection{400, "the name holds " + codePoint(c) +
                                ", a character that is invisible or changes the text's direction"};
    }
    visible = visible || !u_isUWhiteSpace(c);
  }
  // An empty name never enters the loop, so it is refused here as well.
  if (!visible)
    return Rejection{400, "the name is only spaces"};

  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* composed = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString normalized;
  if (U_SUCCESS(status))
    normalized = composed->normalize(name, status);
  if (U_FAILURE(status))
    return Rejection{400, "the name cannot be put in Unicode's composed form"};
  std::string result;
  normalized.toUTF8String(result);
  if (result.size() > MaxNameBytes) {
    return Rejection{400, "the name is longer than " + std::to_string(MaxNameBytes) + " bytes"};
  }
  return result;
}

}  // namespace scoreserver
