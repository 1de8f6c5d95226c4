#pragma once
// The twelve tracks: fixed facts compiled into the game, plus two that change
// at run time (unlocked for the current player, best time on the track).
#include <array>
#include <cstdint>
#include <string>

#include "race/race_time.h"

struct TTrackInfo {
  std::string Name;
  std::string ImageName;
  std::string FileName;
  bool Available = false;
  TRaceTime BestTime;
  std::string LengthText;
  std::int32_t Laps = 0;
  std::int32_t Opponents = 0;
  std::array<std::int32_t, 3> PlacePoints{};
};

inline constexpr int TrackSlots = 25;
using TTrackTable = std::array<TTrackInfo, TrackSlots>;

// Fills records 0 to 11, each locked and without a best time, and sets the
// current track to 0 and the last to 11.
void BuildTrackCatalogue(TTrackTable& Tracks, std::int32_t& CurrentTrack, std::int32_t& LastTrack);
