// Where a random sequence stands: a sequence given the seed and the draws of
// another goes on exactly as the other does, whatever was drawn from it and
// however many numbers each draw took. A replay takes up the race's random
// sequence this way.
#include <gtest/gtest.h>

#include <vector>

#include "platform/random.h"

TEST(RandomPosition, ASequenceWoundOnToAnothersPlaceGoesOnAsItDoes) {
  TRandomSource played;
  played.SetSeed(2024);
  EXPECT_EQ(played.Seed(), 2024u);
  EXPECT_EQ(played.Draws(), 0u);
  // Ranges of every size, and the floats, which draw more than one number.
  for (int i = 0; i < 500; ++i) {
    played.Random(1 + i * 7919 % 100000);
    played.RandomFloat();
  }
  played.Random(0);
  EXPECT_GT(played.Draws(), 1000u);

  TRandomSource replayed;
  replayed.SetPosition(played.Seed(), played.Draws());
  EXPECT_EQ(replayed.Draws(), played.Draws());
  std::vector<int> expected;
  std::vector<int> got;
  for (int i = 0; i < 200; ++i) {
    expected.push_back(played.Random(360));
    got.push_back(replayed.Random(360));
  }
  EXPECT_EQ(got, expected);

  // Seeding again starts the count again.
  played.SetSeed(7);
  EXPECT_EQ(played.Draws(), 0u);
  EXPECT_EQ(played.Seed(), 7u);
}
