/*
 * Builds a race without the real artwork or tracks. trackFileBytes packs track records into
 * fixed-size little-endian records. loadTestRacePictures serialises solid-colour picture strips
 * into an image list and loads it into the form. RaceGame combines both on a started HeadlessGame,
 * writing the track as Data/data2.prd. rectangleTrack supplies a ready record list for that track.
 */
#include "support/race_fixture.h"

#include <fstream>
#include <string>

#include "platform/image_list_file.h"
#include "support/pictures.h"

namespace testing_support {

std::vector<std::uint8_t> trackFileBytes(const std::vector<TrackRecordSpec>& records) {
  std::vector<std::uint8_t> bytes;
  // Each value goes least significant byte first, so -1 becomes FF FF FF FF.
  const auto put = [&bytes](std::int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
  };
  for (const TrackRecordSpec& record : records) {
    put(record.y);
    put(record.x);
    put(record.type);
    put(record.param);
    put(record.number);
    // Five 4-byte fields make 20 bytes, and 108 filler bytes of 0xAB bring each record to 128; for
    // example, two records give 256 bytes.
    bytes.resize(bytes.size() + 108, 0xAB);
  }
  return bytes;
}

namespace {

// The start lights and the new record in their own colours, everything else
// grey.
std::uint32_t colourOf(const std::string& name) {
  if (name == "newrecord")
    return NewRecordColour;
  if (name == "redlight")
    return 0xFFFF0000u;
  if (name == "yellowlight")
    return 0xFFFFFF00u;
  if (name == "greenlight")
    return 0xFF00FF00u;
  if (name == "svetophor")
    return 0xFF202020u;
  return 0xFF808080u;
}

}  // namespace

void loadTestRacePictures(TForm1& form) {
  struct Picture {
    const char* name;
    int frameW, frameH, frames;
  };
  static const Picture pictures[] = {
      {"grass", 256, 256, 1},        {"roadstr", 256, 256, 1},   {"roadstrvert", 256, 256, 1},
      {"roadroters", 512, 512, 4},   {"horwall", 300, 40, 1},    {"vertwall", 40, 300, 1},
      {"horwalls", 300, 40, 5},      {"vertwalls", 40, 300, 5},  {"bigblocks", 60, 60, 8},
      {"rock1", 50, 50, 5},          {"ark", 80, 40, 3},         {"checkline", 200, 200, 1},
      {"fline", 20, 240, 1},         {"startline", 40, 240, 1},  {"inplace", 40, 40, 1},
      {"romhor", 60, 20, 5},         {"romver", 20, 60, 5},      {"car1", 40, 60, 5},
      {"car2", 40, 60, 5},           {"car3", 40, 60, 5},        {"car4", 40, 60, 5},
      {"car5", 40, 60, 5},           {"groundpoint", 4, 4, 1},   {"begarrows", 100, 100, 1},
      {"svetophor", 200, 80, 1},     {"redlight", 60, 60, 1},    {"yellowlight", 60, 60, 1},
      {"greenlight", 60, 60, 1},     {"speeder", 200, 134, 2},   {"upspeeder", 200, 128, 1},
      {"blank", 10, 90, 1},          {"radararrow", 30, 30, 1},  {"dim", 32, 32, 1},
      {"arrows", 70, 10, 3},         {"scr_pause", 426, 294, 1}, {"scr_exitgame", 426, 294, 1},
      {"scr_raceover", 426, 294, 1}, {"scr_send", 426, 294, 1},  {"scr_av", 408, 40, 1},
      {"newrecord", 120, 30, 1},     {"b_no1", 80, 30, 2},       {"b_yes1", 80, 30, 2},
      {"bro_next", 90, 30, 2},
  };
  platform::ImageListFile file;
  for (const Picture& p : pictures) {
    // Frames sit side by side in one strip, so the PNG is frameW times frames wide; for example,
    // "roadroters" is 2048 x 512 holding four 512 x 512 frames.
    file.pictures.push_back({p.name, static_cast<std::uint32_t>(p.frameW),
                             static_cast<std::uint32_t>(p.frameH),
                             solidPng(p.frameW * p.frames, p.frameH, colourOf(p.name))});
  }
  form.GameImageList.LoadFromMemory(platform::serializeImageList(file), "test race pictures");
  form.GameImageList.CreateTextures(form.OmegaScreen1);
  form.RaceImagesPending = false;
}

RaceGame::RaceGame(const std::vector<TrackRecordSpec>& track, std::uint32_t randomSeed)
    : game(GameSetup{randomSeed, true}), form(game.form()) {
  game.start();
  form.LeaveScreen(gsLogo);
  loadTestRacePictures(form);
  const auto bytes = trackFileBytes(track);
  std::filesystem::create_directories(game.folder() / "Data");
  const auto file = game.folder() / "Data" / "data2.prd";
  // Data/ holds symlinks to the built files, so the link is removed first; writing through it
  // would overwrite the built game's own file.
  std::filesystem::remove(file);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  form.CurrentTrack = 0;
  form.Tracks[0].Available = true;
  form.Cars[0].Available = true;
  form.Cars[1].Available = true;
}

std::vector<TrackRecordSpec> rectangleTrack() {
  std::vector<TrackRecordSpec> track;
  // Grid slots in two rows behind the finish line at x 1000, heading 0.
  for (int slot = 1; slot <= 9; ++slot) {
    // TrackRecordSpec's fields run type, x, y, so slot 1 sits at (900, 1000), slot 2 at (900,
    // 1060), slot 3 at (820, 1000), and so on down to slot 9 at (580, 1000).
    track.push_back({88, 900 - ((slot - 1) / 2) * 80, 1000 + ((slot - 1) % 2) * 60, 0, slot});
  }
  track.push_back({105, 1000, 1030, 90, 0});
  track.push_back({99, 1020, 1030, 90, 0});
  // Four type-101 records numbered 0 to 3 are placed, one at the middle of each side of the
  // rectangle.
  track.push_back({101, 1500, 1030, 0, 0});
  track.push_back({101, 2500, 1600, 0, 1});
  track.push_back({101, 1500, 2200, 0, 2});
  track.push_back({101, 500, 1600, 0, 3});
  const int waypoints[8][2] = {{1200, 1030}, {2300, 1030}, {2500, 1300}, {2500, 1900},
                               {2300, 2200}, {700, 2200},  {500, 1900},  {500, 1300}};
  for (int i = 0; i < 8; ++i) {
    // Kinds: 1 and 2 early, 3 late arms the lap; the rest none.
    const int kind = i == 2 ? 1 : i == 4 ? 2 : i == 6 ? 3 : 0;
    track.push_back({0, waypoints[i][0], waypoints[i][1], kind, i + 1});
  }
  return track;
}

}  // namespace testing_support
