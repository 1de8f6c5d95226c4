#pragma once
// The loudness of the music and of the sound effects as the player sets it:
// a level from 0 (silent) to FullVolume, at which every sound plays at its own
// volume.
inline constexpr int FullVolume = 10;
