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

  // Where the sequence stands: the seed it was last given and how many
  // numbers it has drawn since. A sequence seeded with Seed() and wound on
  // Draws() numbers (SetPosition) continues exactly as this one does; that is
  // how a replay takes up the sequence where its race took it up.
  std::uint32_t Seed() const { return seed_; }
  std::uint64_t Draws() const { return generator_.draws; }
  void SetPosition(std::uint32_t seed, std::uint64_t draws);
  // The next raw number of the sequence, for seeding another.
  std::uint32_t NextWord() { return generator_(); }

 private:
  // The generator, counting the numbers drawn from it.
  struct TCountingGenerator {
    using result_type = std::mt19937::result_type;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()() {
      ++draws;
      return engine();
    }
    std::mt19937 engine{5489u};
    std::uint64_t draws = 0;
  };
  TCountingGenerator generator_;
  std::uint32_t seed_ = 5489u;
};

// The game's one sequence.
TRandomSource& GameRandom();

// The game's sequence, as the menus use it.
void Randomize();
void SetRandomSeed(std::uint32_t value);
int Random(int range);
double RandomFloat();
