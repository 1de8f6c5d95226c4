// The built image lists hold every picture the game names, with the frames the
// game expects, and the pictures fit the places where the game draws them.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image_list_file.h"

namespace {

// One picture of a list: its whole size, its grid of frames, and a pointer to its parsed entry.
struct Picture {
  int width = 0;  // whole picture
  int height = 0;
  platform::FrameGrid grid;
  // Points into the owning PictureList's file_, so it stays valid only as long as that list does.
  // decode returns null when it is null.
  const platform::ImageListEntry* entry = nullptr;
};

// Reads an image-list file from the game directory, parses it, and indexes its pictures by name.
// An entry whose PNG size cannot be read is left out, so find treats it as missing.
class PictureList {
 public:
  explicit PictureList(const std::string& relativePath) {
    // The path is relative to the directory given by VANTORIX_GAME_DIR.
    const std::string path = std::string(VANTORIX_GAME_DIR) + "/" + relativePath;
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, only error_ is set and the list stays empty; expectFrames
    // checks error() before anything else.
    if (!in) {
      error_ = "cannot read " + path;
      return;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    file_ = platform::parseImageList(bytes);
    for (const auto& entry : file_.pictures) {
      const auto size = platform::pngSize(entry.png);
      if (!size)
        continue;
      Picture picture;
      picture.width = static_cast<int>(size->width);
      picture.height = static_cast<int>(size->height);
      // The grid is worked out from the whole picture and the entry's frame size; the tests read
      // its frame count and frame sizes.
      picture.grid =
          platform::frameGrid(picture.width, picture.height, static_cast<int>(entry.frameWidth),
                              static_cast<int>(entry.frameHeight));
      // Refers to this object's own file_, which is filled before the loop and not changed after
      // it.
      picture.entry = &entry;
      // If two entries share a name, the later one replaces the earlier.
      pictures_[entry.name] = picture;
    }
  }
  const std::string& error() const { return error_; }
  const Picture* find(const std::string& name) const {
    const auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
  }

 private:
  std::string error_;
  platform::ImageListFile file_;
  std::map<std::string, Picture> pictures_;
};

// As a function-local static, each list is read and parsed once, on first use, and then shared by
// every test.
const PictureList& menuList() {
  static const PictureList list("Data/data1.oil");
  return list;
}
const PictureList& raceList() {
  static const PictureList list("Data/data2.oil");
  return list;
}

// Every picture the game looks up, with its frame count.
const std::map<std::string, int>& menuFrames() {
  // Built once by a lambda that is called at once. Most pictures have a single frame, and the
  // groups below list the exceptions.
  static const std::map<std::string, int> frames = [] {
    std::map<std::string, int> f;
    for (const char* name :
         {"mainback",   "logo",        "icon",          "light1",        "light2",
          "loading",    "scr_help",    "scr_help2",     "scr_help3",     "scr_ExitTheGame",
          "scr_opt",    "scr_choose",  "scr_choosecar", "scr_entername", "scr_change",
          "scr_delete", "Edit",        "e_name",        "chooseline",    "bar",
          "tr_notav",   "scr_message", "focus_toggle",  "focus_edit",    "scr_controls",
          "help_keycap"}) {
      f[name] = 1;
    }
    // The mouse cursor and p1 to p6 have eight frames each.
    f["mousecursor"] = 8;
    for (int i = 1; i <= 6; ++i)
      f["p" + std::to_string(i)] = 8;
    for (const char* name : {"b_stgame", "b_opt", "b_help", "b_visit", "b_exit", "b_presshere",
                             "b_back", "b_next", "b_prev", "b_yes", "b_no", "b_apply", "b_cancel",
                             "bc_next", "bc_prev", "bc_race", "b_controls", "b_defaults"}) {
      f[name] = 2;
    }
    // The controls' cells: at rest, focused, and the two again in conflict.
    f["cell_key"] = 4;
    f["cell_pad"] = 4;
    // These buttons have three frames each, while the b_ buttons above have two.
    for (const char* name : {"b_ok", "b_up", "b_down", "b_add", "b_delete", "b_select", "b_back2"})
      f[name] = 3;
    f["b_on"] = 2;
    f["b_off"] = 2;
    for (int i = 1; i <= 5; ++i)
      f["c_car" + std::to_string(i)] = 1;
    // Twelve track pictures and five car pictures, one frame each.
    for (int i = 1; i <= 12; ++i)
      f["tr_track" + std::to_string(i)] = 1;
    return f;
  }();
  return frames;
}

const std::map<std::string, int>& raceFrames() {
  static const std::map<std::string, int> frames = [] {
    std::map<std::string, int> f;
    for (const char* name :
         {"grass",     "roadstr",      "roadstrvert", "inplace",     "startline",  "groundpoint",
          "checkline", "fline",        "upspeeder",   "blank",       "radararrow", "dim",
          "begarrows", "svetophor",    "redlight",    "yellowlight", "greenlight", "scr_exitgame",
          "scr_pause", "scr_raceover", "scr_send",    "scr_av",      "newrecord"}) {
      f[name] = 1;
    }
    // In the race list, the road corners have four frames, walls and rocks five, bigblocks eight,
    // and each car five.
    f["roadroters"] = 4;
    for (const char* name :
         {"romhor", "romver", "rock1", "horwall", "vertwall", "horwalls", "vertwalls"})
      f[name] = 5;
    f["bigblocks"] = 8;
    f["ark"] = 3;
    for (int i = 1; i <= 5; ++i)
      f["car" + std::to_string(i)] = 5;
    f["arrows"] = 3;
    f["speeder"] = 2;
    for (const char* name : {"b_no1", "b_yes1", "bro_next"})
      f[name] = 2;
    return f;
  }();
  return frames;
}

// ASSERT_EQ returns from this function at once, so a list that could not be read gives one
// failure, not one per picture.
void expectFrames(const PictureList& list, const std::map<std::string, int>& frames) {
  ASSERT_EQ(list.error(), "");
  for (const auto& [name, count] : frames) {
    const Picture* picture = list.find(name);
    if (picture == nullptr) {
      // A missing picture is reported by name and the loop goes on, so one run lists every missing
      // picture.
      ADD_FAILURE() << "the picture \"" << name << "\" is missing";
      continue;
    }
    EXPECT_EQ(picture->grid.count(), count) << "frames of \"" << name << "\"";
    // Frames cut the picture without a remainder: no half frame at an edge.
    EXPECT_EQ(picture->width % picture->grid.frameWidth, 0) << name;
    EXPECT_EQ(picture->height % picture->grid.frameHeight, 0) << name;
  }
}

TEST(PictureLists, MenuListHoldsEveryMenuPictureWithItsFrames) {
  expectFrames(menuList(), menuFrames());
}

TEST(PictureLists, RaceListHoldsEveryRacePictureWithItsFrames) {
  expectFrames(raceList(), raceFrames());
}

// Records a failure for an unknown name but returns a shared default Picture, so the caller can go
// on. Its entry is null, so decode returns null for it.
const Picture& picture(const PictureList& list, const std::string& name) {
  static const Picture none;
  const Picture* found = list.find(name);
  EXPECT_NE(found, nullptr) << name;
  return found == nullptr ? none : *found;
}

// Where the game lets a picture rest (Parts of the screens): it must lie on the
// 800 x 600 screen.
TEST(PictureLists, PanelsAndButtonsRestOnTheScreen) {
  // A picture and the top-left corner where the game draws it.
  struct Place {
    const PictureList* list;
    const char* name;
    int x, y;
  };
  const Place places[] = {
      {&menuList(), "logo", 200, 180},
      {&menuList(), "scr_help", 370, 280},
      {&menuList(), "scr_ExitTheGame", 368, 265},
      {&menuList(), "scr_opt", 370, 218},
      {&menuList(), "b_controls", 598, 299},
      {&menuList(), "scr_controls", 170, 62},
      {&menuList(), "cell_key", 366, 422},
      {&menuList(), "cell_pad", 506, 422},
      {&menuList(), "b_defaults", 350, 516},
      {&menuList(), "scr_choose", 360, 280},
      {&menuList(), "scr_choosecar", 360, 280},
      {&menuList(), "scr_entername", 370, 275},
      {&menuList(), "scr_change", 370, 275},
      {&menuList(), "scr_delete", 370, 275},
      {&menuList(), "b_stgame", 580, 270},
      {&menuList(), "b_opt", 637, 315},
      {&menuList(), "b_presshere", 635, 360},
      {&menuList(), "b_help", 675, 405},
      {&menuList(), "b_visit", 575, 450},
      {&menuList(), "b_exit", 592, 495},
      {&menuList(), "b_next", 645, 505},
      {&menuList(), "b_no", 598, 450},
      {&menuList(), "b_cancel", 600, 475},
      {&menuList(), "b_on", 636, 331},
      {&menuList(), "Edit", 584, 429},
      {&menuList(), "bc_race", 649, 505},
      {&menuList(), "b_up", 730, 375},
      {&menuList(), "b_select", 660, 505},
      {&menuList(), "tr_notav", 400, 360},
      {&menuList(), "c_car1", 413, 363},
      {&menuList(), "bar", 572, 476},
      {&menuList(), "scr_message", 140, 150},
      {&menuList(), "b_ok", 363, 406},
      {&raceList(), "scr_exitgame", 187, 153},
      {&raceList(), "scr_raceover", 187, 153},
      {&raceList(), "scr_send", 187, 153},
      {&raceList(), "scr_pause", 187, 153},
      {&raceList(), "scr_av", 196, 448},
      {&raceList(), "speeder", 0, 466},
      {&raceList(), "upspeeder", 0, 472},
      {&raceList(), "svetophor", 300, 50},
  };
  // The check uses the frame size, because only one frame is drawn. For example, the logo at (200,
  // 180) must have a frame of at most 600 x 420.
  for (const Place& place : places) {
    const Picture& p = picture(*place.list, place.name);
    EXPECT_LE(place.x + p.grid.frameWidth, 800) << place.name;
    EXPECT_LE(place.y + p.grid.frameHeight, 600) << place.name;
  }
}

// Rows of buttons that the game places side by side must not overlap.
TEST(PictureLists, ButtonsInARowDoNotOverlap) {
  struct Row {
    std::vector<std::pair<const char*, int>> buttons;  // picture, left; in order
  };
  const Row rows[] = {
      {{{"b_back", 420}, {"b_prev", 535}, {"b_next", 645}}},
      {{{"b_yes", 478}, {"b_no", 598}}},
      {{{"b_apply", 460}, {"b_cancel", 600}}},
      {{{"b_back2", 407}, {"bc_prev", 518}, {"bc_next", 597}, {"bc_race", 649}}},
      {{{"b_back2", 420}, {"b_add", 500}, {"b_delete", 580}, {"b_select", 660}}},
      {{{"cell_key", 366}, {"cell_pad", 506}}},
      {{{"bc_prev", 370}, {"bc_next", 524}}},
      {{{"b_defaults", 350}, {"b_back", 480}}},
  };
  for (const Row& row : rows) {
    // Written as i + 1 < size, so a row with fewer than two buttons makes no comparisons.
    for (std::size_t i = 0; i + 1 < row.buttons.size(); ++i) {
      const auto& [name, left] = row.buttons[i];
      // Each button's left edge plus its frame width must not pass the next button's left edge.
      // For example, b_back at 420 may be at most 115 wide to stay clear of b_prev at 535.
      EXPECT_LE(left + picture(menuList(), name).grid.frameWidth, row.buttons[i + 1].second)
          << name << " runs into " << row.buttons[i + 1].first;
    }
  }
  // the leave-race and send questions: "YES" at 307, "NO" at 418
  EXPECT_LE(307 + picture(raceList(), "b_yes1").grid.frameWidth, 418);
}

TEST(PictureLists, PicturesDrawnInEachOthersPlaceHaveOneSize) {
  // Compares frame sizes only; the whole pictures may differ.
  auto sameFrame = [](const Picture& a, const Picture& b) {
    return a.grid.frameWidth == b.grid.frameWidth && a.grid.frameHeight == b.grid.frameHeight;
  };
  // The track picture sprite shows any of these; the greyed "b_add" stands in
  // for "b_ok"; the toggles swap pictures in place.
  const Picture& notAvailable = picture(menuList(), "tr_notav");
  for (int i = 1; i <= 12; ++i) {
    EXPECT_TRUE(sameFrame(picture(menuList(), "tr_track" + std::to_string(i)), notAvailable)) << i;
  }
  for (int i = 2; i <= 5; ++i) {
    EXPECT_TRUE(
        sameFrame(picture(menuList(), "c_car" + std::to_string(i)), picture(menuList(), "c_car1")))
        << i;
  }
  EXPECT_TRUE(sameFrame(picture(menuList(), "b_add"), picture(menuList(), "b_ok")));
  EXPECT_TRUE(sameFrame(picture(menuList(), "b_on"), picture(menuList(), "b_off")));
  for (const char* name : {"scr_help2", "scr_help3"}) {
    EXPECT_TRUE(sameFrame(picture(menuList(), name), picture(menuList(), "scr_help"))) << name;
  }
  EXPECT_TRUE(sameFrame(picture(raceList(), "scr_send"), picture(raceList(), "scr_raceover")));
  for (const char* name : {"yellowlight", "greenlight"}) {
    EXPECT_TRUE(sameFrame(picture(raceList(), name), picture(raceList(), "redlight"))) << name;
  }
}

// A straight fills one 256 cell and the corner sheet uses 512 frames, two cells on a side.
TEST(PictureLists, RoadPiecesLieOnTheGrid) {
  for (const char* name : {"roadstr", "roadstrvert"}) {
    const Picture& p = picture(raceList(), name);
    EXPECT_EQ(p.grid.frameWidth, 256) << name;
    EXPECT_EQ(p.grid.frameHeight, 256) << name;
  }
  const Picture& corners = picture(raceList(), "roadroters");
  EXPECT_EQ(corners.grid.frameWidth, 512);
  EXPECT_EQ(corners.grid.frameHeight, 512);
  // A checkpoint gate is a square, so it reads the same across roads of both
  // directions, about as wide as the road.
  const Picture& gate = picture(raceList(), "checkline");
  EXPECT_EQ(gate.width, gate.height);
  // Between 200 and 256 wide, so it is never wider than a 256 straight.
  EXPECT_GE(gate.width, 200);
  EXPECT_LE(gate.width, 256);
}

// Each car's frame must lie within 32 to 40 wide and 56 to 64 high.
TEST(PictureLists, CarsHaveRaceSizes) {
  for (int i = 1; i <= 5; ++i) {
    const Picture& car = picture(raceList(), "car" + std::to_string(i));
    EXPECT_GE(car.grid.frameWidth, 32) << i;
    EXPECT_LE(car.grid.frameWidth, 40) << i;
    EXPECT_GE(car.grid.frameHeight, 56) << i;
    EXPECT_LE(car.grid.frameHeight, 64) << i;
  }
}

// ---- pixels ---------------------------------------------------------------

struct SurfaceDeleter {
  // Lets unique_ptr free SDL surfaces with SDL_FreeSurface.
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes the entry's PNG bytes from memory; IMG_Load_RW is told to close the RWops. The result is
// converted to RGBA32, whose bytes sit as R, G, B, A in memory, which is the layout pixel() reads.
// Null comes back for a missing entry or a failed decode or conversion, and the first surface is
// freed on return.
SurfacePtr decode(const Picture& p) {
  if (p.entry == nullptr)
    return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(p.entry->png.data(), static_cast<int>(p.entry->png.size()));
  SurfacePtr loaded(IMG_Load_RW(rw, 1));
  if (!loaded)
    return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Rgba {
  int r, g, b, a;
};
// The row is found with pitch, not width, because rows may be padded; callers keep x and y inside
// the surface.
Rgba pixel(const SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
  const std::uint8_t* p = row + x * 4;
  return {p[0], p[1], p[2], p[3]};
}
// The sum of the absolute differences of the three colour channels, from 0 to 765; alpha is
// ignored.
int difference(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// The tile's edge must join its opposite edge about as smoothly as two neighbours inside the tile
// join, so repeated tiles show no seam.
TEST(PicturePixels, GrassTileJoinsWithoutASeam) {
  const SurfacePtr grass = decode(picture(raceList(), "grass"));
  ASSERT_TRUE(grass);
  const int w = grass->w, h = grass->h;
  // Mean colour step across the tile's edge (last column to first, last row
  // to first) against the mean step between neighbours inside the tile.
  long acrossX = 0, insideX = 0, acrossY = 0, insideY = 0;
  for (int i = 0; i < h; ++i) {
    acrossX += difference(pixel(grass.get(), w - 1, i), pixel(grass.get(), 0, i));
    insideX += difference(pixel(grass.get(), w / 2 - 1, i), pixel(grass.get(), w / 2, i));
  }
  for (int i = 0; i < w; ++i) {
    acrossY += difference(pixel(grass.get(), i, h - 1), pixel(grass.get(), i, 0));
    insideY += difference(pixel(grass.get(), i, h / 2 - 1), pixel(grass.get(), i, h / 2));
  }
  // The edge total may be up to twice the inner total plus 1 per pixel along the edge, so even a
  // flat tile with an inner total of 0 can pass with small steps at its edge.
  EXPECT_LE(acrossX, 2 * insideX + w);
  EXPECT_LE(acrossY, 2 * insideY + h);
  // Samples every 13th column of every 17th row, and each one must be fully opaque.
  for (int y = 0; y < h; y += 17) {
    for (int x = 0; x < w; x += 13)
      ASSERT_EQ(pixel(grass.get(), x, y).a, 255) << x << "," << y;
  }
}

TEST(PicturePixels, StraightsFillTheirCellAlongTheRoad) {
  const SurfacePtr across = decode(picture(raceList(), "roadstr"));
  const SurfacePtr down = decode(picture(raceList(), "roadstrvert"));
  ASSERT_TRUE(across);
  ASSERT_TRUE(down);
  // Assumes both straights are at least 256 on each side, which is what RoadPiecesLieOnTheGrid
  // checks for their frames.
  for (int i = 0; i < 256; ++i) {
    // the ends of a straight are asphalt or kerb all the way across
    EXPECT_EQ(pixel(across.get(), 0, i).a, 255) << i;
    EXPECT_EQ(pixel(across.get(), 255, i).a, 255) << i;
    EXPECT_EQ(pixel(down.get(), i, 0).a, 255) << i;
    EXPECT_EQ(pixel(down.get(), i, 255).a, 255) << i;
    // and a straight's end matches its other end, so straights join
    EXPECT_LE(difference(pixel(across.get(), 0, i), pixel(across.get(), 255, i)), 90) << i;
    EXPECT_LE(difference(pixel(down.get(), i, 0), pixel(down.get(), i, 255)), 90) << i;
  }
}

// Which edges each corner frame joins (README.md): frame 0 top and right,
// 1 top and left, 2 bottom and left, 3 bottom and right. Along a joined edge the
// road covers the half of the edge away from the ring's centre, like a
// straight; the two other edges are open grass but for their ends.
TEST(PicturePixels, CornerFramesJoinTheEdgesTheyAreMeantTo) {
  const Picture& corners = picture(raceList(), "roadroters");
  const SurfacePtr s = decode(corners);
  ASSERT_TRUE(s);
  // The edge values are printed as numbers in the failure messages: 0 top, 1 right, 2 bottom, 3
  // left.
  enum Edge { Top, Right, Bottom, Left };
  struct Join {
    Edge edge;
    bool roadOnFarHalf;  // along the edge, the half with larger coordinates
  };
  // Indexed by frame. An edge that is not listed for a frame is an open edge.
  const std::vector<std::vector<Join>> joins = {
      {{Top, false}, {Right, true}},
      {{Top, true}, {Left, true}},
      {{Bottom, true}, {Left, false}},
      {{Bottom, false}, {Right, false}},
  };
  // The corner frame size, which RoadPiecesLieOnTheGrid checks is 512.
  const int n = 512;
  for (int frame = 0; frame < 4; ++frame) {
    // The top-left corner of this frame within the sheet.
    const platform::FrameRect r = platform::frameRect(corners.grid, frame);
    // Reads the alpha at distance `along` on one edge of the frame, measured from the frame's left
    // edge for top and bottom and from its top edge for left and right.
    auto alphaOnEdge = [&](Edge edge, int along) {
      switch (edge) {
        case Top:
          return pixel(s.get(), r.x + along, r.y).a;
        case Bottom:
          return pixel(s.get(), r.x + along, r.y + n - 1).a;
        case Left:
          return pixel(s.get(), r.x, r.y + along).a;
        case Right:
          return pixel(s.get(), r.x + n - 1, r.y + along).a;
      }
      return 0;
    };
    for (Edge edge : {Top, Right, Bottom, Left}) {
      const Join* join = nullptr;
      for (const Join& j : joins[frame]) {
        if (j.edge == edge)
          join = &j;
      }
      // Samples every 8 pixels and skips the 8 at each end, where two edges meet.
      for (int along = 8; along < n - 8; along += 8) {
        const bool farHalf = along >= n / 2;
        if (join != nullptr) {
          // For example, in frame 0 the right edge has road on its far half, so it must be opaque
          // from 256 to 503 and not opaque from 8 to 255.
          const bool road = farHalf == join->roadOnFarHalf;
          // a pixel or two from the half's ends may be the kerb's antialiasing
          if (along > n / 2 - 8 && along < n / 2 + 8)
            continue;
          EXPECT_EQ(alphaOnEdge(edge, along) == 255, road)
              << "frame " << frame << " edge " << edge << " at " << along;
        } else if (along > 64 && along < n - 64) {
          EXPECT_EQ(alphaOnEdge(edge, along), 0)
              << "frame " << frame << " open edge " << edge << " at " << along;
        }
      }
    }
  }
}

}  // namespace
