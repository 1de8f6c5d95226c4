#pragma once
// The slide of the profile screens: their panels and controls rise this many
// pixels a frame for this many frames and come to rest 5 pixels above their
// stop lines.
inline constexpr int ProfileSlideRise = 15;
inline constexpr int ProfileSlideFrames = 27;
