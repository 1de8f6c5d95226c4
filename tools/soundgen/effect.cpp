/*
 * Compiles an effect's parsed lines into mono 16-bit samples. At most one "sound" line sets the
 * peak level, and each "layer" line adds a layer. The layers are rendered together at kSampleRate,
 * normalized to that peak and converted to PCM.
 */
#include "effect.h"

#include <stdexcept>

#include "synth.h"

namespace soundgen {

Effect compileEffect(const std::vector<SourceLine>& source, const std::string& file) {
  Effect effect;
  std::vector<Layer> layers;
  bool sawSound = false;
  for (const auto& line : source) {
    if (line.key == "sound") {
      line.expectArgs(0, 0);
      // Only a repeated "sound" line is rejected. With none, the default peak of -1.5 dBFS stays.
      if (sawSound)
        line.fail("a second \"sound\" line");
      sawSound = true;
      for (const auto& property : line.children) {
        if (property.key == "peak") {
          property.expectArgs(1, 1);
          effect.peakDb = property.real(0, -40, kMaxPeakDb, "peak level in dBFS");
        } else {
          property.fail("unknown sound property \"" + property.key + "\"");
        }
      }
    } else if (line.key == "layer") {
      layers.push_back(readLayer(line));
    } else {
      line.fail("expected \"sound\" or \"layer\", not \"" + line.key + "\"");
    }
  }
  if (layers.empty())
    throw std::runtime_error(file + ": the sound has no layer");
  auto mix = renderLayers(layers, kSampleRate);
  // A mix peaking under 1e-6 is rejected here rather than passed to normalize.
  if (peakOf(mix) < 1e-6)
    throw std::runtime_error(file + ": the sound is silent");
  normalize(mix, effect.peakDb);
  effect.samples = toPcm16(mix);
  return effect;
}

}  // namespace soundgen
