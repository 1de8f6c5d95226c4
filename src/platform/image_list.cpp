#include "platform/image_list.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/ascii_text.h"
#include "platform/color_channel.h"
#include "platform/picture_list.h"
#include "platform/screen.h"

namespace {

// A thread joined when it goes, as std::jthread is, which the browser's C++
// library does not have yet.
class JoiningThread {
 public:
  template <class Work>
  explicit JoiningThread(Work&& work) : thread_(std::forward<Work>(work)) {}
  JoiningThread(JoiningThread&&) = default;
  JoiningThread& operator=(JoiningThread&&) = delete;
  ~JoiningThread() {
    if (thread_.joinable())
      thread_.join();
  }

 private:
  std::thread thread_;
};

std::vector<bool> opaqueFramesOf(SDL_Surface& picture, const platform::FrameGrid& grid) {
  const SDL_PixelFormat& format = *picture.format;
  // A picture without an alpha channel or a colour key is opaque all over.
  if (format.Amask == 0 && SDL_HasColorKey(&picture) == SDL_FALSE && format.palette == nullptr)
    return std::vector<bool>(static_cast<std::size_t>(grid.count()), true);
  // Pictures decode to 32-bit pixels with alpha; anything else is converted.
  platform::SurfacePtr converted;
  SDL_Surface* pixels = &picture;
  if (format.BytesPerPixel != 4 || format.Amask == 0 || picture.pitch % 4 != 0) {
    converted.reset(SDL_ConvertSurfaceFormat(&picture, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted)
      return {};
    pixels = converted.get();
  }
  if (SDL_LockSurface(pixels) != 0)
    return {};
  const int stride = pixels->pitch / 4;
  const std::span<const std::uint32_t> all(
      static_cast<const std::uint32_t*>(pixels->pixels),
      static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixels->h));
  auto opaque =
      platform::opaqueFrames(all, pixels->w, pixels->h, stride, pixels->format->Amask, grid);
  SDL_UnlockSurface(pixels);
  return opaque;
}

}  // namespace

TOmegaImage::TOmegaImage(std::string name, int frameWidth, int frameHeight,
                         std::vector<std::uint8_t> png)
    : TPicture(std::move(name), static_cast<int>(platform::declaredSize(png).width),
               static_cast<int>(platform::declaredSize(png).height), frameWidth, frameHeight),
      png_(std::move(png)) {}

platform::SurfacePtr TOmegaImage::DecodeSurface() const {
  SDL_RWops* stream = SDL_RWFromConstMem(png_.data(), static_cast<int>(png_.size()));
  return platform::SurfacePtr(IMG_Load_RW(stream, 1));
}

TDecodedPicture TOmegaImage::decode() const {
  TDecodedPicture decoded;
  decoded.surface = DecodeSurface();
  if (!decoded.surface) {
    // SDL keeps its error text per thread: it is read on the decoding one.
    decoded.error = "the picture \"" + Name() + "\" cannot be decoded: " + IMG_GetError();
    return decoded;
  }
  decoded.opaqueFrames = opaqueFramesOf(*decoded.surface, Grid());
  return decoded;
}

void TOmegaImage::createTexture(SDL_Renderer* renderer, bool linear, TDecodedPicture decoded) {
  if (!decoded.surface)
    throw std::runtime_error(decoded.error);
  texture_.reset(SDL_CreateTextureFromSurface(renderer, decoded.surface.get()));
  if (!texture_) {
    throw std::runtime_error("the picture \"" + Name() +
                             "\" cannot be made a texture: " + SDL_GetError());
  }
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_BLEND);
  linear_ = linear;
  scaleMode_ = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_SetTextureScaleMode(texture_.get(), scaleMode_);
  renderer_ = renderer;
  opaqueFrames_ = std::move(decoded.opaqueFrames);
}

void TOmegaImage::Draw(int pattern, float x, float y, const TDrawParams& params) const {
  if (!texture_ || params.Alpha <= 0)
    return;
  const platform::FrameRect frame = platform::frameRect(Grid(), pattern);
  const SDL_Rect source{frame.x, frame.y, frame.w, frame.h};
  // Scaling keeps the pivot where it is: the pivot of the unscaled frame at
  // (x, y) is also the pivot of the drawn one.
  const float pivotX = params.PivotX * static_cast<float>(frame.w);
  const float pivotY = params.PivotY * static_cast<float>(frame.h);
  const float drawW = static_cast<float>(frame.w) * params.ScaleX;
  const float drawH = static_cast<float>(frame.h) * params.ScaleY;
  const SDL_FRect target{x + pivotX - pivotX * params.ScaleX, y + pivotY - pivotY * params.ScaleY,
                         drawW, drawH};
  const SDL_FPoint centre{pivotX * params.ScaleX, pivotY * params.ScaleY};
  SDL_Texture* texture = texture_.get();
  SDL_SetTextureColorMod(texture, platform::colorChannel(params.Red),
                         platform::colorChannel(params.Green), platform::colorChannel(params.Blue));
  SDL_SetTextureAlphaMod(texture, platform::colorChannel(params.Alpha));
  // An opaque frame drawn whole, straight and at full strength replaces
  // what lies under it, exactly as blending it would: copied without the
  // blend it costs a fraction, on the software renderer above all, and the
  // ground and road of a race are such frames. The mode goes with each draw
  // into the renderer's queue.
  const bool straight = params.Angle == 0.0f && params.ScaleX == 1.0f && params.ScaleY == 1.0f;
  const bool replaces = straight && params.Alpha >= 255 && frameIsOpaque(pattern);
  SDL_SetTextureBlendMode(texture, replaces ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Drawn unscaled and straight at a whole pixel, every pixel takes exactly
  // one texel: the plain sample gives what the filtered one does, at a lower
  // cost. The filter is the texture's own, applied when the queued draws
  // reach the screen, so the draws queued with the other one go first.
  const bool whole =
      straight && target.x == std::floor(target.x) && target.y == std::floor(target.y);
  const SDL_ScaleMode scale = linear_ && !whole ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  if (scale != scaleMode_) {
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, scale);
    scaleMode_ = scale;
  }
  if (params.Angle == 0.0f) {
    SDL_RenderCopyF(renderer_, texture, &source, &target);
  } else {
    SDL_RenderCopyExF(renderer_, texture, &source, &target, params.Angle, &centre, SDL_FLIP_NONE);
  }
}

bool TOmegaImage::frameIsOpaque(int pattern) const {
  // Frames beyond the grid draw its last one, as frameRect does.
  if (opaqueFrames_.empty())
    return false;
  const int last = static_cast<int>(opaqueFrames_.size()) - 1;
  return opaqueFrames_[static_cast<std::size_t>(std::clamp(pattern, 0, last))];
}

void TOmegaImageList::LoadFromFile(const std::filesystem::path& file) {
  take(platform::readImageList(file));
}

void TOmegaImageList::LoadFromMemory(std::span<const std::uint8_t> bytes,
                                     const std::string& source) {
  take(platform::readImageList(bytes, source));
}

void TOmegaImageList::take(platform::ImageListFile parsed) {
  images_.clear();
  byName_.clear();
  for (auto& entry : parsed.pictures) {
    auto image =
        std::make_unique<TOmegaImage>(entry.name, static_cast<int>(entry.frameWidth),
                                      static_cast<int>(entry.frameHeight), std::move(entry.png));
    byName_.emplace(platform::lowerCase(image->Name()), image.get());
    images_.push_back(std::move(image));
  }
}

void TOmegaImageList::CreateTextures(const TOmegaScreen& screen) {
  // Decoding the pictures is most of the work of making them, and each
  // stands alone: they are decoded on every core the machine has. Textures
  // belong to the renderer's thread, so they are made here afterwards.
  std::vector<TDecodedPicture> decoded(images_.size());
  // The decoder sets itself up on first use; not from several threads at once.
  IMG_Init(IMG_INIT_PNG);
  std::atomic<std::size_t> next{0};
  const auto decodeSome = [&] {
    for (std::size_t i = next++; i < images_.size(); i = next++)
      decoded[i] = images_[i]->decode();
  };
  const std::size_t helpers =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 8) - 1;
  std::vector<JoiningThread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers && t + 1 < images_.size(); ++t) {
    try {
      threads.emplace_back([&] {
        decodeSome();
        // SDL keeps its error text per thread and frees it only for threads
        // it made itself.
        SDL_TLSCleanup();
      });
    } catch (const std::system_error&) {
      // No more threads to be had (the browser's page has none): this one
      // decodes what the others do not.
      break;
    }
  }
  decodeSome();
  threads.clear();
  for (std::size_t i = 0; i < images_.size(); ++i)
    images_[i]->createTexture(screen.Renderer(), screen.LinearFilter(), std::move(decoded[i]));
}

TOmegaImage* TOmegaImageList::Find(std::string_view name) const {
  auto found = byName_.find(platform::lowerCase(name));
  return found == byName_.end() ? nullptr : found->second;
}
