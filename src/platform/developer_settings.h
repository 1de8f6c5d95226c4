#pragma once
// Settings for the game's developers and its tests, read from the
// environment once at start-up; a player never needs them.
//
// VANTORIX_AUTOPILOT=1 lets the autopilot (cars/autopilot.h) drive the
// player's car in every race, pressing the arrow keys as a player would: the
// race, its recording and its replay are those of a player at the keys. Any
// other value, or none, leaves the car to the player.

namespace platform {

inline constexpr const char* AutopilotVariable = "VANTORIX_AUTOPILOT";

// The variable's value read as a switch: only "1" turns it on.
bool isSwitchedOn(const char* value);

// VANTORIX_AUTOPILOT in this process's environment.
bool autopilotRequested();

}  // namespace platform
