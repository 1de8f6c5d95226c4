#pragma once
// How hard the opponents drive: Easy, Normal or Hard. Normal is the game's
// own opponent as it always drove; the other two change only how the
// opponents drive (cars/enemy_car.h), never the player's car. A race is
// built at one difficulty (TRaceSetup), a replay records it, and a player's
// profile keeps the one last chosen.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TDifficulty : std::uint8_t { Easy = 0, Normal = 1, Hard = 2 };

inline constexpr std::array<TDifficulty, 3> AllDifficulties = {
    TDifficulty::Easy, TDifficulty::Normal, TDifficulty::Hard};

// "Easy", "Normal", "Hard".
std::string_view difficultyName(TDifficulty difficulty);
// The name in any case ("hard", "HARD"); nothing for any other text.
std::optional<TDifficulty> difficultyNamed(std::string_view name);
// The one-letter form the settings file keeps: 'E', 'N', 'H'.
char difficultyLetter(TDifficulty difficulty);
std::optional<TDifficulty> difficultyOfLetter(char letter);
// The number a replay keeps (the enumerator's value); nothing for a number
// that names no difficulty.
std::optional<TDifficulty> difficultyOfNumber(std::uint8_t number);
// Easy, Normal, Hard, then Easy again: the options' button steps this way.
TDifficulty nextDifficulty(TDifficulty difficulty);
