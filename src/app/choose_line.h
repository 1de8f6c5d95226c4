#pragma once
// The pulsing line under the highlighted name of the choose-player screen.
#include "platform/sprite.h"

class TChooseLine : public TSprite {
 public:
  explicit TChooseLine(TOmegaSprite* engine);
  void Move() override;
  int AlphaStep = 5;
};
