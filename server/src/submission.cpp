/*
 * Checks what a client sends before anything is stored. decodeInf tests the inf string's length,
 * alphabet and 8-symbol blocks before DecodeText decodes it, and parseRecord splits a decoded
 * record into its fields in a fixed order and validates each. Every failure is a Rejection
 * carrying a status number, 400 unless given, and a sentence for the user, returned through
 * Checked in place of a value. A record that passes becomes a Submission with its name normalized,
 * and isValidUtf8 checks both the name and the add field.
 */
#include "submission.h"

#include <algorithm>
#include <array>
#include <limits>

#include "online/score_protocol.h"
#include "player_name.h"
#include "players/text_encoding.h"

namespace scoreserver {

namespace {

Rejection refuse(std::string reason, int status = 400) {
  return Rejection{status, std::move(reason)};
}

bool isSymbol(char c) {
  return SymbolAlphabet.find(c) != std::string_view::npos;
}

// Refuses bytes 0x00 to 0x1f and 0x7f only; bytes from 0x80 up pass, so UTF-8 is checked
// separately.
bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string quoted(std::string_view text) {
  std::string result(1, '"');
  result.append(text).push_back('"');
  return result;
}

}  // namespace

// Walks one character at a time: the lead byte gives the length and its payload bits, and each
// continuation byte must be 10xxxxxx and adds six bits. For example, é is C3 A9: length 2, value
// 0x03 << 6 | 0x29 = 0xE9.
bool isValidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
      ++at;
      continue;
    }
    if ((lead & 0xe0) == 0xc0) {
      length = 2;
      value = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
      value = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
      value = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text is refused.
    if (at + length > text.size())
      return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xc0) != 0x80)
        return false;
      value = (value << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and values past Unicode's last.
    constexpr std::array<std::uint32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    // smallest is indexed by length: C0 80 decodes to 0, below 0x80, so that two-byte form is
    // refused.
    if (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
      return false;
    }
    at += length;
  }
  return true;
}

Checked<std::string> decodeInf(std::string_view inf) {
  if (inf.empty())
    return refuse("inf is empty");
  // Too long an inf gets status 414 instead of 400, and the length check comes first, so the
  // alphabet scan never runs over an oversized input.
  if (inf.size() > MaxInfLength) {
    return refuse("inf is longer than " + std::to_string(MaxInfLength) + " symbols", 414);
  }
  if (!std::all_of(inf.begin(), inf.end(), isSymbol)) {
    return refuse("inf holds characters outside the symbol alphabet");
  }
  if (inf.size() % 8 != 0)
    return refuse("inf is not a whole number of 8-symbol blocks");
  return DecodeText(inf);
}

Checked<Submission> parseRecord(std::string_view record) {
  // Both checks run on the whole record before it is split, so no field can hold a control
  // character.
  if (record.size() % ScoreRecordBlock != 0) {
    return refuse("the record's length is not a multiple of " + std::to_string(ScoreRecordBlock));
  }
  if (hasControlCharacter(record))
    return refuse("the record holds control characters");

  std::array<std::string_view, ScoreRecordFieldNames.size()> values;
  std::string_view rest = record;
  // Fields must come in ScoreRecordFieldNames order, separated by '|'. The last field takes
  // everything left, so a stray '|' in any value, or one missing earlier, changes the field count
  // and is refused.
  for (std::size_t i = 0; i < ScoreRecordFieldNames.size(); ++i) {
    const std::size_t bar = rest.find('|');
    const bool last = i + 1 == ScoreRecordFieldNames.size();
    if (bar == std::string_view::npos && !last) {
      return refuse("the record has " + std::to_string(i + 1) + " fields instead of " +
                    std::to_string(ScoreRecordFieldNames.size()));
    }
    if (bar != std::string_view::npos && last) {
      return refuse("the record has more than " + std::to_string(ScoreRecordFieldNames.size()) +
                    " fields (a \"|\" inside a value?)");
    }
    const std::string_view field = rest.substr(0, bar);
    rest.remove_prefix(last ? rest.size() : bar + 1);

    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos || field.substr(0, equals) != ScoreRecordFieldNames[i]) {
      return refuse("field " + std::to_string(i + 1) + " is not " +
                    quoted(ScoreRecordFieldNames[i]));
    }
    const std::string_view value = field.substr(equals + 1);
    if (value.find('=') != std::string_view::npos) {
      return refuse("the " + quoted(ScoreRecordFieldNames[i]) + " field holds a second \"=\"");
    }
    values[i] = value;
  }

  const auto [type, name, score, key, token, extra, padding] = values;
  if (type != "0")
    return refuse("the record's type is not 0");
  if (name.empty())
    return refuse("the name is empty");
  if (name.size() > MaxNameBytes) {
    return refuse("the name is longer than " + std::to_string(MaxNameBytes) + " bytes");
  }
  if (!isValidUtf8(name))
    return refuse("the name is not UTF-8 text");
  // The length and UTF-8 checks run on the name as sent; normalizedName's result is what gets
  // stored.
  Checked<std::string> normalized = normalizedName(name);
  if (const auto* rejection = std::get_if<Rejection>(&normalized))
    return *rejection;
  // Ten digits at most keep stoll within range, 9999999999 at the largest, and values above
  // 2147483647 are then refused. A sign or space is not a digit, so negative scores cannot pass.
  if (score.empty() || score.size() > 10 ||
      !std::all_of(score.begin(), score.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return refuse("the score is not a whole number");
  }
  const long long scoreValue = std::stoll(std::string(score));
  if (scoreValue > std::numeric_limits<std::int32_t>::max())
    return refuse("the score is too large");
  if (token.size() > MaxTokenLength)
    return refuse("p is too long");
  if (extra.size() > MaxExtraBytes) {
    return refuse("the add field is longer than " + std::to_string(MaxExtraBytes) + " bytes");
  }
  if (!isValidUtf8(extra))
    return refuse("the add field is not UTF-8 text");
  // The padding must be shorter than one record block and made only of '0', and an empty padding
  // passes.
  if (padding.size() >= ScoreRecordBlock ||
      !std::all_of(padding.begin(), padding.end(), [](char c) { return c == '0'; })) {
    return refuse("the z field is not padding of up to 4 \"0\" characters");
  }

  Submission submission;
  submission.name = std::move(std::get<std::string>(normalized));
  submission.score = static_cast<std::int32_t>(scoreValue);
  // The key is copied as sent, with no check in this function.
  submission.key = std::string(key);
  submission.token = std::string(token);
  submission.extra = std::string(extra);
  return submission;
}

}  // namespace scoreserver
