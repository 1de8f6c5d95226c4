#pragma once
// A submitted score as the game sends it: the inf parameter, a symbol text,
// decodes to the score record "type=0|name=...|score=...|key=...|p=...|add=...|z=0..".
// Everything a client can get wrong is refused here with a clear reason,
// before anything is stored.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace scoreserver {

// Limits well above anything the game sends (a name of 12 characters, a short
// free text), so that a query cannot make the server do much work or store much.
inline constexpr std::size_t MaxInfLength = 1024;
inline constexpr std::size_t MaxNameBytes = 64;
inline constexpr std::size_t MaxExtraBytes = 128;
inline constexpr std::size_t MaxTokenLength = 64;

// Why a request is refused: an HTTP status from 400 to 499 and a sentence.
struct Rejection {
  int status = 400;
  std::string reason;
};

template <class T>
using Checked = std::variant<T, Rejection>;

struct Submission {
  std::string name;
  std::int32_t score = 0;
  std::string key;
  std::string token;
  std::string extra;
  // The public key (hexadecimal) whose signature over the record was checked;
  // empty for a submission that came without one.
  std::string owner;
};

// The record inside inf. Only symbols of the alphabet, and a whole number of
// 8-symbol blocks: the game pads its record to a multiple of 5 bytes, which
// encode to exactly 8 symbols each.
Checked<std::string> decodeInf(std::string_view inf);

// The fields of the record, in the game's order, each split once at "=".
// A "|" or "=" inside a value gives extra fields or pieces: the record is
// ambiguous and refused rather than guessed at.
Checked<Submission> parseRecord(std::string_view record);

bool isValidUtf8(std::string_view text);

}  // namespace scoreserver
