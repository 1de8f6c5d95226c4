#pragma once
// What a race cannot do without, whoever made the track: a path for the
// opponents, the marks that prove an opponent's lap, the checkpoint lines
// that prove the player's, one finish line to count the laps, and a grid slot
// for every car. A track without them starts a race that never ends, or sends
// the opponents after waypoints it does not have, so the game refuses it
// before it builds anything of the race.
//
// The checks the shipped tracks pass (track_validator.h) go much further: a
// player's own track, or an older one, may be raced without meeting them.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "race/track_file.h"

// The fewest waypoints that go round a lap: two make one leg driven there and
// back. The marks that prove an opponent's lap need three as well.
inline constexpr std::int32_t LeastWaypoints = 3;

// Why the tables cannot be raced with `opponents` opponents, one sentence
// per fault; empty when they can.
std::vector<std::string> raceabilityProblems(const TRaceTables& tables, std::int32_t opponents);

// Reads a track file into the race tables for `opponents` opponents. Throws
// TTrackFileError naming the file when it cannot be read or raced.
TRaceTables readRaceableTrack(const std::filesystem::path& file, std::int32_t opponents);
// The same from the file's bytes, read already; `file` names it in errors.
TRaceTables raceableTrackOf(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                            std::int32_t opponents);
