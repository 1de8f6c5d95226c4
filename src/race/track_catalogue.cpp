/*
 * Fills track slots 0 to 11 from a fixed table compiled into the game: display name, picture, data
 * file, length text, laps, opponent count and three place-point values. Every slot it fills is
 * reset to locked with no best time. Calling it again after unlocks or records have been applied
 * overwrites them, so progress has to be applied after this call.
 */
#include "race/track_catalogue.h"

void BuildTrackCatalogue(TTrackTable& Tracks, std::int32_t& CurrentTrack, std::int32_t& LastTrack) {
  struct Row {
    const char* name;
    const char* image;
    const char* file;
    const char* length;
    std::int32_t laps;
    std::int32_t opponents;
    std::array<std::int32_t, 3> points;
  };
  // The first two tracks take each other's picture and file.
  static const Row rows[12] = {
      {"Track 1", "tr_track2", "Data\\data2.prd", "540.4", 5, 4, {100, 70, 50}},
      {"Track 2", "tr_track1", "Data\\data1.prd", "662.7", 6, 4, {120, 90, 80}},
      {"Track 3", "tr_track3", "Data\\data3.prd", "470.3", 5, 5, {150, 120, 100}},
      {"Track 4", "tr_track4", "Data\\data4.prd", "710.4", 5, 5, {180, 150, 130}},
      {"Track 5", "tr_track5", "Data\\data5.prd", "785.1", 6, 6, {220, 200, 180}},
      {"Track 6", "tr_track6", "Data\\data6.prd", "992.4", 5, 6, {250, 230, 200}},
      {"Track 7", "tr_track7", "Data\\data7.prd", "692.4", 6, 7, {300, 270, 250}},
      {"Track 8", "tr_track8", "Data\\data8.prd", "643.2", 5, 7, {350, 310, 260}},
      {"Track 9", "tr_track9", "Data\\data9.prd", "812.8", 6, 7, {380, 350, 310}},
      {"Track 10", "tr_track10", "Data\\data10.prd", "910.4", 7, 7, {420, 380, 350}},
      {"Track 11", "tr_track11", "Data\\data11.prd", "952.7", 8, 7, {450, 430, 410}},
      {"Track 12", "tr_track12", "Data\\data12.prd", "856.2", 8, 7, {500, 450, 420}},
  };
  CurrentTrack = 0;
  LastTrack = 11;
  // Only the first twelve of the TrackSlots entries are written; slots 12 and above keep whatever
  // they already held.
  for (int i = 0; i < 12; ++i) {
    TTrackInfo& track = Tracks[static_cast<std::size_t>(i)];
    track.Name = rows[i].name;
    track.ImageName = rows[i].image;
    track.FileName = rows[i].file;
    track.LengthText = rows[i].length;
    track.Laps = rows[i].laps;
    track.Opponents = rows[i].opponents;
    track.PlacePoints = rows[i].points;
    track.Available = false;
    // NoTime marks a track never finished, so any first time recorded counts as a new best.
    track.BestTime = NoTime;
  }
}
