/*
 * Writes and reads the image-list layout and cuts pictures into frames. serializeImageList and
 * parseImageList use the same little-endian 32-bit integers and the same name-length bounds, so a
 * file written with valid PNG data reads back as the same entries. Reader holds one read position
 * that each u32 and take call checks before moving it, so a short file fails with the part it ends
 * inside. pngSize reads a PNG's declared size without decoding it, and parseImageList refuses
 * entries it rejects; frameGrid, frameRect and opaqueFrames share the rule that an out-of-range
 * frame index is clamped.
 */
#include "platform/image_list_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'V', 'X', 'I', 'L'};
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Lowest byte first, the order Reader::u32 reads back.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Little-endian: the bytes 01 02 00 00 read as 0x00000201, that is 513.
  std::uint32_t u32(const char* what) {
    need(4, what);
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return value;
  }

  // Returns a view into the caller's bytes, not a copy, so it is valid only while those bytes
  // live.
  std::span<const std::uint8_t> take(std::size_t count, const char* what) {
    need(count, what);
    auto part = bytes_.subspan(pos_, count);
    pos_ += count;
    return part;
  }

  bool atEnd() const { return pos_ == bytes_.size(); }

 private:
  // Compares against the bytes left rather than adding count to pos_, so a huge count from a
  // damaged file cannot wrap around; pos_ never passes the end, so the subtraction cannot
  // underflow.
  void need(std::size_t count, const char* what) const {
    if (bytes_.size() - pos_ < count) {
      throw ImageListError(std::string("the file ends inside ") + what);
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// PNG header integers are stored most significant byte first, unlike this file's own integers.
std::uint32_t bigEndianU32(std::span<const std::uint8_t> b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         std::uint32_t{b[3]};
}

}  // namespace

std::vector<std::uint8_t> serializeImageList(const ImageListFile& file) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  putU32(out, kImageListVersion);
  putU32(out, static_cast<std::uint32_t>(file.pictures.size()));
  for (const auto& picture : file.pictures) {
    // The same bounds parseImageList enforces, so no name it would refuse is written.
    if (picture.name.empty() || picture.name.size() > kMaxPictureNameLength) {
      throw ImageListError("picture name \"" + picture.name + "\" is empty or too long");
    }
    putU32(out, static_cast<std::uint32_t>(picture.name.size()));
    out.insert(out.end(), picture.name.begin(), picture.name.end());
    putU32(out, picture.frameWidth);
    putU32(out, picture.frameHeight);
    putU32(out, static_cast<std::uint32_t>(picture.png.size()));
    out.insert(out.end(), picture.png.begin(), picture.png.end());
  }
  return out;
}

ImageListFile parseImageList(std::span<const std::uint8_t> bytes) {
  Reader reader(bytes);
  auto magic = reader.take(kMagic.size(), "the file header");
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) {
    throw ImageListError("it is not an image-list file");
  }
  const std::uint32_t version = reader.u32("the file header");
  if (version != kImageListVersion) {
    throw ImageListError("its format version " + std::to_string(version) + " is not supported");
  }
  const std::uint32_t count = reader.u32("the file header");
  ImageListFile file;
  // Every picture takes at least 20 bytes, so a count beyond that is damage,
  // not a reason to reserve gigabytes.
  if (count > bytes.size() / 20)
    throw ImageListError("its picture count is damaged");
  file.pictures.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    ImageListEntry entry;
    const std::uint32_t nameLength = reader.u32("a picture name");
    if (nameLength == 0 || nameLength > kMaxPictureNameLength) {
      throw ImageListError("picture " + std::to_string(i + 1) + " has a damaged name");
    }
    auto name = reader.take(nameLength, "a picture name");
    entry.name.assign(name.begin(), name.end());
    entry.frameWidth = reader.u32("a picture's frame size");
    entry.frameHeight = reader.u32("a picture's frame size");
    const std::uint32_t pngLength = reader.u32("a picture's data");
    // The picture's name labels a truncated PNG, so the error says which picture the file ends
    // inside.
    auto png = reader.take(pngLength, ("the picture \"" + entry.name + "\"").c_str());
    entry.png.assign(png.begin(), png.end());
    // Only the header is checked here; a stream that passes can still fail when decoded.
    if (!pngSize(entry.png)) {
      throw ImageListError("the picture \"" + entry.name + "\" is not a valid PNG image");
    }
    file.pictures.push_back(std::move(entry));
  }
  // Bytes after the declared count of pictures are refused rather than ignored.
  if (!reader.atEnd())
    throw ImageListError("it has unexpected bytes after the last picture");
  return file;
}

std::optional<PictureSize> pngSize(std::span<const std::uint8_t> png) {
  // Signature, then the IHDR chunk: length (13), "IHDR", width, height.
  if (png.size() < 24)
    return std::nullopt;
  if (!std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin()))
    return std::nullopt;
  if (std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  // Width is at bytes 16 to 19 and height at 20 to 23, after the 8-byte signature, the 4-byte
  // chunk length and the chunk type; the length field itself is not checked.
  PictureSize size{bigEndianU32(png.subspan(16, 4)), bigEndianU32(png.subspan(20, 4))};
  if (size.width == 0 || size.height == 0)
    return std::nullopt;
  return size;
}

FrameGrid frameGrid(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) {
  FrameGrid grid;
  // Example: a 256×64 picture with 64×64 frames gives 4 columns and 1 row; a frame width of 100
  // gives 2 columns, and the 56 pixels left on the right are in no frame. A 0-wide picture keeps
  // frameWidth 0 and columns 1.
  grid.frameWidth = (frameWidth <= 0 || frameWidth > pictureWidth) ? pictureWidth : frameWidth;
  grid.frameHeight =
      (frameHeight <= 0 || frameHeight > pictureHeight) ? pictureHeight : frameHeight;
  if (grid.frameWidth > 0)
    grid.columns = std::max(1, pictureWidth / grid.frameWidth);
  if (grid.frameHeight > 0)
    grid.rows = std::max(1, pictureHeight / grid.frameHeight);
  return grid;
}

FrameRect frameRect(const FrameGrid& grid, int index) {
  const int last = grid.count() - 1;
  // With 4 columns and 2 rows of 64×32 frames, index 5 is at (64, 32) and index 9 is clamped to 7,
  // at (192, 32).
  const int frame = std::clamp(index, 0, last);
  return FrameRect{(frame % grid.columns) * grid.frameWidth,
                   (frame / grid.columns) * grid.frameHeight, grid.frameWidth, grid.frameHeight};
}

std::vector<bool> opaqueFrames(std::span<const std::uint32_t> pixels, int width, int height,
                               int stride, std::uint32_t alphaMask, const FrameGrid& grid) {
  std::vector<bool> opaque(static_cast<std::size_t>(std::max(grid.count(), 0)), false);
  // The last row needs only width pixels, not a whole stride, so a buffer ending at the last pixel
  // still passes; any failing size leaves every frame not opaque.
  if (width <= 0 || height <= 0 || stride < width ||
      pixels.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) +
                          static_cast<std::size_t>(width)) {
    return opaque;
  }
  for (int index = 0; index < grid.count(); ++index) {
    const FrameRect frame = frameRect(grid, index);
    if (frame.w <= 0 || frame.h <= 0 || frame.x + frame.w > width || frame.y + frame.h > height)
      continue;
    bool all = true;
    for (int y = frame.y; all && y < frame.y + frame.h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      for (int x = frame.x; x < frame.x + frame.w; ++x) {
        // Every bit of the mask must be set: with the mask 0xFF000000 only alpha 255 counts. The
        // break ends the row and `all` ends the outer loop at the first such pixel.
        if ((pixels[row + static_cast<std::size_t>(x)] & alphaMask) != alphaMask) {
          all = false;
          break;
        }
      }
    }
    opaque[static_cast<std::size_t>(index)] = all;
  }
  return opaque;
}

}  // namespace platform
