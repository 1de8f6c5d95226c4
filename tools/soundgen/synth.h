#pragma once
// Sound synthesis for effects and for the instruments of the music: layers of
// oscillators or noise, each shaped by breakpoint curves for pitch, loudness
// and filter cutoff, added into one mono buffer.
#include <cstdint>
#include <vector>

#include "source_tree.h"

namespace soundgen {

constexpr int kSampleRate = 44100;

// A value that moves through points (time in seconds, value); before the first
// point it holds the first value, after the last the last.
struct Curve {
  struct Point {
    double time = 0;
    double value = 0;
  };
  std::vector<Point> points;

  bool empty() const { return points.empty(); }
  double end() const { return points.empty() ? 0 : points.back().time; }
  // Linear between points, or geometric (for frequencies, so a sweep moves
  // evenly in pitch).
  double at(double time, bool geometric) const;
};

enum class Waveform { Sine, Triangle, Square, Saw, Pulse, Noise };

struct Layer {
  Waveform wave = Waveform::Sine;
  Curve frequency;    // Hz
  Curve amplitude;    // 0..1; its last point ends the layer
  double start = 0;   // seconds
  double duty = 0.5;  // pulse width
  Curve lowpass;      // cutoff in Hz; empty means none
  Curve highpass;
  double resonance = 0.707;                  // filter Q
  double tremoloRate = 0, tremoloDepth = 0;  // Hz, 0..1
  double vibratoRate = 0, vibratoCents = 0;
  double drive = 0;  // soft saturation; 0 is clean
  double gain = 1;
  std::uint32_t seed = 1;  // noise sequence
};

// Reads a "layer" line and its indented properties.
Layer readLayer(const SourceLine& line);

// Renders the layers at `sampleRate` into one buffer long enough for the
// last to end.
std::vector<double> renderLayers(const std::vector<Layer>& layers, double sampleRate);

double peakOf(const std::vector<double>& samples);
// Scales the buffer so its peak lies at `peakDb` dBFS.
void normalize(std::vector<double>& samples, double peakDb);
std::vector<std::int16_t> toPcm16(const std::vector<double>& samples);

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  double next();

 private:
  std::uint32_t state_;
};

// A second-order filter section (low- or high-pass) whose cutoff may change
// every sample.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass };
  Biquad(Kind kind, double q, double sampleRate) : kind_(kind), q_(q), sampleRate_(sampleRate) {}
  double process(double input, double cutoff);

 private:
  void design(double cutoff);
  Kind kind_;
  double q_;
  double sampleRate_;
  double cutoff_ = -1;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace soundgen
