#pragma once
// Small pictures made on the spot for tests.
#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

// A PNG of w x h pixels; `colour(x, y)` answers 0xAARRGGBB.
std::vector<std::uint8_t> makePng(int w, int h,
                                  const std::function<std::uint32_t(int, int)>& colour);
// A PNG of one colour.
std::vector<std::uint8_t> solidPng(int w, int h, std::uint32_t argb);

}  // namespace testing_support
