#include "app/race_screen_context.h"

#include "cars/race_texts.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "platform/screen_size.h"
#include "race/race_frame.h"
#include "world/race_world.h"

void drawStartLights(const TOmegaImageList& racePictures, int frame, int viewWidth) {
  const int F = frame;
  // Centred over the view as over the whole screen.
  const int dx = (viewWidth - ScreenWidth) / 2;
  if (F > 0 && F < StartSignalFrame)
    drawMenuPicture(racePictures, "svetophor", 300 + dx, 50, 0);
  if (F > 50 && F < StartSignalFrame)
    drawMenuPicture(racePictures, "redlight", 280 + dx, 28, 0);
  if (F > 150 && F < StartSignalFrame)
    drawMenuPicture(racePictures, "yellowlight", 345 + dx, 28, 0);
  // All four fade out together with the start arrows.
  if (F >= StartSignalFrame && F < LightsOutFrame) {
    const int alpha = (LightsOutFrame - F) * 5 + 5;
    drawMenuPicture(racePictures, "svetophor", 300 + dx, 50, 0, alpha);
    drawMenuPicture(racePictures, "redlight", 280 + dx, 28, 0, alpha);
    drawMenuPicture(racePictures, "yellowlight", 345 + dx, 28, 0, alpha);
    drawMenuPicture(racePictures, "greenlight", 410 + dx, 28, 0, alpha);
  }
}

void drawRaceTexts(TOmegaFont& font, const TRaceWorld& race) {
  if (race.PlayerCar == nullptr)
    return;
  for (const TRaceTextLine& line :
       raceTextLines(*race.PlayerCar, race.RaceLaps, race.OpponentCount))
    font.TextOut(line.Text, line.X, line.Y);
}

void drawViewTexts(TOmegaScreen& screen, TOmegaFont& font, const TRaceWorld& race,
                   const TPlayer& player, int width, int height) {
  // The lines keep their places relative to the lower right corner, where
  // the single view's dashboard has them; the plate stands in for the panel.
  const int others = race.OpponentCount + static_cast<int>(race.Players().size()) - 1;
  const int left = width - 120;
  const int top = height - 88;
  screen.FillRect(left, top, 118, 86, 0, 0, 0, 150);
  for (const TRaceTextLine& line : raceTextLines(player, race.RaceLaps, others)) {
    font.SetColor(255, 255, 255, 255);
    font.TextOut(line.Text, line.X - ScreenWidth + width, line.Y - ScreenHeight + height);
  }
  font.SetColor(0, 0, 0, 255);
}

void drawShadowedText(TOmegaFont& font, const std::string& text, int x, int y) {
  font.SetColor(0, 0, 0, 255);
  font.TextOut(text, x + 1, y + 1);
  font.SetColor(255, 255, 255, 255);
  font.TextOut(text, x, y);
}
