#include "app/race_screen_context.h"

#include "cars/race_texts.h"
#include "platform/font.h"
#include "race/race_frame.h"
#include "world/race_world.h"

void drawStartLights(const TOmegaImageList& racePictures, int frame) {
  const int F = frame;
  if (F > 0 && F < StartSignalFrame)
    drawMenuPicture(racePictures, "svetophor", 300, 50, 0);
  if (F > 50 && F < StartSignalFrame)
    drawMenuPicture(racePictures, "redlight", 280, 28, 0);
  if (F > 150 && F < StartSignalFrame)
    drawMenuPicture(racePictures, "yellowlight", 345, 28, 0);
  // All four fade out together with the start arrows.
  if (F >= StartSignalFrame && F < LightsOutFrame) {
    const int alpha = (LightsOutFrame - F) * 5 + 5;
    drawMenuPicture(racePictures, "svetophor", 300, 50, 0, alpha);
    drawMenuPicture(racePictures, "redlight", 280, 28, 0, alpha);
    drawMenuPicture(racePictures, "yellowlight", 345, 28, 0, alpha);
    drawMenuPicture(racePictures, "greenlight", 410, 28, 0, alpha);
  }
}

void drawRaceTexts(TOmegaFont& font, const TRaceWorld& race) {
  if (race.PlayerCar == nullptr)
    return;
  for (const TRaceTextLine& line :
       raceTextLines(*race.PlayerCar, race.RaceLaps, race.OpponentCount))
    font.TextOut(line.Text, line.X, line.Y);
}

void drawShadowedText(TOmegaFont& font, const std::string& text, int x, int y) {
  font.SetColor(0, 0, 0, 255);
  font.TextOut(text, x + 1, y + 1);
  font.SetColor(255, 255, 255, 255);
  font.TextOut(text, x, y);
}
