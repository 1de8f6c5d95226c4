/*
 * Tests the helpers behind a score submission. They accept the version reply and take its token,
 * build the "|"-separated score record, and form the two request URLs. Records are padded with "0"
 * after "z=" to a multiple of five characters. The tests check that every padding survives
 * EncodeText and DecodeText, and that 50 characters encode to 80.
 */
#include "online/score_record.h"

#include <gtest/gtest.h>

#include <string>

#include "online/score_protocol.h"
#include "players/text_encoding.h"

namespace {

TEST(ScoreRecord, OnlyARepliesBeginningWithOkAreAccepted) {
  // A case-sensitive prefix test: "OKAY" passes, while "ok..." and " OK" do not.
  const std::pair<std::string, bool> cases[] = {
      {"OK", true}, {"OK|1|2|3|abc|", true},  {"OKAY", true}, {"", false},
      {"O", false}, {"ok|1|2|3|abc|", false}, {" OK", false}, {"Error", false},
  };
  for (const auto& [reply, accepted] : cases)
    EXPECT_EQ(versionReplyAccepted(reply), accepted) << reply;
}

TEST(ScoreRecord, TheTokenIsTheFifthPiece) {
  // The token is what lies between the fourth "|" and the fifth; without a fifth "|" it is empty.
  // A newline is no separator.
  const std::pair<std::string, std::string> cases[] = {
      {"OK", ""},
      {"OK|a|b|c", ""},
      {"OK|a|b|c|d", ""},  // four "|": the fifth round finds none
      {"OK|a|b|c|d|", "d"},
      {"OK|a|b|c|token|e|f", "token"},
      {"OK|||||", ""},
      {"OK|a|b|c||", ""},
      {"OK|Vantorix|1|1700000000|0123456789abcdef|", "0123456789abcdef"},
      {"OK\n|a|b|c|d e|", "d e"},
  };
  for (const auto& [reply, token] : cases)
    EXPECT_EQ(versionReplyToken(reply), token) << reply;
}

TEST(ScoreRecord, FieldsInOrderPaddedToAMultipleOfFive) {
  struct Case {
    TScoreRecordFields fields;
    std::string record;
  };
  // Worked: "type=0|name=Ann|score=1250|key=Q|p=TOKEN|add=hello|z=" has 53 characters, so two
  // zeros bring it to 55. The Anna record with score 10000 and empty p and add has 45 characters
  // and takes none.
  const Case cases[] = {
      {{"Ann", 1250, 'Q', "TOKEN", "hello"},
       "type=0|name=Ann|score=1250|key=Q|p=TOKEN|add=hello|z=00"},
      // Already a multiple of 5: nothing after "|z=".
      {{"Anna", 10000, '7', "", ""}, "type=0|name=Anna|score=10000|key=7|p=|add=|z="},
      {{"Anna", 1, '7', "", ""}, "type=0|name=Anna|score=1|key=7|p=|add=|z=0000"},
      {{"Anna", 10, '7', "", ""}, "type=0|name=Anna|score=10|key=7|p=|add=|z=000"},
      {{"Anna", 100, '7', "", ""}, "type=0|name=Anna|score=100|key=7|p=|add=|z=00"},
      // Nothing is escaped.
      {{"A|b=c", 5, '7', "t", "x|y"}, "type=0|name=A|b=c|score=5|key=7|p=t|add=x|y|z=0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildScoreRecord(c.fields), c.record);
    EXPECT_EQ(c.record.size() % 5, 0U) << c.record;
  }
}

TEST(ScoreRecord, ATwelveCharacterNameGivesEightySymbols) {
  const std::string record = buildScoreRecord({"ABCDEFGHIJKL", 0, '7', "", ""});
  // 49 characters and one "0".
  EXPECT_EQ(record, "type=0|name=ABCDEFGHIJKL|score=0|key=7|p=|add=|z=0");
  // Fifty characters in and eighty out: eight encoded characters for every five.
  EXPECT_EQ(record.size(), 50U);
  const std::string inf = EncodeText(record);
  EXPECT_EQ(inf.size(), 80U);
  EXPECT_EQ(DecodeText(inf), record);
}

TEST(ScoreRecord, TheRecordSurvivesTheEncodingForEveryPadding) {
  // Lengths run from 42 characters for "A" up to 46, so the padding takes 3, 2, 1, 0 and 4 zeros,
  // and each of the five paddings is tried once.
  for (const std::string name : {"A", "AB", "ABC", "ABCD", "ABCDE"}) {
    const std::string record = buildScoreRecord({name, 42, '7', "tok", ""});
    EXPECT_EQ(DecodeText(EncodeText(record)), record) << name;
  }
}

TEST(ScoreRecord, AddressesOnTheConfiguredServer) {
  // The server is put into the URL as given, host and port alike.
  EXPECT_EQ(versionRequestUrl("127.0.0.1:8470"),
            "http://127.0.0.1:8470/cgi/version.pl?version&prg=Vantorix");
  EXPECT_EQ(scoreSubmissionUrl("scores.example.org", "0A1B"),
            "http://scores.example.org/cgi/version.pl?hs&prg=Vantorix&inf=0A1B");
}

}  // namespace
