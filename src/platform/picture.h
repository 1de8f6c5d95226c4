#pragma once
// TPicture: a named picture cut into frames of one size. The race knows its
// pictures by this alone: a sprite takes its size from its picture's frame
// size, so the cars' and the obstacles' shapes come from the pictures, and
// draws through the picture's Draw. The game's pictures draw on the screen
// (TOmegaImage, platform/image_list.h); a picture read for its sizes alone
// (platform/picture_list.h) draws nothing, so a race runs the same with a
// screen or without one.
#include <string>
#include <string_view>

#include "platform/image_list_file.h"

// How one picture frame is drawn: colour and alpha multiplied in, scaled and
// turned about the pivot (a fraction of the frame size).
struct TDrawParams {
  int Red = 255;
  int Green = 255;
  int Blue = 255;
  int Alpha = 255;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float Angle = 0.0f;  // degrees, clockwise on the screen
  float PivotX = 0.0f;
  float PivotY = 0.0f;
};

class TPicture {
 public:
  // A picture of width x height cut into frames of frameWidth x frameHeight
  // (platform::frameGrid: 0, or more than the picture, is the whole picture).
  TPicture(std::string name, int width, int height, int frameWidth, int frameHeight);
  virtual ~TPicture() = default;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }  // whole picture
  int Height() const { return height_; }
  int PatternWidth() const { return grid_.frameWidth; }
  int PatternHeight() const { return grid_.frameHeight; }
  int PatternCount() const { return grid_.count(); }
  const platform::FrameGrid& Grid() const { return grid_; }

  // Draws frame `pattern` with its unscaled top-left at (x, y). A picture
  // without pixels draws nothing.
  virtual void Draw(int pattern, float x, float y, const TDrawParams& params = {}) const;

 private:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  platform::FrameGrid grid_;
};

// Where pictures are found by name: the game's image lists, and the lists of
// sizes alone. The race finds its pictures through one.
class TPictureSource {
 public:
  virtual ~TPictureSource() = default;
  // The picture of that name (case-insensitive), or nullptr.
  virtual TPicture* Find(std::string_view name) const = 0;
};
