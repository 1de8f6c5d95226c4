/*
 * Converts a difficulty to and from its name, first letter and stored number, and steps through
 * the three in a cycle. Names and letters both come from difficultyName, so the letter lookup
 * matches whatever the names begin with.
 */
#include "race/difficulty.h"

#include <cctype>

std::string_view difficultyName(TDifficulty difficulty) {
  switch (difficulty) {
    case TDifficulty::Easy:
      return "Easy";
    case TDifficulty::Hard:
      return "Hard";
    case TDifficulty::Normal:
      break;
  }
  // An enumerator value outside the three falls through the switch to "Normal".
  return "Normal";
}

std::optional<TDifficulty> difficultyNamed(std::string_view name) {
  for (const TDifficulty difficulty : AllDifficulties) {
    const std::string_view known = difficultyName(difficulty);
    if (known.size() != name.size())
      continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Cast to unsigned char so std::tolower gets a valid argument for bytes above 127.
      same = std::tolower(static_cast<unsigned char>(name[i])) ==
             std::tolower(static_cast<unsigned char>(known[i]));
    }
    if (same)
      return difficulty;
  }
  return std::nullopt;
}

char difficultyLetter(TDifficulty difficulty) {
  return difficultyName(difficulty).front();
}

std::optional<TDifficulty> difficultyOfLetter(char letter) {
  for (const TDifficulty difficulty : AllDifficulties) {
    if (difficultyLetter(difficulty) == letter)
      return difficulty;
  }
  return std::nullopt;
}

std::optional<TDifficulty> difficultyOfNumber(std::uint8_t number) {
  for (const TDifficulty difficulty : AllDifficulties) {
    if (static_cast<std::uint8_t>(difficulty) == number)
      return difficulty;
  }
  return std::nullopt;
}

TDifficulty nextDifficulty(TDifficulty difficulty) {
  switch (difficulty) {
    case TDifficulty::Easy:
      return TDifficulty::Normal;
    case TDifficulty::Normal:
      return TDifficulty::Hard;
    case TDifficulty::Hard:
      break;
  }
  // Hard, and any value outside the three, wraps to Easy.
  return TDifficulty::Easy;
}
