#include "platform/image_list_file.h"

#include <gtest/gtest.h>

#include "support/pictures.h"

using namespace platform;

namespace {

ImageListFile twoPictures() {
  ImageListFile file;
  file.pictures.push_back({"mousecursor", 24, 24, testing_support::solidPng(192, 24, 0xFFFFFFFF)});
  file.pictures.push_back({"logo", 0, 0, testing_support::solidPng(40, 30, 0xFF102030)});
  return file;
}

}  // namespace

TEST(ImageListFile, RoundTripKeepsNamesFrameSizesAndData) {
  const ImageListFile original = twoPictures();
  const ImageListFile read = parseImageList(serializeImageList(original));
  ASSERT_EQ(read.pictures.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read.pictures[i].name, original.pictures[i].name);
    EXPECT_EQ(read.pictures[i].frameWidth, original.pictures[i].frameWidth);
    EXPECT_EQ(read.pictures[i].frameHeight, original.pictures[i].frameHeight);
    EXPECT_EQ(read.pictures[i].png, original.pictures[i].png);
  }
  const auto size = pngSize(read.pictures[0].png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 192u);
  EXPECT_EQ(size->height, 24u);
}

TEST(ImageListFile, DamagedFilesAreRejectedWithAReason) {
  const std::vector<std::uint8_t> good = serializeImageList(twoPictures());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  auto withByte = [&](std::size_t at, std::uint8_t value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto truncated = [&](std::size_t length) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(length));
  };
  auto extended = good;
  extended.push_back(0);
  const Case cases[] = {
      {"empty", {}, "ends inside"},
      {"wrong magic", withByte(0, 'X'), "not an image-list file"},
      {"future version", withByte(4, 9), "version"},
      {"huge count", withByte(11, 0x7F), "count"},
      {"cut inside a picture", truncated(good.size() - 10), "ends inside"},
      {"count beyond the file", truncated(12), "count is damaged"},
      {"bytes after the end", extended, "unexpected bytes"},
      {"name length zero", withByte(12, 0), "damaged name"},
  };
  for (const Case& c : cases) {
    try {
      parseImageList(c.bytes);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const ImageListError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

TEST(ImageListFile, PictureDataMustBeAPng) {
  ImageListFile file;
  file.pictures.push_back({"broken", 0, 0, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                            14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}});
  EXPECT_THROW(parseImageList(serializeImageList(file)), ImageListError);
  EXPECT_FALSE(pngSize(file.pictures[0].png));
}

TEST(FrameRules, GridAndFrameRectangles) {
  struct Case {
    int pictureW, pictureH, frameW, frameH, index;
    int columns, rows, x, y, w, h;
  };
  const Case cases[] = {
      // Eight frames in one row; index 3 is the fourth cell.
      {192, 24, 24, 24, 3, 8, 1, 72, 0, 24, 24},
      // Frames are numbered row by row.
      {64, 64, 32, 32, 2, 2, 2, 0, 32, 32, 32},
      {64, 64, 32, 32, 3, 2, 2, 32, 32, 32, 32},
      // An index past the last frame shows the last frame.
      {64, 64, 32, 32, 99, 2, 2, 32, 32, 32, 32},
      // A negative index shows the first.
      {64, 64, 32, 32, -1, 2, 2, 0, 0, 32, 32},
      // A frame size of 0 stands for the whole picture.
      {40, 30, 0, 0, 5, 1, 1, 0, 0, 40, 30},
      // A frame larger than the picture is the whole picture too.
      {40, 30, 80, 10, 1, 1, 3, 0, 10, 40, 10},
      // Partial cells at the right and bottom edges are not frames.
      {70, 50, 32, 32, 1, 2, 1, 32, 0, 32, 32},
  };
  for (const Case& c : cases) {
    const FrameGrid grid = frameGrid(c.pictureW, c.pictureH, c.frameW, c.frameH);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    const FrameRect rect = frameRect(grid, c.index);
    EXPECT_EQ(rect.x, c.x) << c.pictureW << "x" << c.pictureH << " frame " << c.index;
    EXPECT_EQ(rect.y, c.y) << c.pictureW << "x" << c.pictureH << " frame " << c.index;
    EXPECT_EQ(rect.w, c.w);
    EXPECT_EQ(rect.h, c.h);
  }
}

TEST(FrameRules, AFrameIsOpaqueWhenEveryPixelIsFullyOpaque) {
  // Three 2 x 2 frames in a row of a 6 x 2 picture, stored 8 pixels a row:
  // the first all opaque, the second with one pixel a shade short of it, the
  // third with its last pixel clear. The padding past the picture is clear
  // and must not count.
  const std::uint32_t o = 0xFF123456u;
  const std::uint32_t almost = 0xFE123456u;
  const std::uint32_t clear = 0x00000000u;
  const std::vector<std::uint32_t> pixels = {
      o, o, o, almost, o, o,     clear, clear,  //
      o, o, o, o,      o, clear, clear, clear,
  };
  const FrameGrid grid = frameGrid(6, 2, 2, 2);
  EXPECT_EQ(opaqueFrames(pixels, 6, 2, 8, 0xFF000000u, grid),
            (std::vector<bool>{true, false, false}));
  // Another alpha position: only those bits count.
  EXPECT_EQ(opaqueFrames(pixels, 6, 2, 8, 0x000000FFu, grid)[0], false);
  // Too few pixels for the picture: nothing is taken as opaque.
  EXPECT_EQ(opaqueFrames(std::span(pixels).first(10), 6, 2, 8, 0xFF000000u, grid),
            (std::vector<bool>{false, false, false}));
}
