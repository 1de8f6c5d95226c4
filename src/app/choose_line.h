#pragma once
// The pulsing line under the highlighted name of the choose-player screen.
#include <cstdint>

#include "platform/sprite.h"

class TOmegaImageList;

class TChooseLine : public TSprite {
 public:
  // It stands under the name in slot `highlighted`, which the screen moves.
  TChooseLine(TOmegaSprite* engine, const TOmegaImageList& pictures,
              const std::int32_t& highlighted);
  void Move() override;
  int AlphaStep = 5;

 private:
  const std::int32_t& highlighted_;
};
