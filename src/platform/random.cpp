/*
 * Implements TRandomSource over a counting mt19937, and the single shared instance the free
 * functions forward to. Every seeding goes through SetSeed, which resets the draw count. Draws
 * counts raw engine words, not calls to Random, because a distribution may take several words for
 * one result.
 */
#include "platform/random.h"

#include <chrono>

void TRandomSource::Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                   std::chrono::system_clock::now().time_since_epoch().count();
  // Folds the high 32 bits into the low ones before truncating, so both halves of the clock mix
  // affect the seed.
  SetSeed(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

void TRandomSource::SetSeed(std::uint32_t value) {
  generator_.engine.seed(value);
  generator_.draws = 0;
  seed_ = value;
}

void TRandomSource::SetPosition(std::uint32_t seed, std::uint64_t draws) {
  SetSeed(seed);
  // discard bypasses the counting operator(), so the count is set by hand.
  generator_.engine.discard(draws);
  generator_.draws = draws;
}

int TRandomSource::Random(int range) {
  // No word is drawn here, so Draws() stays unchanged.
  if (range <= 0)
    return 0;
  return std::uniform_int_distribution<int>(0, range - 1)(generator_);
}

double TRandomSource::RandomFloat() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator_);
}

TRandomSource& GameRandom() {
  static TRandomSource source;
  return source;
}

void Randomize() {
  GameRandom().Randomize();
}

void SetRandomSeed(std::uint32_t value) {
  GameRandom().SetSeed(value);
}

int Random(int range) {
  return GameRandom().Random(range);
}

double RandomFloat() {
  return GameRandom().RandomFloat();
}
