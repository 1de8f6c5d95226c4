#include "platform/sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/picture.h"
#include "platform/screen_size.h"

int RoundHalfAway(double value) {
  return static_cast<int>(std::round(value));
}

TSprite::TSprite(TOmegaSprite* engine) : engine_(engine) {
  engine_->insert(this);
}

TSprite::~TSprite() {
  engine_->forget(this);
}

void TSprite::Dead() {
  if (dead_)
    return;
  dead_ = true;
  engine_->deadList_.push_back(this);
}

void TSprite::SetZ(int z) {
  if (z == z_)
    return;
  engine_->remove(this);
  z_ = z;
  engine_->insert(this);
}

void TSprite::SetImage(TPicture* image) {
  image_ = image;
  if (image_ != nullptr) {
    Width = image_->PatternWidth();
    Height = image_->PatternHeight();
  }
}

namespace {

// Whether the drawn frame, scaled and turned about its pivot, misses the
// screen entirely. Conservative: a sprite that might show is drawn.
bool whollyOffScreen(float left, float top, float w, float h, const TDrawParams& params,
                     const TSpriteView& view) {
  const double pivotX = left + params.PivotX * w;
  const double pivotY = top + params.PivotY * h;
  const double x0 = pivotX - params.PivotX * w * std::fabs(params.ScaleX);
  const double y0 = pivotY - params.PivotY * h * std::fabs(params.ScaleY);
  const double x1 = x0 + w * std::fabs(params.ScaleX);
  const double y1 = y0 + h * std::fabs(params.ScaleY);
  // The farthest a corner can be from the pivot in any rotation.
  const double reach =
      std::hypot(std::max(pivotX - x0, x1 - pivotX), std::max(pivotY - y0, y1 - pivotY));
  const double minX = params.Angle == 0.0f ? x0 : pivotX - reach;
  const double maxX = params.Angle == 0.0f ? x1 : pivotX + reach;
  const double minY = params.Angle == 0.0f ? y0 : pivotY - reach;
  const double maxY = params.Angle == 0.0f ? y1 : pivotY + reach;
  return maxX < 0 || maxY < 0 || minX > view.Width || minY > view.Height;
}

}  // namespace

void TSprite::Draw() {
  if (!Visible || image_ == nullptr)
    return;
  TDrawParams params{Red, Green, Blue, Alpha, ScaleX, ScaleY, Angle, PivotX, PivotY};
  const TSpriteView& view = engine_->View();
  if ((Traits & view.HiddenTraits) != 0)
    return;
  const float left = static_cast<float>(RoundHalfAway(X) + view.OffsetX);
  const float top = static_cast<float>(RoundHalfAway(Y) + view.OffsetY);
  if (whollyOffScreen(left, top, static_cast<float>(image_->PatternWidth()),
                      static_cast<float>(image_->PatternHeight()), params, view)) {
    return;
  }
  image_->Draw(PatternIndex, left, top, params);
}

TOmegaSprite::~TOmegaSprite() {
  while (!list_.empty())
    delete list_.back();
}

void TOmegaSprite::insert(TSprite* sprite) {
  // Before the first sprite whose Z is equal or greater: among equal Z the
  // sprite inserted last is drawn first.
  auto at = std::lower_bound(list_.begin(), list_.end(), sprite->Z(),
                             [](const TSprite* s, int z) { return s->Z() < z; });
  list_.insert(at, sprite);
}

void TOmegaSprite::remove(TSprite* sprite) {
  auto at = std::find(list_.begin(), list_.end(), sprite);
  if (at != list_.end())
    list_.erase(at);
}

void TOmegaSprite::forget(TSprite* sprite) {
  remove(sprite);
  deadList_.erase(std::remove(deadList_.begin(), deadList_.end(), sprite), deadList_.end());
  if (moving_)
    std::replace(movePass_.begin(), movePass_.end(), sprite, static_cast<TSprite*>(nullptr));
}

void TOmegaSprite::Move() {
  // A nested pass (a Move that moves the engine) would overwrite the outer
  // pass's list; it is not a thing the game does.
  if (moving_)
    return;
  movePass_.assign(list_.begin(), list_.end());
  struct PassGuard {
    bool& flag;
    ~PassGuard() { flag = false; }
  } guard{moving_};
  moving_ = true;
  for (std::size_t i = 0; i < movePass_.size(); ++i) {
    if (movePass_[i] != nullptr)
      movePass_[i]->Move();
  }
}

void TOmegaSprite::Draw() {
  Draw(TSpriteView{});
}

void TOmegaSprite::Draw(const TSpriteView& view) {
  view_ = view;
  for (TSprite* sprite : list_)
    sprite->Draw();
  view_ = TSpriteView{};
}

void TOmegaSprite::Dead() {
  while (!deadList_.empty()) {
    TSprite* last = deadList_.back();
    delete last;  // its destructor takes it out of both lists
  }
}
