/*
 * Serializes an XmModule into the XM format and provides the tuning and duration arithmetic around
 * it. encodeXm checks module-wide limits, writes the fixed header and order table, then each
 * pattern packed by packPattern, then each instrument with its single 16-bit sample.
 * checkInstrument and the per-cell checks throw runtime_error before any field that would not fit
 * is written. setTuning sets a sample's note offset and finetune, and durationSeconds estimates
 * play time from the order.
 */
#include "xm_module.h"

#include <cmath>
#include <stdexcept>

#include "byte_writer.h"

namespace soundgen {

namespace {

// Sizes the format fixes (FastTracker 2.04 layout).
constexpr std::uint32_t kHeaderSize = 276;  // counted from the header-size field on
constexpr std::uint32_t kPatternHeaderSize = 9;
constexpr std::uint32_t kInstrumentHeaderSize = 263;
constexpr std::uint32_t kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;

void check(bool condition, const std::string& message) {
  if (!condition)
    throw std::runtime_error(message);
}

// One pattern as the format packs it: a cell that holds nothing is the single
// byte 0x80; otherwise 0x80 plus one bit per field that follows.
std::vector<std::uint8_t> packPattern(const XmPattern& pattern) {
  ByteWriter out;
  for (const auto& cell : pattern.cells) {
    // The high bit marks a packed cell. A zero field is left out, so a field holding 0 and an
    // absent field read the same.
    std::uint8_t flags = 0x80;
    if (cell.note)
      flags |= 0x01;
    if (cell.instrument)
      flags |= 0x02;
    if (cell.volume)
      flags |= 0x04;
    if (cell.effect)
      flags |= 0x08;
    if (cell.param)
      flags |= 0x10;
    out.u8(flags);
    if (cell.note)
      out.u8(cell.note);
    if (cell.instrument)
      out.u8(cell.instrument);
    if (cell.volume)
      out.u8(cell.volume);
    if (cell.effect)
      out.u8(cell.effect);
    if (cell.param)
      out.u8(cell.param);
  }
  return out.take();
}

void writeEnvelopePoints(ByteWriter& out, const XmEnvelope& envelope) {
  // Twelve points are always stored; unused ones are zero-filled so the block keeps its fixed
  // size.
  for (int i = 0; i < kEnvelopePoints; ++i) {
    const bool present = i < static_cast<int>(envelope.points.size());
    out.u16(present ? envelope.points[static_cast<std::size_t>(i)].tick : 0);
    out.u16(present ? envelope.points[static_cast<std::size_t>(i)].value : 0);
  }
}

std::uint8_t envelopeFlags(const XmEnvelope& envelope) {
  // An envelope without points is switched off entirely. A negative sustain or loopStart leaves
  // that feature's bit clear.
  if (envelope.points.empty())
    return 0;
  std::uint8_t flags = 0x01;
  if (envelope.sustain >= 0)
    flags |= 0x02;
  if (envelope.loopStart >= 0)
    flags |= 0x04;
  return flags;
}

void checkInstrument(const XmInstrument& instrument) {
  const std::string name = "instrument \"" + instrument.name + "\"";
  const auto& envelope = instrument.volumeEnvelope;
  const int points = static_cast<int>(envelope.points.size());
  // Each failure names the instrument and throws before its header is written.
  check(points <= kEnvelopePoints, name + ": an envelope holds at most 12 points");
  for (int i = 0; i < points; ++i) {
    const auto& point = envelope.points[static_cast<std::size_t>(i)];
    check(point.value <= 64, name + ": envelope values reach 64 at most");
    check(i == 0 || point.tick > envelope.points[static_cast<std::size_t>(i - 1)].tick,
          name + ": envelope ticks must rise");
  }
  check(points == 0 || envelope.points.front().tick == 0,
        name + ": the envelope must start at tick 0");
  check(envelope.sustain < points, name + ": the sustain point is not a point of the envelope");
  check(envelope.loopStart <= envelope.loopEnd && envelope.loopEnd < points,
        name + ": the envelope loop is not within the envelope");
  check(instrument.fadeout <= 0xFFF, name + ": the fadeout reaches 4095 at most");
  check(instrument.sample.volume <= 64, name + ": the volume reaches 64 at most");
  const auto& sample = instrument.sample;
  check(!sample.data.empty(), name + ": the sample is empty");
  // Loop points count frames here; they are doubled to bytes when written.
  check(!sample.looped ||
            (sample.loopLength > 0 && sample.loopStart + sample.loopLength <= sample.data.size()),
        name + ": the loop is not within the sample");
}

}  // namespace

double nearestTuning(double semitones) {
  return std::round(semitones / kTuningStep) * kTuningStep;
}

void setTuning(XmSample& sample, double semitones) {
  // steps is the nearest whole number of tuning steps, and whole is the nearest whole semitone to
  // them. finetune holds the steps left over after whole semitones at 16 steps each, multiplied by
  // 8.
  const long steps = std::lround(semitones / kTuningStep);
  const long whole = std::lround(static_cast<double>(steps) * kTuningStep);
  // relativeNote is stored as a signed byte, and this range keeps the cast within it.
  if (whole < -96 || whole > 95)
    throw std::runtime_error("the sample cannot be tuned to its note");
  sample.relativeNote = static_cast<std::int8_t>(whole);
  sample.finetune = static_cast<std::int8_t>((steps - whole * 16) * 8);
}

std::vector<std::uint8_t> encodeXm(const XmModule& module) {
  // A failed check here or while writing throws, so no partial buffer is ever returned.
  check(module.channels >= 2 && module.channels <= 32 && module.channels % 2 == 0,
        "the channel count must be even, 2 to 32");
  check(!module.order.empty() && module.order.size() <= 256, "the order holds 1 to 256 entries");
  check(module.restart >= 0 && module.restart < static_cast<int>(module.order.size()),
        "the restart position lies outside the order");
  check(!module.patterns.empty() && module.patterns.size() <= 256,
        "a module holds 1 to 256 patterns");
  check(module.instruments.size() <= 128, "a module holds at most 128 instruments");
  check(module.speed >= 1 && module.speed <= 31, "the speed lies outside 1 to 31");
  check(module.tempo >= 32 && module.tempo <= 255, "the tempo lies outside 32 to 255");
  for (int index : module.order) {
    check(index >= 0 && index < static_cast<int>(module.patterns.size()),
          "the order names a missing pattern");
  }

  ByteWriter out;
  out.text("Extended Module: ");
  out.fixedText(module.name, 20, ' ');
  out.u8(0x1A);
  out.fixedText("Vantorix soundgen", 20, ' ');
  // Format version 1.04.
  out.u16(0x0104);
  out.u32(kHeaderSize);
  out.u16(static_cast<std::uint16_t>(module.order.size()));
  out.u16(static_cast<std::uint16_t>(module.restart));
  out.u16(static_cast<std::uint16_t>(module.channels));
  out.u16(static_cast<std::uint16_t>(module.patterns.size()));
  out.u16(static_cast<std::uint16_t>(module.instruments.size()));
  out.u16(1);  // linear frequency table
  out.u16(static_cast<std::uint16_t>(module.speed));
  out.u16(static_cast<std::uint16_t>(module.tempo));
  // The order table is always 256 bytes; entries past the order's length are zero.
  for (int i = 0; i < 256; ++i) {
    out.u8(i < static_cast<int>(module.order.size())
               ? static_cast<std::uint8_t>(module.order[static_cast<std::size_t>(i)])
               : 0);
  }

  for (const auto& pattern : module.patterns) {
    check(pattern.rows >= 1 && pattern.rows <= 256, "a pattern holds 1 to 256 rows");
    check(pattern.channels == module.channels,
          "a pattern's channel count differs from the module's");
    for (const auto& cell : pattern.cells) {
      check(cell.note <= kKeyOff, "a note lies outside the format's range");
      // Instrument 0 means none, so valid numbers run from 1 to the instrument count.
      check(cell.instrument <= module.instruments.size(), "a cell names a missing instrument");
    }
    const auto packed = packPattern(pattern);
    // The packed length is stored in 16 bits.
    check(packed.size() <= 0xFFFF, "a pattern packs to more than 65535 bytes");
    out.u32(kPatternHeaderSize);
    out.u8(0);  // packing type
    out.u16(static_cast<std::uint16_t>(pattern.rows));
    out.u16(static_cast<std::uint16_t>(packed.size()));
    out.append(packed);
  }

  for (const auto& instrument : module.instruments) {
    checkInstrument(instrument);
    const auto& envelope = instrument.volumeEnvelope;
    const auto& sample = instrument.sample;
    // start marks where the header begins, so zeros() can pad it to its fixed 263 bytes whatever
    // the fields above wrote.
    const std::size_t start = out.size();
    out.u32(kInstrumentHeaderSize);
    out.fixedText(instrument.name, 22, '\0');
    out.u8(0);   // type
    out.u16(1);  // samples
    out.u32(kSampleHeaderSize);
    out.zeros(96);  // every note plays sample 0
    writeEnvelopePoints(out, envelope);
    writeEnvelopePoints(out, XmEnvelope{});  // no panning envelope
    out.u8(static_cast<std::uint8_t>(envelope.points.size()));
    out.u8(0);
    // Unused sustain and loop indices are written as 0; the flag byte below says whether they
    // apply.
    out.u8(static_cast<std::uint8_t>(std::max(envelope.sustain, 0)));
    out.u8(static_cast<std::uint8_t>(std::max(envelope.loopStart, 0)));
    out.u8(static_cast<std::uint8_t>(std::max(envelope.loopEnd, 0)));
    out.zeros(3);  // panning sustain and loop
    out.u8(envelopeFlags(envelope));
    out.u8(0);
    out.u8(instrument.vibratoType);
    out.u8(instrument.vibratoSweep);
    out.u8(instrument.vibratoDepth);
    out.u8(instrument.vibratoRate);
    out.u16(instrument.fadeout);
    out.zeros(kInstrumentHeaderSize - (out.size() - start));

    // Lengths and loop points count bytes: two per 16-bit frame.
    out.u32(static_cast<std::uint32_t>(sample.data.size() * 2));
    out.u32(sample.looped ? sample.loopStart * 2 : 0);
    out.u32(sample.looped ? sample.loopLength * 2 : 0);
    out.u8(sample.volume);
    out.u8(static_cast<std::uint8_t>(sample.finetune));
    // Bit 0x10 marks 16-bit data and 0x01 a forward loop.
    out.u8(static_cast<std::uint8_t>((sample.looped ? 0x01 : 0x00) | 0x10));
    out.u8(sample.panning);
    out.u8(static_cast<std::uint8_t>(sample.relativeNote));
    out.u8(0);
    out.fixedText(instrument.name, 22, '\0');

    // Sample data is stored as differences from the previous value.
    std::int16_t previous = 0;
    for (std::int16_t value : sample.data) {
      // Differences are taken in unsigned 16-bit arithmetic so they wrap instead of overflowing.
      // From 30000 to -30000 the stored delta is 5536, and adding it back to 30000 wraps to
      // -30000.
      out.u16(static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) -
                                         static_cast<std::uint16_t>(previous)));
      previous = value;
    }
  }
  return out.take();
}

double durationSeconds(const XmModule& module) {
  long rows = 0;
  // Patterns are indexed without checks, so the order must name existing patterns, as encodeXm
  // requires.
  for (int index : module.order)
    rows += module.patterns[static_cast<std::size_t>(index)].rows;
  // Each row lasts speed ticks of 2.5/tempo seconds. For example, 64 rows at speed 6 and tempo 125
  // take 64 * 6 * 2.5 / 125 = 7.68 s.
  return static_cast<double>(rows) * module.speed * 2.5 / module.tempo;
}

}  // namespace soundgen
