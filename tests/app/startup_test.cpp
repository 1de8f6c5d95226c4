#include <gtest/gtest.h>

#include "app/menu_sprites.h"
#include "support/headless_game.h"

using testing_support::HeadlessGame;

namespace {

// Mean brightness of the logo's area (200, 180, 400 x 240).
double logoBrightness(TForm1& form) {
  const auto pixels = form.OmegaScreen1.ReadPixels();
  double sum = 0;
  int count = 0;
  for (int y = 180; y < 420; y += 4) {
    for (int x = 200; x < 600; x += 4) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * 800 + x)];
      sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      ++count;
    }
  }
  return sum / count;
}

}  // namespace

TEST(Startup, FirstStartShowsTheLogoFadingIn) {
  HeadlessGame game;
  game.start();
  TForm1& form = game.form();
  EXPECT_EQ(form.CurrentScreen, gsLogo);
  ASSERT_NE(form.MenuBackground, nullptr);
  EXPECT_EQ(form.MenuBackground->Name, "logo");
  EXPECT_EQ(form.Sound3D.PlayCount("begin"), 1);
  EXPECT_TRUE(form.Sound3D.ModulePlaying("menumusic"));

  game.frames(31);
  EXPECT_EQ(form.MenuBackground->Alpha, 0);
  EXPECT_LT(logoBrightness(form), 1.0) << "before frame 31 the screen stays black";
  game.frames(120);
  const double halfWay = logoBrightness(form);
  EXPECT_GT(halfWay, 5.0);
  game.frames(150);
  EXPECT_EQ(form.MenuBackground->Alpha, 254);
  EXPECT_GT(logoBrightness(form), halfWay * 1.5);
}
