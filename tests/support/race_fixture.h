#pragma once
// A race on a small track made on the spot, with race pictures of known
// sizes, so race tests do not depend on the artwork or the real tracks.
#include <cstdint>
#include <string>
#include <vector>

#include "support/headless_game.h"

namespace testing_support {

struct TrackRecordSpec {
  std::int32_t type = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t param = 0;
  std::int32_t number = 0;
};

// The bytes of a track file: 128-byte records, y before x.
std::vector<std::uint8_t> trackFileBytes(const std::vector<TrackRecordSpec>& records);

// Race pictures of fixed sizes: "grass" 256 x 256, "roadstr" and
// "roadstrvert" 256 x 256, "roadroters" 4 frames of 512 x 512, "horwall" and
// "vertwall" 300 x 40 and 40 x 300, "horwalls" and "vertwalls" 5 frames of
// those sizes, "bigblocks" 8 frames of 60 x 60, "rock1" 5 of 50 x 50, "ark" 3
// of 80 x 40, "checkline" 200 x 200, "fline" 20 x 240, "startline" 40 x 240,
// "car1" to "car5" 5 frames of 40 x 60, "groundpoint" 4 x 4, "begarrows"
// 100 x 100, "svetophor" 200 x 80, the three lights 60 x 60, "speeder" 2
// frames, "upspeeder", "blank", "radararrow", "dim", "arrows" 3 frames,
// "scr_pause", "scr_exitgame", "scr_raceover", "scr_send", "scr_av",
// "newrecord", "b_no1", "b_yes1", "bro_next". The start lights and
// "newrecord" have colours of their own, everything else is grey.
void loadTestRacePictures(TForm1& form);
inline constexpr std::uint32_t NewRecordColour = 0xFF00C0C0u;

// A game past the logo with the test pictures loaded and the given track
// written as the file of track index 0.
class RaceGame {
 public:
  explicit RaceGame(const std::vector<TrackRecordSpec>& track, std::uint32_t randomSeed = 12345);
  HeadlessGame game;
  TForm1& form;
};

// A plain oval-ish track: a grid of 8 slots heading 0 (along +x), a finish
// line, 4 checkpoint lines and 8 waypoints around a 2000 x 1200 rectangle.
std::vector<TrackRecordSpec> rectangleTrack();

}  // namespace testing_support
