// Making the textures of a picture list: the pictures are decoded on several
// threads, and each texture still gets its own picture, in its own place,
// with its own opaque frames; a picture that cannot be decoded is named.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/image_list.h"
#include "platform/image_list_file.h"
#include "platform/screen.h"
#include "support/pictures.h"

namespace {

// Many more pictures than threads, each one colour of its own, half of them
// with a see-through right half.
platform::ImageListFile numberedPictures(int count) {
  platform::ImageListFile file;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(i * 5);
    const bool holed = i % 2 == 1;
    file.pictures.push_back(
        {"picture" + std::to_string(i), 4, 2, testing_support::makePng(4, 2, [=](int x, int) {
           return holed && x >= 2 ? 0x00000000u : colour;
         })});
  }
  return file;
}

TEST(ImageListTextures, EveryPictureGetsItsOwnTexture) {
  TOmegaScreen screen;
  screen.CreateHeadless();
  TOmegaImageList pictures;
  constexpr int Count = 40;
  pictures.LoadFromMemory(platform::serializeImageList(numberedPictures(Count)), "test");
  pictures.CreateTextures(screen);
  for (int i = 0; i < Count; ++i) {
    screen.Clear(255, 255, 255, 255);
    pictures.Find("picture" + std::to_string(i))->Draw(0, 10.0f, 10.0f);
    const std::uint32_t expected = 0xFF000000u | static_cast<std::uint32_t>(i * 5);
    EXPECT_EQ(screen.PixelAt(10, 10), expected) << "picture " << i;
    // The see-through half shows the white beneath.
    EXPECT_EQ(screen.PixelAt(13, 10), i % 2 == 1 ? 0xFFFFFFFFu : expected) << "picture " << i;
  }
}

TEST(ImageListTextures, APictureThatCannotBeDecodedIsNamed) {
  TOmegaScreen screen;
  screen.CreateHeadless();
  platform::ImageListFile file = numberedPictures(12);
  // A real header, and then the picture's data cut short.
  std::vector<std::uint8_t>& png = file.pictures[7].png;
  png.resize(png.size() / 2);
  TOmegaImageList pictures;
  pictures.LoadFromMemory(platform::serializeImageList(file), "test");
  try {
    pictures.CreateTextures(screen);
    ADD_FAILURE() << "a damaged picture was taken";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("\"picture7\""), std::string::npos) << error.what();
  }
}

}  // namespace
