/*
 * Turns byte text into symbols of SymbolAlphabet and back through a string of "0" and "1"
 * characters: EncodeText runs BytesToBits then BitsToSymbols, and DecodeText runs SymbolsToBits
 * then BitsToBytes. Each grouping step puts zero bits in front up to a whole group. So one byte (8
 * bits) becomes 10 bits and 2 symbols, and those decode to 16 bits and 2 bytes, the first of them
 * 0. Five bytes (40 bits) make 8 symbols and come back exactly.
 */
#include "players/text_encoding.h"

#include <array>

namespace {

static_assert(SymbolAlphabet.size() == 32, "five bits a symbol need 32 symbols");

constexpr int NotASymbol = -1;

// The 5-bit value of every byte, or NotASymbol.
constexpr std::array<int, 256> symbolValues() {
  // Every byte starts as NotASymbol, so only the 32 alphabet characters get a value.
  std::array<int, 256> values{};
  for (int& value : values)
    value = NotASymbol;
  for (std::size_t k = 0; k < SymbolAlphabet.size(); ++k) {
    // The index goes through unsigned char so that every char lands in 0 to 255.
    values[static_cast<unsigned char>(SymbolAlphabet[k])] = static_cast<int>(k);
  }
  return values;
}

constexpr std::array<int, 256> SymbolValues = symbolValues();

// Distinct characters make the table above map each symbol back to exactly one value. A failing
// check stops the build.
constexpr bool alphabetIsSound() {
  for (std::size_t i = 0; i < SymbolAlphabet.size(); ++i) {
    const char c = SymbolAlphabet[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
      return false;
    for (std::size_t j = i + 1; j < SymbolAlphabet.size(); ++j) {
      if (SymbolAlphabet[j] == c)
        return false;
    }
  }
  return true;
}
static_assert(alphabetIsSound(), "32 distinct upper-case letters and digits");

// The bit string with "0" characters in front up to a multiple of groupSize.
std::string padFront(std::string_view bits, std::size_t groupSize) {
  // The outer modulo leaves a full group unpadded: 8 bits in groups of 5 gain 2 zeros, while 10
  // bits gain (5 - 0) % 5 = 0.
  const std::size_t missing = (groupSize - bits.size() % groupSize) % groupSize;
  std::string padded(missing, '0');
  padded.append(bits);
  return padded;
}

}  // namespace

std::uint8_t BitGroupToByte(std::string_view group) {
  unsigned value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    value <<= 1;
    if (i < group.size() && group[i] == '1')
      value |= 1U;
  }
  return static_cast<std::uint8_t>(value);
}

int BitGroupToIndex(std::string_view group) {
  int value = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    value <<= 1;
    if (i < group.size() && group[i] != '0')
      value |= 1;
  }
  // The answer counts from 1, so BitsToSymbols subtracts 1 again before indexing the alphabet.
  return value + 1;
}

std::string BytesToBits(std::string_view text) {
  std::string bits;
  bits.reserve(text.size() * 8);
  for (const char c : text) {
    // Through unsigned char: bytes from 128 up are not negative numbers here.
    const unsigned byte = static_cast<unsigned char>(c);
    for (int bit = 7; bit >= 0; --bit)
      bits.push_back(((byte >> bit) & 1U) != 0 ? '1' : '0');
  }
  return bits;
}

std::string BitsToSymbols(std::string_view bits) {
  const std::string padded = padFront(bits, 5);
  const std::string_view all(padded);
  std::string symbols;
  symbols.reserve(padded.size() / 5);
  for (std::size_t at = 0; at < all.size(); at += 5) {
    const int index = BitGroupToIndex(all.substr(at, 5));
    symbols.push_back(SymbolAlphabet[static_cast<std::size_t>(index - 1)]);
  }
  return symbols;
}

std::string SymbolsToBits(std::string_view symbols) {
  std::string bits;
  bits.reserve(symbols.size() * 5);
  for (const char c : symbols) {
    const int value = SymbolValues[static_cast<unsigned char>(c)];
    // Skipping a foreign character, such as a CR or a space, shifts every following bit. The line
    // still decodes, but to other bytes.
    if (value == NotASymbol)
      continue;
    for (int bit = 4; bit >= 0; --bit)
      bits.push_back(((value >> bit) & 1) != 0 ? '1' : '0');
  }
  return bits;
}

std::string BitsToBytes(std::string_view bits) {
  const std::string padded = padFront(bits, 8);
  const std::string_view all(padded);
  std::string bytes;
  bytes.reserve(padded.size() / 8);
  for (std::size_t at = 0; at < all.size(); at += 8) {
    bytes.push_back(static_cast<char>(BitGroupToByte(all.substr(at, 8))));
  }
  return bytes;
}

std::string EncodeText(std::string_view text) {
  return BitsToSymbols(BytesToBits(text));
}

std::string DecodeText(std::string_view symbols) {
  return BitsToBytes(SymbolsToBits(symbols));
}
