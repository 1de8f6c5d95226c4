#pragma once
// A test track made on the spot: a rectangular loop of road driven
// clockwise, with its waypoints, checkpoint lines, finish line, grid and a
// few rocks beside the road. Its pieces are laid out from the real race
// pictures' sizes, so the loop holds whatever the artwork measures.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "race/track_file.h"

namespace car_testing {

struct LoopTrack {
  // The corners of the path: (0, 0) to (Length, Depth).
  int Length = 2400;
  int Depth = 1400;
  // Road reaches this far to either side of the path.
  int HalfWidth = 240;
  // Where the finish line crosses the top side.
  int FinishX = 800;
  bool Rocks = true;
};

inline void appendRecord(std::vector<std::uint8_t>& bytes, const TTrackRecord& record) {
  const std::int32_t fields[] = {record.Y, record.X, record.Type, record.Param, record.Number};
  std::vector<std::uint8_t> block(TrackRecordSize, 0);
  for (std::size_t f = 0; f < 5; ++f) {
    const auto value = static_cast<std::uint32_t>(fields[f]);
    for (std::size_t b = 0; b < 4; ++b)
      block[f * 4 + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  bytes.insert(bytes.end(), block.begin(), block.end());
}

// The records of the loop, with a grid of nine slots.
inline std::vector<TTrackRecord> loopTrackRecords(const LoopTrack& loop,
                                                  const TPictureSource& pictures) {
  auto size = [&](const char* name, int fallbackW, int fallbackH) {
    const TPicture* image = pictures.Find(name);
    return image != nullptr ? std::pair{image->PatternWidth(), image->PatternHeight()}
                            : std::pair{fallbackW, fallbackH};
  };
  const int L = loop.Length;
  const int D = loop.Depth;
  const int B = loop.HalfWidth;
  std::vector<TTrackRecord> records;

  // Road pieces covering the band around the path, none inside the hole.
  const auto [tileW, tileH] = size("roadstr", 256, 256);
  for (int y = -B - tileH; y < D + B; y += tileH) {
    for (int x = -B - tileW; x < L + B; x += tileW) {
      const bool touchesOuter = x + tileW > -B && y + tileH > -B && x < L + B && y < D + B;
      const bool insideHole = x >= B && y >= B && x + tileW <= L - B && y + tileH <= D - B;
      if (touchesOuter && !insideHole)
        records.push_back({y, x, 1, 0, 0});
    }
  }

  // Waypoints in driving order; the corners carry the marks 1 to 4.
  const int waypoints[][3] = {{loop.FinishX + 400, 0, 0},
                              {L, 0, 1},
                              {L, D / 2, 0},
                              {L, D, 2},
                              {L / 2, D, 0},
                              {0, D, 3},
                              {0, D / 2, 0},
                              {0, 0, 4}};
  std::int32_t order = 1;
  for (const auto& w : waypoints)
    records.push_back({w[1], w[0], RecordWaypoint, w[2], order++});

  // Checkpoint lines across the road: a wide line on the sides driven up and
  // down, a tall one on the sides driven across.
  const auto [lineW, lineH] = size("checkline", 256, 16);
  if (lineW >= lineH) {
    records.push_back({D / 3, L, RecordCheckLine, 0, 0});
    records.push_back({2 * D / 3, L, RecordCheckLine, 0, 1});
    records.push_back({D / 2, 0, RecordCheckLine, 0, 2});
  } else {
    records.push_back({0, 2 * L / 3, RecordCheckLine, 0, 0});
    records.push_back({D, 2 * L / 3, RecordCheckLine, 0, 1});
    records.push_back({D, L / 3, RecordCheckLine, 0, 2});
  }

  // The finish line across the top side, its long side across the road.
  const auto [finishW, finishH] = size("fline", 48, 72);
  const int finishAngle = finishH >= finishW ? 0 : 90;
  records.push_back({0, loop.FinishX, RecordFinishLine, finishAngle, 0});
  records.push_back({0, loop.FinishX + finishW / 2, RecordStartLine, 90, 0});

  // The grid behind the line, in two lanes, slot 1 nearest the line.
  for (std::int32_t slot = 1; slot <= 9; ++slot) {
    const int x = loop.FinishX - 100 - (slot - 1) * 70;
    const int y = slot % 2 == 1 ? -45 : 45;
    records.push_back({y, x, RecordGridSlot, 0, slot});
  }

  if (loop.Rocks) {
    // Beside the road, where the drivers meet them only when they go wide.
    const int rocks[][2] = {
        {L / 3, D + B + 40}, {2 * L / 3, -B - 40}, {L + B + 40, D / 4}, {-B - 40, 3 * D / 4}};
    for (const auto& r : rocks)
      records.push_back({r[1], r[0], RecordRoadRock, 0, 8});
  }
  return records;
}

inline void writeTrackFile(const std::filesystem::path& file,
                           const std::vector<TTrackRecord>& records) {
  std::vector<std::uint8_t> bytes;
  for (const TTrackRecord& record : records)
    appendRecord(bytes, record);
  std::filesystem::remove(file);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace car_testing
