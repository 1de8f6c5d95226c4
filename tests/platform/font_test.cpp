/*
 * Checks font lookup and drawing. resolveFont goes through the system's fontconfig, and
 * bundledFont picks from the game folder's own files; both must land on the same family, so
 * Arial-like names map to Liberation Sans and everything else to DejaVu Sans, with heavy names
 * coming out bold. TOmegaFont and TOmegaBitmapFont are then tested on a headless screen for text
 * width and for the colour of the drawn pixels.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/screen.h"

TEST(Fonts, TypefacesResolveToTheSystemsSubstitutes) {
  // The second argument asks for bold; here it is off.
  const platform::FontChoice arial = platform::resolveFont("Arial", false);
  EXPECT_TRUE(std::filesystem::exists(arial.file));
  EXPECT_EQ(arial.family, "Liberation Sans");
  // A heavy face the system lacks still comes out bold.
  const platform::FontChoice black = platform::resolveFont("Arial Black", false);
  EXPECT_EQ(black.family, "Liberation Sans");
  // Only the file name is checked for "Bold", because the heavy face itself is not installed.
  EXPECT_NE(black.file.filename().string().find("Bold"), std::string::npos) << black.file;
  // A face the system does not have at all falls back to some face.
  EXPECT_TRUE(std::filesystem::exists(platform::resolveFont("MathSoftText", false).file));
}

// Where no fontconfig picks the faces, the game folder's fonts stand in by
// the same rule: Arial's family in Liberation Sans, the rest in DejaVu Sans.
TEST(Fonts, TheGameFoldersOwnFontsStandInForTheFamilies) {
  struct Case {
    const char* family;
    bool bold;
    const char* file;
    const char* answered;
  };
  const Case cases[] = {
      {"Arial", false, "LiberationSans-Regular.ttf", "Liberation Sans"},
      {"Arial", true, "LiberationSans-Bold.ttf", "Liberation Sans"},
      {"Arial Black", false, "LiberationSans-Bold.ttf", "Liberation Sans"},
      {"arial", false, "LiberationSans-Regular.ttf", "Liberation Sans"},
      {"MathSoftText", false, "DejaVuSans.ttf", "DejaVu Sans"},
      {"MathSoftText", true, "DejaVuSans-Bold.ttf", "DejaVu Sans"},
      {"Tahoma Heavy", false, "DejaVuSans-Bold.ttf", "DejaVu Sans"},
      {"Black", false, "DejaVuSans.ttf", "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    const platform::BundledFont font = platform::bundledFont(c.family, c.bold);
    EXPECT_EQ(font.file, c.file) << c.family << (c.bold ? " bold" : "");
    EXPECT_EQ(font.family, c.answered) << c.family;
    // The fontconfig lookup lands on the same family as the game folder's.
    EXPECT_EQ(platform::resolveFont(c.family, c.bold).family, font.family) << c.family;
  }
}

TEST(Fonts, TextIsMeasuredAndDrawnInItsColour) {
  TOmegaScreen screen;
  screen.CreateHeadless();
  // The screen is cleared to black, so any pixel with non-zero RGB was put there by TextOut.
  screen.Clear(0, 0, 0, 0);
  TOmegaFont font;
  font.Initialize(&screen);
  font.SetFont("Arial Black", 10);
  font.SetColor(255, 0, 0);
  const int wide = font.TextWidth("WWW");
  EXPECT_GT(wide, font.TextWidth("iii"));
  EXPECT_GT(font.TextWidth(" "), 0);
  EXPECT_EQ(font.TextWidth(""), 0);
  font.TextOut("WWW", 10, 10);
  const auto pixels = screen.ReadPixels();
  int red = 0;
  int other = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Rows are indexed with a stride of 800, the headless screen's width as this test assumes,
      // and only the top-left 200x60 area is scanned.
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * 800 + x)];
      if ((p & 0xFFFFFF) == 0)
        continue;
      // Red means a non-zero red byte with green and blue both zero; an edge pixel blended toward
      // any other hue counts as other and fails the test.
      if (((p >> 16) & 0xFF) > 0 && (p & 0xFFFF) == 0) {
        ++red;
        EXPECT_GE(x, 10);
        // The text starts at x 10, so red pixels must stay between 10 and the measured width plus
        // 2 pixels of slack.
        EXPECT_LT(x, 10 + wide + 2);
      } else {
        ++other;
      }
    }
  }
  EXPECT_GT(red, 50);
  EXPECT_EQ(other, 0);
}

TEST(Fonts, BitmapFontHoldsItsCharacterSet) {
  TOmegaScreen screen;
  screen.CreateHeadless();
  TOmegaBitmapFont font;
  font.Initialize(&screen);
  // The range ' ' to '~' is 0x20 to 0x7E inclusive, which is 126 - 32 + 1 = 95 characters.
  font.Build("MathSoftText", 15, false, ' ', '~');
  EXPECT_EQ(font.Characters().size(), 95u);
  EXPECT_TRUE(font.Has('A'));
  EXPECT_TRUE(font.Has('~'));
  // Tab and DEL lie just outside that range, on either side of it.
  EXPECT_FALSE(font.Has('\t'));
  EXPECT_FALSE(font.Has('\x7f'));
  EXPECT_GT(font.TextWidth("AB"), font.TextWidth("A"));
  EXPECT_EQ(font.TextWidth("A\x01"), font.TextWidth("A"))
      << "characters outside the set take no room";
}
