#include "app/race_screen_context.h"

#include "cars/race_texts.h"
#include "platform/font.h"
#include "platform/image_list.h"
#include "race/race_frame.h"
#include "world/race_world.h"

namespace {

void drawPicture(const TOmegaImageList& pictures, const std::string& name, int x, int y,
                 int alpha = 255) {
  if (const TOmegaImage* picture = pictures.Find(name)) {
    TDrawParams params;
    params.Alpha = alpha;
    picture->Draw(0, static_cast<float>(x), static_cast<float>(y), params);
  }
}

}  // namespace

void drawStartLights(const TOmegaImageList& racePictures, int frame) {
  const int F = frame;
  if (F > 0 && F < StartSignalFrame)
    drawPicture(racePictures, "svetophor", 300, 50);
  if (F > 50 && F < StartSignalFrame)
    drawPicture(racePictures, "redlight", 280, 28);
  if (F > 150 && F < StartSignalFrame)
    drawPicture(racePictures, "yellowlight", 345, 28);
  // All four fade out together with the start arrows.
  if (F >= StartSignalFrame && F < LightsOutFrame) {
    const int alpha = (LightsOutFrame - F) * 5 + 5;
    drawPicture(racePictures, "svetophor", 300, 50, alpha);
    drawPicture(racePictures, "redlight", 280, 28, alpha);
    drawPicture(racePictures, "yellowlight", 345, 28, alpha);
    drawPicture(racePictures, "greenlight", 410, 28, alpha);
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
