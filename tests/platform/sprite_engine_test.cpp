/*
 * Tests the sprite engine. TOmegaSprite keeps its sprites in a list sorted by Z, places a newer
 * sprite before older ones of equal Z, and draws them in list order, so a higher Z lands on top.
 * Move calls each sprite's Move for the sprites present when the pass begins. Dead only marks a
 * sprite; the engine's own Dead step frees the marked sprites. The drawing tests load two
 * two-frame pictures into a headless screen and read single pixels back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image_list.h"
#include "platform/screen.h"
#include "platform/sprite.h"
#include "support/pictures.h"

namespace {

// A sprite that records its moves into a shared log.
class LoggingSprite : public TSprite {
 public:
  // SetZ places the sprite in the engine's list by Z. A null log makes Move record nothing.
  LoggingSprite(TOmegaSprite* engine, std::string name, int z, std::vector<std::string>* log)
      : TSprite(engine), log_(log) {
    Name = std::move(name);
    SetZ(z);
  }
  // The name is logged first, and then onMove runs, which lets a test create, re-Z or kill sprites
  // partway through a pass.
  void Move() override {
    if (log_ != nullptr)
      log_->push_back(Name);
    if (onMove)
      onMove();
  }
  std::function<void()> onMove;

 private:
  std::vector<std::string>* log_;
};

// Concatenates the names in list order, which is also the draw order.
std::string order(const TOmegaSprite& engine) {
  std::string names;
  for (int i = 0; i < engine.Count(); ++i)
    names += engine.Items(i)->Name;
  return names;
}

}  // namespace

// In the mixed case, a(10) gives [a]. b(0) goes before a, giving [b,a]. c(10) goes before the
// first sprite with Z of 10 or more, giving [b,c,a]. d(5) gives [b,d,c,a], and e(0) gives
// [e,b,d,c,a], which is "ebdca".
TEST(SpriteEngine, InsertionKeepsZOrderAndPutsTheNewestFirstAmongEquals) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> created;  // name, Z in creation order
    std::string expected;
  };
  const Case cases[] = {
      {"ascending Z", {{"a", 1}, {"b", 2}, {"c", 3}}, "abc"},
      {"descending Z", {{"a", 3}, {"b", 2}, {"c", 1}}, "cba"},
      {"equal Z: the last inserted is drawn first", {{"a", 5}, {"b", 5}, {"c", 5}}, "cba"},
      {"mixed", {{"a", 10}, {"b", 0}, {"c", 10}, {"d", 5}, {"e", 0}}, "ebdca"},
  };
  for (const Case& c : cases) {
    TOmegaSprite engine;
    for (const auto& [name, z] : c.created)
      new LoggingSprite(&engine, name, z, nullptr);
    EXPECT_EQ(order(engine), c.expected) << c.what;
  }
}

// Moving a from Z 1 to 3 takes it out and puts it back before c. Setting the same Z again leaves
// the order alone, and Z 0 puts it at the front.
TEST(SpriteEngine, ChangingZReinsertsTheSprite) {
  TOmegaSprite engine;
  auto* a = new LoggingSprite(&engine, "a", 1, nullptr);
  new LoggingSprite(&engine, "b", 2, nullptr);
  new LoggingSprite(&engine, "c", 3, nullptr);
  a->SetZ(3);  // before the first sprite whose Z is equal or greater: before c
  EXPECT_EQ(order(engine), "bac");
  a->SetZ(3);  // the same Z changes nothing
  EXPECT_EQ(order(engine), "bac");
  a->SetZ(0);
  EXPECT_EQ(order(engine), "abc");
}

// n has Z 0, so it goes to the front of the list, yet it is not moved in the pass that created it.
// In the next pass it moves first.
TEST(SpriteEngine, MovePassCoversTheSpritesPresentWhenItBegins) {
  TOmegaSprite engine;
  std::vector<std::string> log;
  auto* a = new LoggingSprite(&engine, "a", 1, &log);
  new LoggingSprite(&engine, "b", 2, &log);
  // A sprite created during the pass, even in front, first moves next pass.
  a->onMove = [&] { new LoggingSprite(&engine, "n", 0, &log); };
  engine.Move();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  a->onMove = nullptr;
  log.clear();
  engine.Move();
  EXPECT_EQ(log, (std::vector<std::string>{"n", "a", "b"}));
}

// a is reinserted behind b during its own Move, yet neither sprite is moved twice. The new order
// shows only once the pass is over.
TEST(SpriteEngine, ZChangeDuringThePassMovesEachSpriteOnce) {
  TOmegaSprite engine;
  std::vector<std::string> log;
  auto* a = new LoggingSprite(&engine, "a", 1, &log);
  new LoggingSprite(&engine, "b", 2, &log);
  a->onMove = [&] { a->SetZ(5); };
  engine.Move();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(order(engine), "ba");
}

// Marking a twice counts once. Sprites are freed in reverse marking order, b and then a. c is
// freed when the engine is destroyed, which is why freed is declared before the engine.
TEST(SpriteEngine, DeadMarksOnceAndTheDeadStepFreesTheLastMarkedFirst) {
  std::vector<std::string> freed;  // outlives the engine, which frees "c" last
  TOmegaSprite engine;
  struct Recording : TSprite {
    Recording(TOmegaSprite* e, std::string n, std::vector<std::string>* f) : TSprite(e), freed(f) {
      Name = std::move(n);
    }
    // Records the name as the sprite is destroyed, which shows when and in what order the engine
    // frees it.
    ~Recording() override { freed->push_back(Name); }
    std::vector<std::string>* freed;
  };
  auto* a = new Recording(&engine, "a", &freed);
  auto* b = new Recording(&engine, "b", &freed);
  new Recording(&engine, "c", &freed);
  a->Dead();
  b->Dead();
  a->Dead();
  EXPECT_EQ(engine.DeadCount(), 2);
  EXPECT_EQ(engine.Count(), 3) << "marked sprites live until the dead step";
  engine.Move();
  engine.Dead();
  EXPECT_EQ(freed, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(order(engine), "c");
  EXPECT_EQ(engine.DeadCount(), 0);
}

// A sprite can mark itself during its own Move; it stays in the list until the following Dead
// step.
TEST(SpriteEngine, ASpriteThatMarksItselfDuringMoveIsFreedByTheNextDeadStep) {
  TOmegaSprite engine;
  std::vector<std::string> log;
  auto* a = new LoggingSprite(&engine, "a", 1, &log);
  new LoggingSprite(&engine, "b", 2, &log);
  a->onMove = [&] { a->Dead(); };
  engine.Move();
  engine.Dead();
  EXPECT_EQ(order(engine), "b");
}

// Ties go away from zero, so 2.5 rounds to 3 and -1.5 rounds to -2. Values off the half round
// normally: -2.51 gives -3.
TEST(SpriteEngine, RoundsHalfAwayFromZero) {
  const std::pair<double, int> cases[] = {{0.5, 1},   {1.5, 2},  {2.5, 3},    {-0.5, -1},
                                          {-1.5, -2}, {0.49, 0}, {-2.51, -3}, {3.0, 3}};
  for (auto [value, rounded] : cases)
    EXPECT_EQ(RoundHalfAway(value), rounded) << value;
}

// The screen is headless and cleared to all zeros, so any pixel a sprite never touched has zero
// colour.
class SpriteDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.CreateHeadless();
    platform::ImageListFile file;
    // Two frames side by side: red, then green.
    file.pictures.push_back({"twoframes", 4, 4, testing_support::makePng(8, 4, [](int x, int) {
                               return x < 4 ? 0xFFFF0000u : 0xFF00FF00u;
                             })});
    // Two more: opaque blue, then blue with a clear hole in its middle.
    file.pictures.push_back({"blues", 4, 4, testing_support::makePng(8, 4, [](int x, int y) {
                               // The hole lies in the second frame at local x 1 to 2 and y 1 to 2,
                               // its middle 2 by 2 square.
                               const bool hole = x >= 5 && x <= 6 && y >= 1 && y <= 2;
                               return hole ? 0x00000000u : 0xFF0000FFu;
                             })});
    const auto bytes = platform::serializeImageList(file);
    pictures.LoadFromMemory(bytes, "test");
    pictures.CreateTextures(screen);
    screen.Clear(0, 0, 0, 0);
  }

  TSprite* sprite(float x, float y) {
    auto* s = new TSprite(&engine);
    // The name is looked up with a different case than it was stored with ("twoframes"), which
    // works because lookup ignores case.
    s->SetImage(pictures.Find("TwoFrames"));
    s->X = x;
    s->Y = y;
    return s;
  }

  TOmegaScreen screen;
  TOmegaImageList pictures;
  TOmegaSprite engine;
};

TEST_F(SpriteDrawing, DrawsTheFrameAtTheRoundedPosition) {
  TSprite* s = sprite(10.5f, 20.4f);
  EXPECT_EQ(s->Width, 4);
  EXPECT_EQ(s->Height, 4);
  s->PatternIndex = 1;
  engine.Draw();
  // At 10.5 and 20.4 the frame lands at (11, 20), so the green 4x4 covers x 11 to 14 and y 20 to
  // 23.
  EXPECT_EQ(screen.PixelAt(11, 20), 0xFF00FF00u);
  EXPECT_EQ(screen.PixelAt(14, 23), 0xFF00FF00u);
  // Masking with 0x00FFFFFF drops the alpha byte and compares colour only.
  EXPECT_EQ(screen.PixelAt(10, 20) & 0x00FFFFFFu, 0u) << "10.5 rounds to 11";
  EXPECT_EQ(screen.PixelAt(11, 24) & 0x00FFFFFFu, 0u) << "20.4 rounds to 20";
}

// The picture has two frames, so pattern 7 falls back to the last one, which is green.
TEST_F(SpriteDrawing, PastTheLastFrameShowsTheLastFrame) {
  TSprite* s = sprite(0, 0);
  s->PatternIndex = 7;
  engine.Draw();
  EXPECT_EQ(screen.PixelAt(1, 1), 0xFF00FF00u);
}

// Both sprites leave the zeroed screen untouched: one is hidden, the other has no picture.
TEST_F(SpriteDrawing, InvisibleOrPicturelessSpritesDrawNothing) {
  TSprite* hidden = sprite(0, 0);
  hidden->Visible = false;
  TSprite* blank = sprite(10, 0);
  blank->SetImage(nullptr);
  engine.Draw();
  EXPECT_EQ(screen.PixelAt(1, 1) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(screen.PixelAt(11, 1) & 0x00FFFFFFu, 0u);
}

// The red sprite is created later with Z 0, so it comes before green (Z 5) in the list. Green is
// drawn last, on top.
TEST_F(SpriteDrawing, HigherZIsDrawnOnTop) {
  TSprite* green = sprite(0, 0);
  green->PatternIndex = 1;
  green->SetZ(5);
  sprite(0, 0);  // red, Z 0, drawn first
  engine.Draw();
  EXPECT_EQ(screen.PixelAt(2, 2), 0xFF00FF00u);
}

// Unscaled, the frame covers 100 to 103, with the pivot at 100 + 0.5 × 4 = 102. Scaled by 2 it
// spans 98 to 105 around the same point, so 99 and 105 are red and 97 stays untouched.
TEST_F(SpriteDrawing, ScaleKeepsThePivotInPlace) {
  TSprite* s = sprite(100, 100);
  s->PivotX = 0.5f;
  s->PivotY = 0.5f;
  s->ScaleX = 2.0f;
  s->ScaleY = 2.0f;
  engine.Draw();
  // The 4 x 4 frame centred on (102, 102) becomes 8 x 8 around the same point.
  EXPECT_EQ(screen.PixelAt(99, 99), 0xFFFF0000u);
  EXPECT_EQ(screen.PixelAt(105, 105), 0xFFFF0000u);
  EXPECT_EQ(screen.PixelAt(97, 97) & 0x00FFFFFFu, 0u);
}

// Green 128 scales the frame's full green down to 128. Alpha 0 leaves nothing on the screen.
TEST_F(SpriteDrawing, ColourAndAlphaAreMultipliedIn) {
  TSprite* s = sprite(0, 0);
  s->PatternIndex = 1;
  s->Green = 128;
  engine.Draw();
  EXPECT_EQ((screen.PixelAt(1, 1) >> 8) & 0xFF, 128u);
  screen.Clear(0, 0, 0, 0);
  s->Green = 255;
  s->Alpha = 0;
  engine.Draw();
  EXPECT_EQ(screen.PixelAt(1, 1) & 0x00FFFFFFu, 0u);
}

// At alpha 128, blue over red gives about 255 × 127/255 = 127 (0x7F) red and 128 (0x80) blue,
// which is why channels are compared to within 1. A half turn about the centre keeps the 4x4 frame
// on the same square. (2, 2) lies in frame 1's hole, where the red shows through.
TEST_F(SpriteDrawing, OpaqueFramesReplaceWhatIsUnderThemAndTheRestBlends) {
  struct Case {
    const char* what;
    int pattern;
    int alpha;
    float angle;
    std::uint32_t middle;  // the pixel at (2, 2), over red
  };
  const Case cases[] = {
      {"an opaque frame covers", 0, 255, 0.0f, 0xFF0000FFu},
      {"the hole of a frame with one shows what lies under it", 1, 255, 0.0f, 0xFFFF0000u},
      {"an opaque frame drawn half strength blends", 0, 128, 0.0f, 0xFF7F0080u},
      {"an opaque frame turned a half turn still covers", 0, 255, 180.0f, 0xFF0000FFu},
  };
  const TOmegaImage* blues = pictures.Find("blues");
  const TOmegaImage* reds = pictures.Find("twoframes");
  for (const Case& c : cases) {
    screen.Clear(0, 0, 0, 0);
    reds->Draw(0, 0.0f, 0.0f);
    TDrawParams params;
    params.Alpha = c.alpha;
    params.Angle = c.angle;
    params.PivotX = 0.5f;
    params.PivotY = 0.5f;
    blues->Draw(c.pattern, 0.0f, 0.0f, params);
    const std::uint32_t middle = screen.PixelAt(2, 2);
    EXPECT_NEAR(static_cast<int>((middle >> 16) & 0xFF), static_cast<int>((c.middle >> 16) & 0xFF),
                1)
        << c.what;
    EXPECT_NEAR(static_cast<int>(middle & 0xFF), static_cast<int>(c.middle & 0xFF), 1) << c.what;
    // Beside the frame the red picture is never touched.
    EXPECT_EQ(screen.PixelAt(6, 2) & 0x00FFFFFFu, 0u) << c.what;
  }
}
