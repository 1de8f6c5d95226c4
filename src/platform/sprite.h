#pragma once
// The sprite engine TOmegaSprite and the sprite base TSprite.
//
// Ownership: a sprite is created with `new` and inserts itself into the engine
// that its constructor receives; from then on the engine owns it. A sprite
// lives until it is marked with Dead() and the engine's Dead step frees it, or
// until the engine itself is freed. Nothing else deletes a sprite.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen_size.h"

class TPicture;
class TOmegaSprite;

// Where the engine draws: a view of `Width` by `Height` whose top left shows
// the point (-OffsetX, -OffsetY) of the sprites' own coordinates. The whole
// screen, unmoved, by default; a race split between players draws each
// player's view this way, its car in the middle. Sprites carrying any of
// `HiddenTraits` (TSprite::Traits) are left out of the view.
struct TSpriteView {
  int OffsetX = 0;
  int OffsetY = 0;
  int Width = ScreenWidth;
  int Height = ScreenHeight;
  std::uint32_t HiddenTraits = 0;
};

class TSprite {
 public:
  explicit TSprite(TOmegaSprite* engine);
  virtual ~TSprite();
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // One frame's step; the base does nothing.
  virtual void Move() {}
  // Draws frame PatternIndex of Image at (X, Y), each rounded half away from
  // zero and moved by the engine's view, through the picture's own Draw.
  // Invisible or picture-less sprites, and sprites wholly outside the view,
  // draw nothing.
  virtual void Draw();

  // Marks the sprite for the engine's next Dead step; marking twice is once.
  void Dead();
  bool IsDead() const { return dead_; }

  TOmegaSprite* Engine() const { return engine_; }

  int Z() const { return z_; }
  // A new Z takes the sprite out of the engine's list and inserts it again.
  void SetZ(int z);

  TPicture* Image() const { return image_; }
  // Also sets Width and Height to the picture's frame size.
  void SetImage(TPicture* image);

  std::string Name;
  float X = 0.0f;
  float Y = 0.0f;
  int Width = 10;
  int Height = 10;
  int PatternIndex = 0;
  bool Visible = true;
  int Red = 255;
  int Green = 255;
  int Blue = 255;
  int Alpha = 255;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  float Angle = 0.0f;
  float PivotX = 0.0f;
  float PivotY = 0.0f;
  int DrawMode = 0;
  // Bits the game sets to tell apart sprites it treats alike (the race, for
  // one, marks what is fixed to the ground). The engine reads them only to
  // leave sprites out of a view (TSpriteView::HiddenTraits).
  std::uint32_t Traits = 0;

 private:
  TOmegaSprite* engine_;
  TPicture* image_ = nullptr;
  int z_ = 0;
  bool dead_ = false;
};

class TOmegaSprite {
 public:
  TOmegaSprite() = default;
  ~TOmegaSprite();
  TOmegaSprite(const TOmegaSprite&) = delete;
  TOmegaSprite& operator=(const TOmegaSprite&) = delete;

  // Moves every sprite present when the pass begins, once, in list order.
  void Move();
  // Draws every sprite in list order (ascending Z), on the whole screen.
  void Draw();
  // The same through a view; the whole screen again afterwards.
  void Draw(const TSpriteView& view);
  // The view being drawn.
  const TSpriteView& View() const { return view_; }
  // Frees the sprites marked dead, the last marked first.
  void Dead();

  int Count() const { return static_cast<int>(list_.size()); }
  TSprite* Items(int index) const { return list_.at(static_cast<std::size_t>(index)); }
  int DeadCount() const { return static_cast<int>(deadList_.size()); }

 private:
  friend class TSprite;
  void insert(TSprite* sprite);
  void remove(TSprite* sprite);
  void forget(TSprite* sprite);

  std::vector<TSprite*> list_;
  std::vector<TSprite*> deadList_;
  std::vector<TSprite*> movePass_;  // reused so a pass allocates nothing
  bool moving_ = false;
  TSpriteView view_;
};

// Rounds half away from zero, as sprite positions are rounded for drawing.
int RoundHalfAway(double value);
