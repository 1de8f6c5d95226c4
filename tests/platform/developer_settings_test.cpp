#include "platform/developer_settings.h"

#include <gtest/gtest.h>

// Only "1" turns a developer setting on: a player's stray variable such as
// "0" or "false" must not hand his car to the autopilot.
TEST(DeveloperSettings, OnlyOneSwitchesASettingOn) {
  EXPECT_TRUE(platform::isSwitchedOn("1"));
  for (const char* value : {"", "0", "true", "yes", " 1", "1 ", "11"}) {
    EXPECT_FALSE(platform::isSwitchedOn(value)) << '"' << value << '"';
  }
  EXPECT_FALSE(platform::isSwitchedOn(nullptr));
}
