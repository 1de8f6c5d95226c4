#pragma once
// The order of one race frame.
//
// The race screen's frame routine runs, in this order: free the sprites
// marked dead; draw every sprite (skipped when fast-forwarding); the race's
// own frame, TRaceWorld::StepFrame (record the frame's inputs, move every
// sprite once, hold or let go the cars at the start signal, the start arrows,
// the waypoints follow the world); the start lights and their sounds; the
// race texts; the delay after the player's finish; the clock stops once every
// car is in. The race clock's ticks run between frames (RaceTimerTimer,
// TRaceWorld::TickClock). A replay runs StepFrame and TickClock alone.
//
// The sprite engine draws and moves its sprites in ascending Z, so one
// number decides both what a sprite draws over and when its rules run within
// the move pass. Among sprites of equal Z the one made last goes first. The
// values below are that order, lowest first, and why each sits where it does.

// The frame of the start signal, counted from the first frame of the start
// lights (frame 0): the cars are held before it, the player's controls and
// the race clock come on in it. The start arrows fade out until the lights
// go out.
inline constexpr int StartSignalFrame = 250;
inline constexpr int LightsOutFrame = 300;
// The results open over the race this many frames after the player's finish;
// the race ends there.
inline constexpr int FinishDelayFrames = 150;

// The grass, under everything; it scrolls at seven tenths of the track.
inline constexpr int ZGrass = 0;
// Road pieces, then the markings painted on them.
inline constexpr int ZRoad = 20;
inline constexpr int ZRoadPaint = 29;
// Obstacles and checkpoint lines move before the cars: they test the cars'
// corners as the cars left them last frame, push and slow them, and warn the
// opponents' eyes, which the opponents read in their own move this frame.
// Like all ground below the cars they scroll by the player's shift of the
// previous frame, which the player sets after them: every shift is applied
// once by every sprite fixed to the ground, by those below the cars a frame
// later.
inline constexpr int ZObstacles = 30;
inline constexpr int ZCheckLines = 31;
// Smoke puffs, just under the cars that blow them.
inline constexpr int ZSmoke = 49;
// The cars. The opponents are made after the player's car, so they move
// before it: they react to where the player was, and the player's contacts
// then push the world they are on.
inline constexpr int ZCars = 50;
// The cars' ground probes test the road under the positions the cars just
// took; the cars read the answer as their grip in the next frame.
inline constexpr int ZGroundProbes = 52;
// The finish line moves after the cars: it sees this frame's corners, so a
// crossing counts in the frame it happens, with the clock as it stands.
inline constexpr int ZFinishLine = 60;
// The dashboard over the track: the panel, the hidden direction markers, the
// speedometer needle and the radar arrow (which read the player's car after
// it has moved), and the panel's upper part over the needle.
inline constexpr int ZDashboard = 480;
inline constexpr int ZMarkers = 510;
inline constexpr int ZDashboardTop = 520;
// The arrows turning round the player's car while the start lights run.
inline constexpr int ZStartArrows = 550;
