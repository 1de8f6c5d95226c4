#pragma once
// The extended-module (XM) file: the song's order table, its patterns of
// note cells and its instruments, each with one synthesized 16-bit sample.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr std::uint8_t kKeyOff = 97;

struct XmCell {
  std::uint8_t note = 0;        // 1..96, kKeyOff, or 0 for none
  std::uint8_t instrument = 0;  // 1-based, 0 for none
  std::uint8_t volume = 0;      // volume column byte, 0 for none
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
  bool empty() const { return !note && !instrument && !volume && !effect && !param; }
};

struct XmPattern {
  int rows = 64;
  int channels = 0;
  std::vector<XmCell> cells;  // row by row

  XmPattern(int rowCount, int channelCount)
      : rows(rowCount),
        channels(channelCount),
        cells(static_cast<std::size_t>(rowCount * channelCount)) {}
  XmCell& at(int row, int channel) {
    return cells[static_cast<std::size_t>(row * channels + channel)];
  }
  const XmCell& at(int row, int channel) const {
    return cells[static_cast<std::size_t>(row * channels + channel)];
  }
};

struct XmEnvelope {
  struct Point {
    std::uint16_t tick = 0;
    std::uint16_t value = 0;  // 0..64
  };
  std::vector<Point> points;  // at most 12; none means the envelope is off
  int sustain = -1;
  int loopStart = -1, loopEnd = -1;
};

struct XmSample {
  std::vector<std::int16_t> data;
  bool looped = false;  // forward loop over [loopStart, loopStart + loopLength)
  std::uint32_t loopStart = 0, loopLength = 0;  // in sample frames
  std::uint8_t volume = 64;
  std::uint8_t panning = 128;
  std::int8_t relativeNote = 0;
  std::int8_t finetune = 0;
};

struct XmInstrument {
  std::string name;
  XmSample sample;
  XmEnvelope volumeEnvelope;
  std::uint16_t fadeout = 0;
  std::uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct XmModule {
  std::string name;
  int channels = 8;
  int speed = 6;    // ticks per row
  int tempo = 125;  // beats per minute in the tracker's sense: a tick lasts 2.5 / tempo s
  int restart = 0;
  std::vector<int> order;  // pattern indices
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

// At note C-4, without relative note or finetune, a sample plays at this rate.
constexpr double kMiddleCRate = 8363.0;
// Players that follow FastTracker 2 closely honour the finetune only in
// steps of 8, a sixteenth of a semitone; tunings are kept to those steps.
constexpr double kTuningStep = 1.0 / 16;

double nearestTuning(double semitones);
// Sets relative note and finetune: C-4 then plays the sample at
// kMiddleCRate * 2^(semitones / 12). `semitones` is a multiple of kTuningStep.
void setTuning(XmSample& sample, double semitones);

// Throws std::runtime_error naming the first thing the format cannot hold.
std::vector<std::uint8_t> encodeXm(const XmModule& module);

// Seconds of one pass through the order table at the initial speed and tempo.
double durationSeconds(const XmModule& module);

}  // namespace soundgen
