#pragma once
// The symbol text of the save files and of a submitted score: any byte text is
// written as symbols of a 32-character alphabet, five bits a symbol, through an
// intermediate bit string of "0" and "1" characters (most significant first).
//
// DecodeText (EncodeText (s)) gives s back exactly when the length of s is a
// multiple of 5; any other length comes back with one byte of code 0 in front.
// Callers that need the exact text pad it to a multiple of 5 first.
#include <cstdint>
#include <string>
#include <string_view>

// Symbol k (counted from 1, as BitGroupToIndex answers) is SymbolAlphabet[k - 1]
// and stands for the 5-bit value k - 1. The table is part of the file format and
// of what the score server decodes: it never changes. Letters that are easily
// mistaken for digits (I, L, O) and U are left out.
inline constexpr std::string_view SymbolAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Up to 8 characters: the character at position i (from 1) sets the bit of
// weight 2^(8 - i) when it is "1"; any other character, and a position the
// text does not reach, gives a 0 bit. Characters past the eighth are ignored.
std::uint8_t BitGroupToByte(std::string_view group);

// Up to 5 characters: the character at position i (from 1) sets the bit of
// weight 2^(5 - i) when it is not "0"; the answer is that value plus 1, a
// symbol index from 1 to 32. Characters past the fifth are ignored.
int BitGroupToIndex(std::string_view group);

std::string BytesToBits(std::string_view text);
// Zeros in front up to a multiple of 5 bits, then one symbol per 5 bits.
std::string BitsToSymbols(std::string_view bits);
// Five bits per symbol; a character that is not in SymbolAlphabet adds nothing.
std::string SymbolsToBits(std::string_view symbols);
// Zeros in front up to a multiple of 8 bits, then one byte per 8 bits.
std::string BitsToBytes(std::string_view bits);

std::string EncodeText(std::string_view text);
std::string DecodeText(std::string_view symbols);
