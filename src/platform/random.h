#pragma once
// The game's one random generator. Seeded from the clock at start-up; tests
// fix the sequence with SetRandomSeed.
#include <cstdint>

// Seeds the generator from the clock.
void Randomize();
void SetRandomSeed(std::uint32_t value);
// A whole number from 0 to range - 1 (0 when range is 0 or less).
int Random(int range);
// A number from 0 up to, not including, 1.
double RandomFloat();
