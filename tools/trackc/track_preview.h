#pragma once
// The choose-track screen's miniature of a track: the road loop seen from
// above on a grass field, its walls and trees, and the start line with an
// arrow the way the race goes, as an SVG picture.
#include <span>
#include <string>

#include "race/track_file.h"

inline constexpr int PreviewWidth = 150;
inline constexpr int PreviewHeight = 120;

// Throws std::runtime_error when the records hold no closed road loop.
std::string trackPreviewSvg(std::span<const TTrackRecord> records);
