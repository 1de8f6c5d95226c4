/*
 * Checks the two stages a submitted record passes through. decodeInf turns the encoded inf
 * parameter back into record text, or into a Rejection with an HTTP status. parseRecord splits
 * that text into seven fields and returns a Submission or a Rejection with a reason. Records are
 * built with buildScoreRecord as the game builds them, so the tests follow its layout. Names are
 * checked for UTF-8 validity, stored in composed form, and refused when they hold invisible or
 * direction-changing characters.
 */
#include "submission.h"

#include <gtest/gtest.h>

#include <string>

#include "online/score_record.h"
#include "players/text_encoding.h"

using namespace std::string_literals;

namespace scoreserver {
namespace {

// The record as the game builds it for these fields.
std::string gameRecord(const std::string& name, std::int32_t score, const std::string& token,
                       const std::string& extra = "", char key = '7') {
  // Fields in the order name, score, key, token, extra; the first test reads them back in that
  // order.
  return buildScoreRecord({name, score, key, token, extra});
}

// A hand-written record, padded like the game's so that only the fault under
// test is wrong.
std::string padded(std::string record) {
  // Appends '0' until the length is a multiple of 5. For example, a 42-byte record gets three
  // zeros and reaches 45; the zeros land in the trailing z field.
  while (record.size() % 5 != 0)
    record.push_back('0');
  return record;
}

TEST(Submission, TheGamesRecordComesBackFieldByField) {
  // Encoded with EncodeText as the game sends it, so decodeInf must return the exact record text.
  const std::string inf = EncodeText(gameRecord("Speedy Ann", 1250, "abc123", "fast car"));
  const Checked<std::string> record = decodeInf(inf);
  ASSERT_TRUE(std::holds_alternative<std::string>(record));
  const Checked<Submission> parsed = parseRecord(std::get<std::string>(record));
  ASSERT_TRUE(std::holds_alternative<Submission>(parsed)) << std::get<Rejection>(parsed).reason;
  const Submission& submission = std::get<Submission>(parsed);
  EXPECT_EQ(submission.name, "Speedy Ann");
  EXPECT_EQ(submission.score, 1250);
  // The key comes back as a string, although the record was built with a char.
  EXPECT_EQ(submission.key, "7");
  EXPECT_EQ(submission.token, "abc123");
  EXPECT_EQ(submission.extra, "fast car");
}

TEST(Submission, EveryPaddingLengthOfTheGameIsAccepted) {
  // Names of 1 to 5 characters give each of the five paddings once.
  for (const std::string name : {"A", "AB", "ABC", "ABCD", "ABCDE"}) {
    // These records skip encoding, because parseRecord takes the record text itself.
    const std::string record = gameRecord(name, 7, "t");
    const Checked<Submission> parsed = parseRecord(record);
    ASSERT_TRUE(std::holds_alternative<Submission>(parsed))
        << record << ": " << std::get<Rejection>(parsed).reason;
    EXPECT_EQ(std::get<Submission>(parsed).name, name);
  }
}

TEST(Submission, TheLargestScoreAndUtf8NamesAreAccepted) {
  // 2147483647 is the largest signed 32-bit value; one more is refused below as too large.
  const Checked<Submission> parsed = parseRecord(gameRecord("Zoë 🏎", 2147483647, "t"));
  ASSERT_TRUE(std::holds_alternative<Submission>(parsed)) << std::get<Rejection>(parsed).reason;
  EXPECT_EQ(std::get<Submission>(parsed).score, 2147483647);
  EXPECT_EQ(std::get<Submission>(parsed).name, "Zoë 🏎");
}

struct InfCase {
  const char* what;
  std::string inf;
  int status;
};

TEST(Submission, GarbageInfIsRefused) {
  const std::string good = EncodeText(gameRecord("Ann", 10, "t"));
  // Most bad inputs are derived from a good one so that only one fault differs: its last letter
  // replaced, its ninth character turned into a blank, or three characters cut so the blocks are
  // not whole. Only an over-long input gets 414 instead of 400.
  const InfCase cases[] = {
      {"empty", "", 400},
      {"a letter outside the alphabet", good.substr(0, good.size() - 1) + "U", 400},
      {"lower case", "abcdefgh", 400},
      {"a blank", good.substr(0, 8) + " " + good.substr(9), 400},
      {"percent-encoded", "%41%42%43%44%45%46%47%48", 400},
      {"not whole blocks", good.substr(0, good.size() - 3), 400},
      {"far too long", std::string(MaxInfLength + 8, 'A'), 414},
  };
  for (const InfCase& c : cases) {
    const Checked<std::string> decoded = decodeInf(c.inf);
    ASSERT_TRUE(std::holds_alternative<Rejection>(decoded)) << c.what;
    EXPECT_EQ(std::get<Rejection>(decoded).status, c.status) << c.what;
    EXPECT_FALSE(std::get<Rejection>(decoded).reason.empty()) << c.what;
  }
}

struct RecordCase {
  const char* what;
  std::string record;
  const char* reasonPart;
};

TEST(Submission, BadRecordsAreRefusedWithTheirReason) {
  // One byte over each limit, so an off-by-one limit would show.
  const std::string longName(MaxNameBytes + 1, 'N');
  const std::string longExtra(MaxExtraBytes + 1, 'x');
  // Each case pairs a record with a fragment its reason must contain. The unpadded hand-written
  // record is 42 bytes. One zero gives 43, which is not a multiple of 5. "xxx" reaches 45 and
  // eight zeros reach 50, yet both are refused for the z field.
  const RecordCase cases[] = {
      {"a \"|\" in the name", gameRecord("Ann|score=99", 10, "t"), "field"},
      {"a \"|\" in the extra text", gameRecord("Ann", 10, "t", "a|b"), "fields"},
      {"an \"=\" in the name", gameRecord("A=nn", 10, "t"), "second \"=\""},
      {"an \"=\" in the extra text", gameRecord("Ann", 10, "t", "x=y"), "second \"=\""},
      {"an empty name", gameRecord("", 10, "t"), "name is empty"},
      {"a name too long", gameRecord(longName, 10, "t"), "name is longer"},
      {"an extra text too long", gameRecord("Ann", 10, "t", longExtra), "add field is longer"},
      {"a name that is not UTF-8", gameRecord("Ann\xff", 10, "t"), "not UTF-8"},
      {"a control character", gameRecord("An\tn", 10, "t"), "control"},
      {"a negative score", gameRecord("Ann", -5, "t"), "whole number"},
      {"a score too large", padded("type=0|name=Ann|score=2147483648|key=7|p=t|add=|z="),
       "too large"},
      {"a score of letters", padded("type=0|name=Ann|score=lots|key=7|p=t|add=|z="),
       "whole number"},
      {"an empty score", padded("type=0|name=Ann|score=|key=7|p=t|add=|z="), "whole number"},
      {"another type", padded("type=1|name=Ann|score=10|key=7|p=t|add=|z="), "type"},
      {"fields out of order", padded("type=0|score=10|name=Ann|key=7|p=t|add=|z="), "field 2"},
      {"a field missing", padded("type=0|name=Ann|score=10|key=7|p=t|z="), "6 fields"},
      {"a field too many", padded("type=0|name=Ann|score=10|key=7|p=t|add=|z=|x="), "more than 7"},
      {"too few fields", padded("type=0|name=Ann|score=10"), "fields instead of 7"},
      {"a length that is not a multiple of 5", "type=0|name=Ann|score=10|key=7|p=t|add=|z=0",
       "multiple of 5"},
      {"padding that is not zeros", "type=0|name=Ann|score=10|key=7|p=t|add=|z=xxx", "z field"},
      {"five zeros of padding", "type=0|name=Ann|score=10|key=7|p=t|add=|z=00000000", "z field"},
      {"a token too long", gameRecord("Ann", 10, std::string(MaxTokenLength + 1, 'p')),
       "p is too long"},
      {"no record at all", "", "fields instead of 7"},
  };
  // Every fault found in the record text gives status 400.
  for (const RecordCase& c : cases) {
    const Checked<Submission> parsed = parseRecord(c.record);
    ASSERT_TRUE(std::holds_alternative<Rejection>(parsed)) << c.what << ": " << c.record;
    const Rejection& rejection = std::get<Rejection>(parsed);
    EXPECT_EQ(rejection.status, 400) << c.what;
    EXPECT_NE(rejection.reason.find(c.reasonPart), std::string::npos)
        << c.what << ": " << rejection.reason;
  }
}

TEST(Submission, NamesAreComposedAndHiddenOrTurningCharactersRefused) {
  // Each pair is the name sent and the name stored. Decomposed input is stored composed, while
  // other scripts and outer spaces are kept as sent.
  const std::pair<std::string, std::string> kept[] = {
      // "e" and a combining acute accent: the same player as the composed "é".
      {"Rene\u0301", "Ren\u00e9"},
      {"Ren\u00e9", "Ren\u00e9"},
      {"\u1100\u1161", "\uac00"},
      {"Zo\u00eb \U0001F3CE", "Zo\u00eb \U0001F3CE"},
      {"\u05e9\u05dc\u05d5\u05dd", "\u05e9\u05dc\u05d5\u05dd"},
      {" Ann ", " Ann "},
  };
  for (const auto& [name, stored] : kept) {
    const auto parsed = parseRecord(gameRecord(name, 10, "t"));
    ASSERT_TRUE(std::holds_alternative<Submission>(parsed)) << std::get<Rejection>(parsed).reason;
    EXPECT_EQ(std::get<Submission>(parsed).name, stored);
  }

  // Each refusal's reason must name the offending code point in U+ form, or say that the name has
  // only spaces.
  const std::pair<std::string, const char*> refused[] = {
      {"nnA\u202e", "U+202E"},        // right-to-left override
      {"\u2067Ann\u2069", "U+2067"},  // right-to-left isolate
      {"A\u200fnn", "U+200F"},        // right-to-left mark
      {"A\u200bnn", "U+200B"},        // zero-width space
      {"A\u200dnn", "U+200D"},        // zero-width joiner
      {"\ufeffAnn", "U+FEFF"},        // byte order mark
      {"A\u00adnn", "U+00AD"},        // soft hyphen
      {"A\u2060nn", "U+2060"},        // word joiner
      {"\u3164", "U+3164"},           // Hangul filler, drawn as nothing
      {"Ann\u0085", "U+0085"},        // a control character above ASCII
      {"Ann\u2028", "U+2028"},        // line separator
      {"Ann\ufdd0", "U+FDD0"},        // a noncharacter
      {"\u3000 ", "only spaces"},
  };
  for (const auto& [name, reason] : refused) {
    const auto parsed = parseRecord(gameRecord(name, 10, "t"));
    ASSERT_TRUE(std::holds_alternative<Rejection>(parsed)) << reason;
    const Rejection& rejection = std::get<Rejection>(parsed);
    EXPECT_EQ(rejection.status, 400);
    EXPECT_NE(rejection.reason.find(reason), std::string::npos) << rejection.reason;
  }
}

TEST(Submission, Utf8Validation) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},
      {"", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x82\xac", true},       // the euro sign
      {"\xf0\x9f\x8f\x8e", true},   // a racing car
      {"\xc3", false},              // cut short
      {"\xc0\xaf", false},          // an overlong "/"
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // past the last code point
      {"\x80", false},              // a continuation byte alone
      {"\xe2\x28\xa1", false},      // a broken continuation
  };
  // The cases cover the empty string, which is valid, and sequences that are cut short, overlong,
  // surrogates, past the last code point, lone continuation bytes and broken continuations.
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(isValidUtf8(text), valid) << text;
}

}  // namespace
}  // namespace scoreserver
