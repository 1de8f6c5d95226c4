// The menu look shared by the menu screens: decorations and the star field.
#include "app/form.h"
#include "app/menu_sprites.h"
#include "platform/random.h"

void TForm1::CreateMenuDecorations() {
  MenuLights[0] = new TLight(&OmegaSprite1, 147, 310, 0);
  // The other two lights wait outside the 800-pixel-wide screen.
  MenuLights[1] = new TLight(&OmegaSprite1, 1000, 565, 1);
  MenuLights[2] = new TLight(&OmegaSprite1, 1000, 565, 1);
  for (int i = 0; i < 6; ++i) {
    const int centreX = 200 + Random(200);
    const int centreY = 300 + Random(100);
    MenuPlanets[static_cast<std::size_t>(i)] = new TMenuPlanet(&OmegaSprite1, centreX, centreY, i);
  }
  RunningString = new TRunningString(&OmegaSprite1);
}

void TForm1::FreeMenuDecorations() {
  for (auto*& light : MenuLights) MarkDead(light);
  for (auto*& planet : MenuPlanets) MarkDead(planet);
  OmegaSprite1.Dead();
}

void TForm1::SetUpStars() {
  for (int i = 0; i < StarCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    StarX[s] = static_cast<std::int16_t>(Random(800));
    StarY[s] = static_cast<std::int16_t>(Random(600));
    StarLife[s] = static_cast<std::uint8_t>(Random(250));
    StarLevel[s] = static_cast<std::uint8_t>(Random(100));
  }
}

void TForm1::DrawStars() {
  for (int i = 0; i < StarCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (StarLife[s] == 0) {
      StarLife[s] = static_cast<std::uint8_t>(Random(50));
      StarLevel[s] = StarLevel[s] > 50 ? 10 : 70;
    }
  }
  for (int i = 0; i < StarCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (StarLevel[s] > 50) OmegaScreen1.PlotPoint(StarX[s], StarY[s], 100, 100, 200, 255);
    // A countdown of 0 wraps to 255: the star keeps its state for 256 frames.
    StarLife[s] = static_cast<std::uint8_t>(StarLife[s] - 1);
  }
}
