#pragma once
// Writing numbers as the game's files keep them, least significant byte
// first, for tests that build a file's bytes by hand.
#include <cstdint>
#include <vector>

namespace testing_support {

inline void putInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

}  // namespace testing_support
