/*
 * Tests the profile table one call at a time: names lose only their outer spaces, adding fills the
 * next slot with a new player and makes it current until MaxProfiles are in use, and deleting
 * closes the gap, moves the current and highlighted indices and leaves the freed slot a new
 * player.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/player_profile.h"

namespace {

// Profiles named "A", "B", ... with progress that tells them apart in every field.
TProfileTable namedProfiles(std::int32_t count) {
  TProfileTable profiles{};
  for (std::int32_t i = 0; i < count; ++i) {
    // Every field is offset by i, so each slot differs from all others in every field and a moved
    // profile is told apart by any of them.
    profiles[static_cast<std::size_t>(i)] = {
        std::string(1, static_cast<char>('A' + i)), 3 + i, 4 + i, 100 * i, 700 + i, 1 + i};
  }
  return profiles;
}

// Only the first count slots are read, so the slot freed by a deletion is never among the names.
std::vector<std::string> namesInUse(const TProfileTable& profiles, std::int32_t count) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i)
    names.push_back(profiles[static_cast<std::size_t>(i)].Name);
  return names;
}

}  // namespace

TEST(PlayerProfile, NameFromEditDropsOuterSpacesOnly) {
  EXPECT_EQ(nameFromEdit("   Word  "), "Word");
  EXPECT_EQ(nameFromEdit("Big Al"), "Big Al");
  EXPECT_EQ(nameFromEdit("    "), "");
  EXPECT_EQ(nameFromEdit(""), "");
  EXPECT_FALSE(nameCanBeConfirmed("   "));
  EXPECT_FALSE(nameCanBeConfirmed(""));
  EXPECT_TRUE(nameCanBeConfirmed("  x"));
}

TEST(PlayerProfile, AddFillsTheNextSlotWithANewPlayerUntilTenExist) {
  TProfileTable profiles{};
  std::int32_t count = 0;
  std::int32_t current = 0;
  for (std::int32_t i = 0; i < MaxProfiles; ++i) {
    const std::string name(1, static_cast<char>('A' + i));
    ASSERT_TRUE(addProfile(profiles, count, current, name));
    EXPECT_EQ(count, i + 1);
    EXPECT_EQ(current, i);
    TPlayerProfile expected;
    expected.Name = name;
    EXPECT_EQ(profiles[static_cast<std::size_t>(i)], expected);
  }
  const TProfileTable full = profiles;
  // A full table refuses the eleventh and leaves the table, count and current exactly as they
  // were.
  EXPECT_FALSE(addProfile(profiles, count, current, "Eleventh"));
  EXPECT_EQ(count, MaxProfiles);
  EXPECT_EQ(current, MaxProfiles - 1);
  EXPECT_EQ(profiles, full);
}

TEST(PlayerProfile, DeleteMovesLaterProfilesDownAndFollowsTheCurrentOne) {
  const struct {
    const char* what;
    std::int32_t count, current, highlighted;
    std::vector<std::string> namesAfter;
    std::int32_t currentAfter, highlightedAfter;
  } cases[] = {
      {"a middle one before the current", 3, 2, 1, {"A", "C"}, 1, 1},
      {"the current last one: the one before", 3, 2, 2, {"A", "B"}, 1, 1},
      {"the current one, not last: the next one", 3, 0, 0, {"B", "C"}, 0, 0},
      {"the first while the last is current", 3, 2, 0, {"B", "C"}, 1, 0},
      {"the last while the first is current", 3, 0, 2, {"A", "B"}, 0, 1},
      {"one after the current", 4, 1, 2, {"A", "B", "D"}, 1, 2},
      {"the only one", 1, 0, 0, {}, 0, 0},
      {"the last of ten", 10, 9, 9, {"A", "B", "C", "D", "E", "F", "G", "H", "I"}, 8, 8},
  };
  // The cases give the rule: deleting before the current moves it down one; deleting the current
  // keeps its index, now the next player, unless it was last; the highlight stays unless it was on
  // the last slot. For example four profiles, current 1, delete 2: A, B, D, current 1, highlight 2
  // now on D.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProfileTable profiles = namedProfiles(c.count);
    const TProfileTable before = profiles;
    std::int32_t count = c.count;
    std::int32_t current = c.current;
    std::int32_t highlighted = c.highlighted;
    deleteProfile(profiles, count, current, highlighted);
    EXPECT_EQ(count, c.count - 1);
    EXPECT_EQ(namesInUse(profiles, count), c.namesAfter);
    EXPECT_EQ(current, c.currentAfter);
    EXPECT_EQ(highlighted, c.highlightedAfter);
    // Every profile moves with all of its progress; the freed slot is a new player.
    for (std::int32_t slot = 0; slot < count; ++slot) {
      const auto at = static_cast<std::size_t>(slot);
      // Slots below the deleted one keep theirs and later slots hold the next one's: deleting slot
      // 1 of A, B, C puts C in slot 1.
      const auto from = static_cast<std::size_t>(slot < c.highlighted ? slot : slot + 1);
      EXPECT_EQ(profiles[at], before[from]) << "slot " << slot;
    }
    EXPECT_EQ(profiles[static_cast<std::size_t>(count)], TPlayerProfile{});
  }
}

TEST(PlayerProfile, DeletingOutsideTheProfilesInUseChangesNothing) {
  // Highlights of -1, 3 (equal to count) and 10 all lie outside the three in use.
  for (const std::int32_t highlighted : {-1, 3, 10}) {
    TProfileTable profiles = namedProfiles(3);
    const TProfileTable before = profiles;
    std::int32_t count = 3;
    std::int32_t current = 1;
    std::int32_t h = highlighted;
    deleteProfile(profiles, count, current, h);
    EXPECT_EQ(profiles, before);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(h, highlighted);
  }
  TProfileTable none{};
  std::int32_t count = 0;
  std::int32_t current = 0;
  std::int32_t h = 0;
  // An empty table with highlight 0 must leave count at 0, not below it.
  deleteProfile(none, count, current, h);
  EXPECT_EQ(count, 0);
}

TEST(PlayerProfile, APlayerAddedAfterADeletionStartsFresh) {
  TProfileTable profiles{};
  std::int32_t count = 0;
  std::int32_t current = 0;
  ASSERT_TRUE(addProfile(profiles, count, current, "Champ"));
  profiles[0] = {"Champ", 5, 12, 20000, 17700, 9};
  std::int32_t highlighted = 0;
  deleteProfile(profiles, count, current, highlighted);
  ASSERT_TRUE(addProfile(profiles, count, current, "Rookie"));
  // The champion's figures left with the deletion; slot 0 now holds a new player's 2, 3, 0, 300
  // and 0 after the name.
  EXPECT_EQ(profiles[0], (TPlayerProfile{"Rookie", 2, 3, 0, 300, 0}));
}
