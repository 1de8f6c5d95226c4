#pragma once
// The image-list file: named pictures, each cut into frames of one size.
//
// Layout (all integers unsigned 32-bit little-endian):
//   "VXIL"  version (1)  picture count
//   per picture: name length, name bytes (UTF-8), frame width, frame height,
//                PNG length, PNG bytes
// Frames are the cells of a grid of frame size laid over the picture, numbered
// row by row from 0. Nothing here touches SDL: the packer, the game and the
// tests share these rules.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kImageListVersion = 1;
inline constexpr std::size_t kMaxPictureNameLength = 255;

struct ImageListEntry {
  std::string name;
  std::uint32_t frameWidth = 0;
  std::uint32_t frameHeight = 0;
  std::vector<std::uint8_t> png;
};

struct ImageListFile {
  std::vector<ImageListEntry> pictures;
};

class ImageListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> serializeImageList(const ImageListFile& file);
// Throws ImageListError with a reason a player can read when the bytes are not
// a whole, well-formed image list.
ImageListFile parseImageList(std::span<const std::uint8_t> bytes);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The size a PNG stream declares in its header, without decoding it.
std::optional<PictureSize> pngSize(std::span<const std::uint8_t> png);

struct FrameGrid {
  int frameWidth = 0;
  int frameHeight = 0;
  int columns = 1;
  int rows = 1;
  int count() const { return columns * rows; }
};
// A frame size of 0, or one larger than the picture, stands for the whole
// picture; a picture always has at least one frame.
FrameGrid frameGrid(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight);

struct FrameRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
// An index past the last frame shows the last frame; a negative one the first.
FrameRect frameRect(const FrameGrid& grid, int index);

// For each frame of the grid, whether every one of its pixels is fully
// opaque: all bits of `alphaMask` set. `pixels` holds the picture's rows of
// `width` 32-bit pixels, `stride` pixels apart; a frame reaching past the
// picture is not opaque.
std::vector<bool> opaqueFrames(std::span<const std::uint32_t> pixels, int width, int height,
                               int stride, std::uint32_t alphaMask, const FrameGrid& grid);

}  // namespace platform
