#pragma once
// The size of the game's screen in pixels: every frame is laid out and drawn
// at 800 x 600, whatever the window (platform/screen.h scales it there).
inline constexpr int ScreenWidth = 800;
inline constexpr int ScreenHeight = 600;
