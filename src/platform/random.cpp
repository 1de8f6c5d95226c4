#include "platform/random.h"

#include <chrono>
#include <random>

namespace {

std::mt19937& generator() {
  static std::mt19937 engine(5489u);
  return engine;
}

}  // namespace

void Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                   std::chrono::system_clock::now().time_since_epoch().count();
  generator().seed(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

void SetRandomSeed(std::uint32_t value) {
  generator().seed(value);
}

int Random(int range) {
  if (range <= 0)
    return 0;
  return std::uniform_int_distribution<int>(0, range - 1)(generator());
}

double RandomFloat() {
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator());
}
