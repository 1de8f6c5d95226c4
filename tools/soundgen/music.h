#pragma once
// A music source: the song's settings and order, its instruments (sampled
// from synthesized waves), phrases of notes and the patterns that place
// phrases on channels (see assets/sounds/README.md).
#include <string>
#include <vector>

#include "source_tree.h"
#include "xm_module.h"

namespace soundgen {

XmModule compileMusic(const std::vector<SourceLine>& source, const std::string& file);

// A loop of a wave built from harmonic amplitudes, not yet normalized: whole
// periods of every voice, the centre voice's period `framesPerPeriod` frames
// long (not necessarily a whole number). A single voice takes as few periods
// as keep the pitch within a fifth of a cent; a detuned unison takes enough
// periods that its neighbours, one period more or less, lie `cents` apart.
struct PeriodicWave {
  std::vector<double> samples;
  int periods = 1;  // of the centre voice
};
PeriodicWave periodicWave(const std::vector<double>& harmonics, int voices, double cents,
                          double framesPerPeriod);

}  // namespace soundgen
