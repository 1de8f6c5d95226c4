/*
 * Checks how a name's last letter turns round the letter wheel and how adding a letter stops at
 * twelve letters.
 */
#include "players/name_letters.h"

#include <gtest/gtest.h>

TEST(NameLetters, TheArrowsTurnTheLastLetterRoundTheWheel) {
  struct Case {
    const char* name;
    int steps;
    const char* turned;
  };
  // The wheel is A-Z, a-z, 0-9, space: 63 places, so 64 steps turn one; an empty name or a '!'
  // goes to A forward and to space back.
  const Case cases[] = {
      {"", 1, "A"},         {"", -1, " "},     {"Bo", 1, "Bp"},    {"Bo", -1, "Bn"},
      {"BZ", 1, "Ba"},      {"Bz", 1, "B0"},   {"B9", 1, "B "},    {"B ", 1, "BA"},
      {"BA", -1, "B "},     {"Hi!", 1, "HiA"}, {"Hi!", -1, "Hi "}, {"Bo", 0, "Bo"},
      {"Bo", 63 + 1, "Bp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(turnLastLetter(c.name, c.steps), c.turned) << '"' << c.name << "\" by " << c.steps;
  }
}

TEST(NameLetters, AddingStopsAtTwelveLetters) {
  EXPECT_EQ(addNameLetter(""), "A");
  EXPECT_EQ(addNameLetter("Ann"), "AnnA");
  EXPECT_EQ(addNameLetter("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
}
