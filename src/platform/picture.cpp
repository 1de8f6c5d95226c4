/*
 * Stores a picture's name, its whole size and its frame grid; this base Draw ignores its arguments
 * and draws nothing.
 */
#include "platform/picture.h"

TPicture::TPicture(std::string name, int width, int height, int frameWidth, int frameHeight)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      grid_(platform::frameGrid(width, height, frameWidth, frameHeight)) {}

void TPicture::Draw(int, float, float, const TDrawParams&) const {}
