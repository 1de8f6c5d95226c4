#pragma once
// Random sequences. The game has one, seeded from the clock at start-up, that
// the menus draw from through the free functions below; the race is handed
// the same one as a TRandomSource, so a fixed seed repeats a whole game, the
// menus' draws included. Tests fix the sequence with SetRandomSeed or make
// a source of their own.
#include <cstdint>
#include <random>

class TRandomSource {
 public:
  // Seeds the sequence from the clock.
  void Randomize();
  void SetSeed(std::uint32_t value);
  // A whole number from 0 to range - 1 (0 when range is 0 or less).
  int Random(int range);
  // A number from 0 up to, not including, 1.
  double RandomFloat();

 private:
  std::mt19937 generator_{5489u};
};

// The game's one sequence.
TRandomSource& GameRandom();

// The game's sequence, as the menus use it.
void Randomize();
void SetRandomSeed(std::uint32_t value);
int Random(int range);
double RandomFloat();
