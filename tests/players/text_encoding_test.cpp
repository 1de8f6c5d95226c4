#include <gtest/gtest.h>

#include <string>

#include "players/text_encoding.h"

using namespace std::string_literals;

namespace {

// The 5-bit binary form of a symbol value.
std::string fiveBits(int value) {
  std::string bits;
  for (int bit = 4; bit >= 0; --bit)
    bits.push_back(((value >> bit) & 1) != 0 ? '1' : '0');
  return bits;
}

}  // namespace

TEST(TextEncoding, LetterAGoesThroughTenBitsAndComesBackAfterAZeroByte) {
  EXPECT_EQ(BytesToBits("A"), "01000001");
  // Two zeros in front make 00010 00001: the symbols at indices 3 and 2.
  EXPECT_EQ(BitsToSymbols("01000001"), std::string({SymbolAlphabet[2], SymbolAlphabet[1]}));
  EXPECT_EQ(EncodeText("A"), "21");
  EXPECT_EQ(SymbolsToBits("21"), "0001000001");
  EXPECT_EQ(BitsToBytes("0001000001"), "\0A"s);
  EXPECT_EQ(DecodeText("21"), "\0A"s);
}

TEST(TextEncoding, EverySymbolStandsForItsFiveBitValue) {
  for (int value = 0; value < 32; ++value) {
    const std::string symbol(1, SymbolAlphabet[static_cast<std::size_t>(value)]);
    EXPECT_EQ(SymbolsToBits(symbol), fiveBits(value)) << symbol;
    EXPECT_EQ(BitsToSymbols(fiveBits(value)), symbol) << value;
    EXPECT_EQ(BitGroupToIndex(fiveBits(value)), value + 1);
  }
}

// Worked out by hand from the bit rules; these are the lines of the save files.
TEST(TextEncoding, KnownLinesOfTheSaveFiles) {
  const struct {
    std::string text;
    std::string symbols;
  } cases[] = {
      {"", ""},
      {"false", "CSGPRWV5"},
      {"true", "1T74XB5"},  // 32 bits and three zeros in front: 7 symbols
      {"0%%%%", "60JJA995"},
      {"3%%%%", "6CJJA995"},
      {"1000%", "64R30C15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeText(c.text), c.symbols) << c.text;
  }
  EXPECT_EQ(DecodeText("CSGPRWV5"), "false");
  EXPECT_EQ(DecodeText("1T74XB5"), "\0true"s);
}

// A text of n bytes becomes ceil(8n / 5) symbols and comes back exactly when n
// is a multiple of 5, else with one byte of code 0 in front.
TEST(TextEncoding, LengthsAndRoundTrips) {
  const std::string bytes =
      "\xff\x00\x80\x7f"
      "Az%9~ \x01\xfe"s;
  for (std::size_t n = 0; n <= 11; ++n) {
    const std::string text = bytes.substr(0, n);
    const std::string symbols = EncodeText(text);
    EXPECT_EQ(symbols.size(), (8 * n + 4) / 5) << n;
    const std::string expected = n % 5 == 0 ? text : "\0"s + text;
    EXPECT_EQ(DecodeText(symbols), expected) << n;
  }
  EXPECT_EQ(EncodeText("12345").size(), 8U);
  EXPECT_EQ(EncodeText("1234").size(), 7U);
  EXPECT_EQ(DecodeText(EncodeText("1234")), "\0"s + "1234");
}

TEST(TextEncoding, EveryByteValueSurvivesARoundTrip) {
  std::string all;
  for (int code = 0; code < 256; ++code)
    all.push_back(static_cast<char>(code));
  all += "pads";  // 260 bytes, a multiple of 5
  EXPECT_EQ(DecodeText(EncodeText(all)), all);
}

TEST(TextEncoding, ExtremeBytes) {
  EXPECT_EQ(BytesToBits("\xff"), "11111111");
  EXPECT_EQ(BytesToBits("\0"s), "00000000");
  EXPECT_EQ(BitsToBytes("11111111"), "\xff");
  EXPECT_EQ(BitsToBytes("00000000"), "\0"s);
  EXPECT_EQ(BitsToSymbols("11111"), std::string(1, SymbolAlphabet[31]));
  EXPECT_EQ(BitsToSymbols(""), "");
  EXPECT_EQ(BitsToBytes(""), "");
}

TEST(TextEncoding, BitGroupsReadOnlyWhatTheyReach) {
  EXPECT_EQ(BitGroupToByte("10000000"), 128);
  EXPECT_EQ(BitGroupToByte("00000001"), 1);
  EXPECT_EQ(BitGroupToByte("1x1x1x1x"), 170) << "only \"1\" sets a bit";
  EXPECT_EQ(BitGroupToByte("1"), 128) << "positions the group does not reach are 0";
  EXPECT_EQ(BitGroupToByte("111111110000"), 255) << "past the eighth nothing counts";
  EXPECT_EQ(BitGroupToIndex("00000"), 1);
  EXPECT_EQ(BitGroupToIndex("11111"), 32);
  EXPECT_EQ(BitGroupToIndex("x0x0x"), 22) << "anything but \"0\" sets a bit";
  EXPECT_EQ(BitGroupToIndex("1"), 17);
  EXPECT_EQ(BitGroupToIndex(""), 1);
}

TEST(TextEncoding, CharactersOutsideTheAlphabetAreSkipped) {
  EXPECT_EQ(DecodeText("CSG PRW-V5\r\n"), "false");
  EXPECT_EQ(DecodeText("csgprwv"), "") << "lower case is not in the alphabet";
  EXPECT_EQ(DecodeText("\x01\xff ILOU!"), "");
  EXPECT_EQ(SymbolsToBits("?"), "");
}
