#pragma once
// TOmegaImageList: the pictures of one image-list file, found by name and
// drawn frame by frame on the screen. Its pictures are the race's pictures
// (platform/picture.h) with pixels: they draw themselves.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/image_list_file.h"
#include "platform/picture.h"
#include "platform/sdl_handles.h"

class TOmegaScreen;

// A picture decoded off the renderer's thread, ready to become a texture.
struct TDecodedPicture {
  platform::SurfacePtr surface;  // none when it could not be decoded
  std::vector<bool> opaqueFrames;
  std::string error;
};

class TOmegaImage final : public TPicture {
 public:
  // The picture's size is the one its PNG header declares.
  TOmegaImage(std::string name, int frameWidth, int frameHeight, std::vector<std::uint8_t> png);

  // Draws frame `pattern` with its unscaled top-left at (x, y); nothing
  // before CreateTextures.
  void Draw(int pattern, float x, float y, const TDrawParams& params = {}) const override;
  // The picture's pixels, decoded; for the window icon.
  platform::SurfacePtr DecodeSurface() const;

 private:
  friend class TOmegaImageList;
  // Safe on any thread: touches nothing but this picture's bytes.
  TDecodedPicture decode() const;
  void createTexture(SDL_Renderer* renderer, bool linear, TDecodedPicture decoded);
  bool frameIsOpaque(int pattern) const;

  std::vector<std::uint8_t> png_;
  SDL_Renderer* renderer_ = nullptr;
  platform::TexturePtr texture_;
  // Per frame: every pixel fully opaque.
  std::vector<bool> opaqueFrames_;
  bool linear_ = true;
  // The filter the texture has now; Draw changes it as each draw needs.
  mutable SDL_ScaleMode scaleMode_ = SDL_ScaleModeLinear;
};

class TOmegaImageList : public TPictureSource {
 public:
  // Reads a whole image-list file. Throws std::runtime_error naming the file
  // and what is wrong with it.
  void LoadFromFile(const std::filesystem::path& file);
  // The same from bytes already in memory; `source` names them in errors.
  void LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& source);
  // Decodes every picture into a texture of the screen's renderer; throws
  // std::runtime_error naming the first picture that cannot be made.
  void CreateTextures(const TOmegaScreen& screen);
  bool Loaded() const { return !images_.empty(); }

  // The picture of that name (case-insensitive), or nullptr; of two of one
  // name, the first.
  TOmegaImage* Find(std::string_view name) const override;
  int Count() const { return static_cast<int>(images_.size()); }
  TOmegaImage* Items(int index) const { return images_.at(index).get(); }

 private:
  void take(platform::ImageListFile parsed);

  std::vector<std::unique_ptr<TOmegaImage>> images_;
  std::unordered_map<std::string, TOmegaImage*> byName_;
};
