#pragma once
// A sound effect source: a "sound" line with the output settings and the
// "layer" lines that are mixed into it (see assets/sounds/README.md).
#include <cstdint>
#include <string>
#include <vector>

#include "source_tree.h"

namespace soundgen {

// The loudest an effect may be: 1 dB below full scale.
constexpr double kMaxPeakDb = -1.0;

struct Effect {
  double peakDb = -1.5;
  std::vector<std::int16_t> samples;  // mono at kSampleRate
};

Effect compileEffect(const std::vector<SourceLine>& source, const std::string& file);

}  // namespace soundgen
