#pragma once
// The game turns its cars and draws its corners in degrees; the standard
// library's sines and arc tangents work in radians. One pair of factors for
// every file, so that a heading converts the same way wherever it is read.
#include <numbers>

inline constexpr double RadiansPerDegree = std::numbers::pi / 180.0;
inline constexpr double DegreesPerRadian = 180.0 / std::numbers::pi;
