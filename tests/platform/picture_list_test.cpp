// The pictures read for their sizes alone: the names, whole sizes and frame
// grids the race's shapes come from, found as the game's image list finds
// them, without a picture ever being decoded; and a sprite draws through its
// picture's own Draw.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/image_list.h"
#include "platform/image_list_file.h"
#include "platform/picture.h"
#include "platform/picture_list.h"
#include "platform/sprite.h"
#include "support/headless_game.h"
#include "support/pictures.h"

namespace {

// Puts the entries into an ImageListFile and serializes it, which gives the bytes that
// LoadFromMemory reads.
std::vector<std::uint8_t> listBytes(const std::vector<platform::ImageListEntry>& pictures) {
  platform::ImageListFile file;
  file.pictures = pictures;
  return platform::serializeImageList(file);
}

// The refusal names `words`.
template <class Load>
void expectFailureNaming(Load load, const std::string& words) {
  // The check passes only when load throws a std::runtime_error whose message contains words; a
  // load that returns normally is recorded as a failure.
  try {
    load();
    ADD_FAILURE() << "nothing was refused";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(words), std::string::npos) << error.what();
  }
}

// Width and Height come from the PNG, and the pattern size comes from the entry's frame size. A
// 200x60 picture in 40x60 frames gives 5 patterns; 120x120 in 60x60 frames gives a 2 by 2 grid of
// 4; a frame size of 0 makes the whole picture a single pattern.
TEST(PictureList, SizesAndFramesComeFromThePngHeaders) {
  struct Case {
    int width, height, frameWidth, frameHeight;
    int patternWidth, patternHeight, patterns;
  };
  const Case cases[] = {
      // The frame rules themselves are FrameRules' (image_list_file_test).
      {200, 60, 40, 60, 40, 60, 5},   // a row of frames
      {120, 120, 60, 60, 60, 60, 4},  // a grid of two rows
      {256, 128, 0, 0, 256, 128, 1},  // frame size 0: the whole picture
  };
  for (const Case& c : cases) {
    TPictureList list;
    list.LoadFromMemory(listBytes({{"p", static_cast<std::uint32_t>(c.frameWidth),
                                    static_cast<std::uint32_t>(c.frameHeight),
                                    testing_support::solidPng(c.width, c.height, 0xFF102030u)}}),
                        "test");
    const TPicture* picture = list.Find("p");
    ASSERT_NE(picture, nullptr);
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " by " +
                             std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight);
    EXPECT_EQ(picture->Width(), c.width) << what;
    EXPECT_EQ(picture->Height(), c.height) << what;
    EXPECT_EQ(picture->PatternWidth(), c.patternWidth) << what;
    EXPECT_EQ(picture->PatternHeight(), c.patternHeight) << what;
    EXPECT_EQ(picture->PatternCount(), c.patterns) << what;
  }
}

TEST(PictureList, PixelsAreNeverDecoded) {
  // A sound PNG header, then no picture data at all: the game's list could
  // not make a texture of it, yet its size is known.
  std::vector<std::uint8_t> png = testing_support::solidPng(64, 32, 0xFFFFFFFFu);
  // 33 bytes are the 8-byte PNG signature plus the 25-byte IHDR chunk, which holds the width and
  // height; all image data after them is dropped.
  png.resize(33);
  TPictureList list;
  list.LoadFromMemory(listBytes({{"cut", 16, 32, png}}), "test");
  const TPicture* picture = list.Find("cut");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Width(), 64);
  EXPECT_EQ(picture->PatternWidth(), 16);
  // 64 wide in 16-wide frames, with the full height of 32 as one row, gives 4 patterns.
  EXPECT_EQ(picture->PatternCount(), 4);
}

// Both lists load the same bytes and are asked for the same names. Lookup ignores case, but a
// partial name ("car"), an empty name and a trailing space all find nothing in either list.
TEST(PictureList, NamesAreFoundAsTheGamesListFindsThem) {
  const auto bytes = listBytes({{"Car1", 40, 60, testing_support::solidPng(200, 60, 0xFF000000u)},
                                {"grass", 0, 0, testing_support::solidPng(256, 256, 0xFF000000u)},
                                {"CAR1", 10, 10, testing_support::solidPng(10, 10, 0xFF000000u)}});
  TPictureList list;
  list.LoadFromMemory(bytes, "test");
  TOmegaImageList game;
  game.LoadFromMemory(bytes, "test");
  EXPECT_EQ(list.Count(), 3);
  for (const char* name : {"car1", "CAR1", "Car1", "GRASS", "grass", "car", "", "grass "}) {
    const TPicture* picture = list.Find(name);
    const TOmegaImage* image = game.Find(name);
    ASSERT_EQ(picture == nullptr, image == nullptr) << name;
    if (picture != nullptr) {
      EXPECT_EQ(picture->Name(), image->Name()) << name;
      EXPECT_EQ(picture->PatternWidth(), image->PatternWidth()) << name;
    }
  }
  // Of two pictures of one name, the first.
  EXPECT_EQ(list.Find("car1")->PatternWidth(), 40);
}

// Reads the built data file and compares every picture by position and by name, so the size-only
// list and the decoding list must agree on order as well as on sizes.
TEST(PictureList, TheRacePicturesHaveTheGamesSizes) {
  const std::filesystem::path file = testing_support::builtGameFile("Data/data2.oil");
  TPictureList list;
  list.LoadFromFile(file);
  TOmegaImageList game;
  game.LoadFromFile(file);
  ASSERT_GT(list.Count(), 40);
  ASSERT_EQ(list.Count(), game.Count());
  for (int i = 0; i < game.Count(); ++i) {
    const TOmegaImage& image = *game.Items(i);
    const TPicture* picture = list.Find(image.Name());
    ASSERT_NE(picture, nullptr) << image.Name();
    EXPECT_EQ(picture, list.Items(i)) << image.Name();
    EXPECT_EQ(picture->Width(), image.Width()) << image.Name();
    EXPECT_EQ(picture->Height(), image.Height()) << image.Name();
    EXPECT_EQ(picture->PatternWidth(), image.PatternWidth()) << image.Name();
    EXPECT_EQ(picture->PatternHeight(), image.PatternHeight()) << image.Name();
    EXPECT_EQ(picture->PatternCount(), image.PatternCount()) << image.Name();
  }
}

// The first load succeeds. A missing file, a file cut short and plain junk each throw an error
// that names the source; after all three, the first load's single picture is still there.
TEST(PictureList, AFileThatCannotBeReadIsNamedAndTheListStaysAsItWas) {
  TPictureList list;
  list.LoadFromMemory(listBytes({{"kept", 0, 0, testing_support::solidPng(8, 8, 0xFF000000u)}}),
                      "first");
  testing_support::TempFolder folder;
  const std::filesystem::path missing = folder.path() / "nothing.oil";
  expectFailureNaming([&] { list.LoadFromFile(missing); }, missing.string() + "\" is missing");
  std::vector<std::uint8_t> cut =
      listBytes({{"a", 0, 0, testing_support::solidPng(8, 8, 0xFF000000u)}});
  // Dropping the last three bytes leaves a file that is no longer whole, which must be reported as
  // damaged.
  cut.resize(cut.size() - 3);
  expectFailureNaming([&] { list.LoadFromMemory(cut, "cut.oil"); }, "\"cut.oil\" is damaged");
  expectFailureNaming(
      [&] {
        list.LoadFromMemory(std::vector<std::uint8_t>{1, 2, 3}, "junk");
      },
      "\"junk\" is damaged");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_NE(list.Find("kept"), nullptr);
}

// A picture that notes each frame it is asked to draw.
class NotingPicture : public TPicture {
 public:
  // The test below checks that a sprite showing this picture is 20 by 20.
  NotingPicture() : TPicture("noting", 40, 20, 20, 20) {}
  struct Drawn {
    int pattern;
    float x, y;
    TDrawParams params;
  };
  // Records each call instead of drawing. drawn is mutable because Draw is const.
  void Draw(int pattern, float x, float y, const TDrawParams& params) const override {
    drawn.push_back({pattern, x, y, params});
  }
  mutable std::vector<Drawn> drawn;
};

TEST(PictureDrawing, ASpriteDrawsThroughItsPicture) {
  NotingPicture picture;
  TOmegaSprite engine;
  auto* sprite = new TSprite(&engine);
  sprite->SetImage(&picture);
  EXPECT_EQ(sprite->Width, 20);
  EXPECT_EQ(sprite->Height, 20);
  sprite->X = 10.5f;
  sprite->Y = -3.5f;
  sprite->PatternIndex = 1;
  sprite->Alpha = 90;
  sprite->Angle = 30.0f;
  sprite->PivotX = 0.5f;
  sprite->ScaleY = 2.0f;
  engine.Draw();
  ASSERT_EQ(picture.drawn.size(), 1u);
  const NotingPicture::Drawn& drawn = picture.drawn[0];
  EXPECT_EQ(drawn.pattern, 1);
  // 10.5 rounds to 11 and -3.5 rounds to -4. The draw parameters reach the picture unchanged.
  EXPECT_EQ(drawn.x, 11.0f) << "half away from zero";
  EXPECT_EQ(drawn.y, -4.0f) << "half away from zero";
  EXPECT_EQ(drawn.params.Alpha, 90);
  EXPECT_EQ(drawn.params.Angle, 30.0f);
  EXPECT_EQ(drawn.params.PivotX, 0.5f);
  EXPECT_EQ(drawn.params.ScaleY, 2.0f);

  // Hidden, or wholly off the screen: the picture is not asked.
  sprite->Visible = false;
  engine.Draw();
  sprite->Visible = true;
  // Angle and scale are reset, so the off-screen cases below test a plain 20 by 20 box.
  sprite->Angle = 0.0f;
  sprite->ScaleY = 1.0f;
  // Each position puts the box wholly off the screen: at x -30 it ends at -10, and at y -21 it
  // ends at -1.
  for (const auto& [x, y] : {std::pair{-30.0f, 0.0f}, std::pair{900.0f, 0.0f},
                             std::pair{0.0f, 601.0f}, std::pair{0.0f, -21.0f}}) {
    sprite->X = x;
    sprite->Y = y;
    engine.Draw();
  }
  // Only the first draw reached the picture; the hidden sprite and all four off-screen positions
  // asked nothing.
  EXPECT_EQ(picture.drawn.size(), 1u);
}

}  // namespace
