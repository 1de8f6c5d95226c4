/*
 * Reads "layer" descriptions from source lines and renders them to samples. readLayer fills a
 * Layer from its indented properties through readCurve and readWaveform. renderLayers then runs
 * each layer sample by sample: an oscillator or noise source, optional saturation, high- and
 * low-pass Biquads whose cutoffs follow curves, then the amplitude curve and tremolo, all summed
 * into one buffer. normalize and toPcm16 prepare that buffer for output.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "notes.h"

namespace soundgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// A curve value is a number, or for frequencies also a note name.
double curveValue(const SourceLine& line, const std::string& word, bool allowNotes) {
  double value = 0;
  if (parseNumber(word, value))
    return value;
  if (allowNotes) {
    // A note name gives its equal-tempered frequency, so "A4" reads as 440.
    if (const auto note = parseNote(word))
      return noteFrequency(*note);
  }
  line.fail("\"" + word + "\" is not a " + (allowNotes ? "frequency or note" : "number"));
}

// "value" or "value@time ...", times rising.
Curve readCurve(const SourceLine& line, bool allowNotes, double min, double max) {
  if (line.args.empty())
    line.fail("\"" + line.key + "\" needs at least one value");
  Curve curve;
  for (const auto& word : line.args) {
    Curve::Point point;
    const auto at = word.find('@');
    point.value = curveValue(line, word.substr(0, at), allowNotes);
    if (at == std::string::npos && line.args.size() > 1) {
      line.fail("\"" + word +
                "\" needs its time: a curve of several points is \"value@seconds ...\"");
    }
    if (at != std::string::npos && !parseNumber(word.substr(at + 1), point.time)) {
      line.fail("the time in \"" + word + "\" is not a number");
    }
    if (point.value < min || point.value > max) {
      line.fail("\"" + word + "\" lies outside " + formatNumber(min) + " to " + formatNumber(max));
    }
    // Equal times pass this check, so a curve can jump at one instant.
    if (!curve.points.empty() && point.time < curve.points.back().time) {
      line.fail("the times of \"" + line.key + "\" must not go back");
    }
    if (point.time < 0)
      line.fail("the time in \"" + word + "\" is negative");
    curve.points.push_back(point);
  }
  return curve;
}

Waveform readWaveform(const SourceLine& line) {
  line.expectArgs(1, 1);
  const std::string& name = line.args[0];
  if (name == "sine")
    return Waveform::Sine;
  if (name == "triangle")
    return Waveform::Triangle;
  if (name == "square")
    return Waveform::Square;
  if (name == "saw")
    return Waveform::Saw;
  if (name == "pulse")
    return Waveform::Pulse;
  if (name == "noise")
    return Waveform::Noise;
  line.fail("unknown wave \"" + name + "\" (sine, triangle, square, saw, pulse or noise)");
}

// Smooths the step of a saw or square so it does not alias.
double polyBlep(double phase, double step) {
  // phase and step are fractions of a period. The correction covers one step on either side of the
  // wrap at phase 0, where the saw and pulse jump, and is 0 elsewhere.
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - step) {
    const double t = (phase - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

double pulseWave(double phase, double step, double duty) {
  double value = phase < duty ? 1 : -1;
  value += polyBlep(phase, step);
  // The falling edge at `duty` is moved to phase 0 so the same correction applies; it is
  // subtracted because that edge goes down.
  double shifted = phase + (1 - duty);
  if (shifted >= 1)
    shifted -= 1;
  value -= polyBlep(shifted, step);
  return value;
}

}  // namespace

double Curve::at(double time, bool geometric) const {
  if (points.empty())
    return 0;
  if (time <= points.front().time)
    return points.front().value;
  if (time >= points.back().time)
    return points.back().value;
  // Finds the first point later than `time`. The early returns above ensure it is neither the
  // first point nor past the end, so `next - 1` is valid.
  const auto next = std::upper_bound(points.begin(), points.end(), time,
                                     [](double t, const Point& p) { return t < p.time; });
  const Point& b = *next;
  const Point& a = *(next - 1);
  const double span = b.time - a.time;
  const double f = span > 0 ? (time - a.time) / span : 1;
  // Geometric interpolation keeps sweeps even in pitch: from 100 to 400 Hz the midpoint is 200,
  // not 250. It falls back to linear when either value is not positive.
  if (geometric && a.value > 0 && b.value > 0)
    return a.value * std::pow(b.value / a.value, f);
  return a.value + (b.value - a.value) * f;
}

double Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The 32-bit state divided by 2^31 spans 0 to just under 2, then is shifted to -1 up to nearly
  // 1.
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

void Biquad::design(double cutoff) {
  cutoff_ = cutoff;
  // The cutoff is clamped to 10 Hz up to 0.45 of the sample rate (19845 Hz at 44100), so w stays
  // below pi.
  const double w = kTwoPi * std::clamp(cutoff, 10.0, sampleRate_ * 0.45) / sampleRate_;
  const double alpha = std::sin(w) / (2 * q_);
  const double c = std::cos(w);
  const double a0 = 1 + alpha;
  if (kind_ == Kind::LowPass) {
    b0_ = (1 - c) / 2 / a0;
    b1_ = (1 - c) / a0;
  } else {
    b0_ = (1 + c) / 2 / a0;
    b1_ = -(1 + c) / a0;
  }
  b2_ = b0_;
  a1_ = -2 * c / a0;
  a2_ = (1 - alpha) / a0;
}

double Biquad::process(double input, double cutoff) {
  // Coefficients are recomputed only when the cutoff changes. cutoff_ starts at -1, so the first
  // call always designs.
  if (cutoff != cutoff_)
    design(cutoff);
  // Two past inputs and two past outputs are kept, so one Biquad must carry one continuous signal.
  const double output = b0_ * input + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = input;
  y2_ = y1_;
  y1_ = output;
  return output;
}

Layer readLayer(const SourceLine& line) {
  line.expectArgs(0, 1);
  Layer layer;
  for (const auto& property : line.children) {
    const std::string& key = property.key;
    if (key == "wave") {
      layer.wave = readWaveform(property);
    } else if (key == "freq") {
      layer.frequency = readCurve(property, true, 1, 20000);
    } else if (key == "amp") {
      layer.amplitude = readCurve(property, false, 0, 1);
    } else if (key == "start") {
      property.expectArgs(1, 1);
      layer.start = property.real(0, 0, 60, "start time");
    } else if (key == "duty") {
      property.expectArgs(1, 1);
      layer.duty = property.real(0, 0.01, 0.99, "pulse width");
    } else if (key == "lowpass") {
      layer.lowpass = readCurve(property, false, 10, 20000);
    } else if (key == "highpass") {
      layer.highpass = readCurve(property, false, 10, 20000);
    } else if (key == "q") {
      property.expectArgs(1, 1);
      layer.resonance = property.real(0, 0.3, 20, "filter Q");
    } else if (key == "tremolo") {
      property.expectArgs(2, 2);
      layer.tremoloRate = property.real(0, 0, 100, "tremolo rate");
      layer.tremoloDepth = property.real(1, 0, 1, "tremolo depth");
    } else if (key == "vibrato") {
      property.expectArgs(2, 2);
      layer.vibratoRate = property.real(0, 0, 100, "vibrato rate");
      layer.vibratoCents = property.real(1, 0, 1200, "vibrato depth in cents");
    } else if (key == "drive") {
      property.expectArgs(1, 1);
      layer.drive = property.real(0, 0, 50, "drive");
    } else if (key == "gain") {
      property.expectArgs(1, 1);
      layer.gain = property.real(0, 0, 10, "gain");
    } else if (key == "seed") {
      property.expectArgs(1, 1);
      layer.seed = static_cast<std::uint32_t>(property.integer(0, 1, 1 << 30, "noise seed"));
    } else {
      property.fail("unknown layer property \"" + key + "\"");
    }
  }
  // The amplitude curve's last time is the layer's length, which renderLayers uses to size the
  // buffer and count samples, so it must end after 0.
  if (layer.amplitude.points.size() < 2 || layer.amplitude.end() <= 0) {
    line.fail("a layer needs an \"amp\" curve of at least two points that ends after 0");
  }
  // Noise ignores frequency, so only tones need a "freq".
  if (layer.wave != Waveform::Noise && layer.frequency.empty()) {
    line.fail("a layer of a tone needs a \"freq\"");
  }
  return layer;
}

std::vector<double> renderLayers(const std::vector<Layer>& layers, double sampleRate) {
  double end = 0;
  for (const auto& layer : layers)
    end = std::max(end, layer.start + layer.amplitude.end());
  // For example, a layer starting at 0.1 s whose amplitude ends at 0.5 s needs ceil(0.6 * 44100) =
  // 26460 samples.
  std::vector<double> out(static_cast<std::size_t>(std::ceil(end * sampleRate)), 0.0);
  for (const auto& layer : layers) {
    // Noise and filter state start fresh for each layer, so a layer renders the same whatever
    // precedes it.
    Noise noise(layer.seed);
    Biquad low(Biquad::Kind::LowPass, layer.resonance, sampleRate);
    Biquad high(Biquad::Kind::HighPass, layer.resonance, sampleRate);
    const auto first = static_cast<std::size_t>(std::lround(layer.start * sampleRate));
    const auto count = static_cast<std::size_t>(std::ceil(layer.amplitude.end() * sampleRate));
    // Dividing by tanh(1 + drive) maps a full-scale input of ±1 back to ±1, so drive changes the
    // timbre rather than the peak level. With drive 3, each value becomes tanh(4v)/tanh(4).
    const double saturation = std::tanh(1 + layer.drive);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
      // Curves are read in layer time, counted from the layer's start rather than from the
      // buffer's.
      const double t = static_cast<double>(i) / sampleRate;
      double value = 0;
      if (layer.wave == Waveform::Noise) {
        value = noise.next();
      } else {
        double frequency = layer.frequency.at(t, true);
        if (layer.vibratoCents > 0) {
          // Vibrato swings the pitch by up to vibratoCents either way; 50 cents scales the
          // frequency by 2^(±50/1200), about 2.9 percent.
          frequency *=
              std::pow(2.0, layer.vibratoCents * std::sin(kTwoPi * layer.vibratoRate * t) / 1200);
        }
        // step is the phase advance per sample, capped at half a period; the polyBlep corrections
        // take their width from it.
        const double step = std::min(frequency / sampleRate, 0.5);
        switch (layer.wave) {
          case Waveform::Sine:
            value = std::sin(kTwoPi * phase);
            break;
          case Waveform::Triangle:
            value = 1 - 4 * std::abs(phase - 0.5);
            break;
          case Waveform::Square:
            value = pulseWave(phase, step, 0.5);
            break;
          case Waveform::Pulse:
            value = pulseWave(phase, step, layer.duty);
            break;
          case Waveform::Saw:
            value = 2 * phase - 1 - polyBlep(phase, step);
            break;
          case Waveform::Noise:
            break;
        }
        phase += step;
        if (phase >= 1)
          phase -= 1;
      }
      // Saturation first, so the filters also tame the overtones it adds.
      if (layer.drive > 0)
        value = std::tanh(value * (1 + layer.drive)) / saturation;
      if (!layer.highpass.empty())
        value = high.process(value, layer.highpass.at(t, true));
      if (!layer.lowpass.empty())
        value = low.process(value, layer.lowpass.at(t, true));
      double amplitude = layer.amplitude.at(t, false);
      if (layer.tremoloDepth > 0) {
        amplitude *=
            1 - layer.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * layer.tremoloRate * t));
      }
      // Layers add, so overlapping layers can exceed ±1 until normalize scales the sum.
      out[first + i] += layer.gain * amplitude * value;
    }
  }
  return out;
}

double peakOf(const std::vector<double>& samples) {
  double peak = 0;
  for (double s : samples)
    peak = std::max(peak, std::abs(s));
  return peak;
}

void normalize(std::vector<double>& samples, double peakDb) {
  const double peak = peakOf(samples);
  if (peak <= 0)
    return;
  // For example, a peakDb of -1 scales the buffer so its peak becomes 10^(-1/20), about 0.891. A
  // silent buffer is left unchanged.
  const double scale = std::pow(10.0, peakDb / 20) / peak;
  for (double& s : samples)
    s *= scale;
}

std::vector<std::int16_t> toPcm16(const std::vector<double>& samples) {
  std::vector<std::int16_t> pcm;
  pcm.reserve(samples.size());
  for (double s : samples) {
    // Values are clamped first, so anything past ±1 saturates at ±32767 rather than wrapping in
    // the cast; -1 maps to -32767.
    pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767)));
  }
  return pcm;
}

}  // namespace soundgen
