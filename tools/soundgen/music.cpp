/*
 * Compiles a song source into an XmModule in passes over the same lines. The first pass reads the
 * "song" settings and numbers the instruments in source order. The second synthesizes each
 * instrument's sample and records the pitch its name plays. The third turns phrases into steps,
 * and the fourth lays phrases on the pattern channels. The instrument map is the state these
 * passes share, so instruments must be compiled before phrases read their pitch. The order list is
 * resolved to pattern indices last, once every pattern has its index.
 */
#include "music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "notes.h"
#include "synth.h"

namespace soundgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Synthesized samples stay a little below full scale, so that interpolating
// players cannot overshoot.
constexpr double kSamplePeakDb = -0.5;

// Filled in two steps. The number is set when the instrument line is first seen, and the pitch
// when the instrument is compiled; only layer instruments change pitch from middle C. Phrase words
// naming the instrument read both.
struct InstrumentInfo {
  int number = 0;        // 1-based, as cells name it
  int pitch = kMiddleC;  // the note an instrument word in a phrase plays
};

// One step of a phrase.
struct Event {
  // Notes plays notes. KeyOff writes a key-off to every channel of the placement. Volume changes
  // only the volume column.
  enum class Kind { Notes, KeyOff, Volume };
  Kind kind = Kind::Notes;
  std::vector<int> notes;  // a chord when more than one
  // 0 means none: the channel's instrument is used, and the reference's transpose applies.
  int instrument = 0;      // set when the word named an instrument
  // -1 means no volume was given; otherwise the value is 0 to 64.
  int volume = -1;
};

struct Phrase {
  int step = 1;  // rows per word
  // A rest (".") is an empty entry: it writes nothing but still takes `step` rows.
  std::vector<std::optional<Event>> events;
  // For example, step 2 with 8 words lasts 16 rows.
  int rows() const { return step * static_cast<int>(events.size()); }
};

struct Song {
  XmModule module;
  // The pattern length used unless a pattern line gives its own row count.
  int rows = 64;
  double levelDb = 0;  // applied to every sample
  // Pattern names paired with the line that listed them. They are resolved to indices only after
  // every pattern is compiled, and the line is kept to report an unknown name.
  std::vector<std::pair<const SourceLine*, std::string>> order;
  int restart = 0;
};

// Returns `count` amplitudes for harmonics 1 to count; with the count left out, every shape is a
// lone fundamental. Square with 5 gives 1, 0, 1/3, 0, 1/5. Triangle with 5 gives 1, 0, -1/9, 0,
// 1/25, with the odd harmonics alternating in sign.
std::vector<double> harmonicsOf(const SourceLine& line) {
  line.expectArgs(1, 2);
  const std::string& shape = line.args[0];
  const int count = line.args.size() > 1 ? line.integer(1, 1, 64, "harmonic count") : 1;
  std::vector<double> amplitudes(static_cast<std::size_t>(count), 0.0);
  for (int k = 1; k <= count; ++k) {
    double a = 0;
    if (shape == "sine") {
      a = k == 1 ? 1 : 0;
    } else if (shape == "saw") {
      a = 1.0 / k;
    } else if (shape == "square") {
      a = k % 2 ? 1.0 / k : 0;
    } else if (shape == "triangle") {
      a = k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) / (k * k) : 0;
    } else {
      line.fail("unknown tone \"" + shape + "\" (sine, triangle, square or saw)");
    }
    amplitudes[static_cast<std::size_t>(k - 1)] = a;
  }
  return amplitudes;
}

// Parses "tick:level" with both parts whole, the tick 0 to 65535 and the level 0 to 64. For
// example, "10:48" gives tick 10 and level 48.
XmEnvelope::Point envelopePoint(const SourceLine& line, const std::string& word) {
  const auto colon = word.find(':');
  double tick = 0, value = 0;
  if (colon == std::string::npos || !parseNumber(word.substr(0, colon), tick) ||
      !parseNumber(word.substr(colon + 1), value)) {
    line.fail("an envelope point is \"tick:level\", not \"" + word + "\"");
  }
  if (tick < 0 || tick > 65535 || value < 0 || value > 64 || tick != std::floor(tick) ||
      value != std::floor(value)) {
    line.fail("the envelope point \"" + word + "\" needs a whole tick and a level of 0 to 64");
  }
  return {static_cast<std::uint16_t>(tick), static_cast<std::uint16_t>(value)};
}

// Maps the four shape names to the values 0 to 3, in the order they are tested.
std::uint8_t vibratoType(const SourceLine& line, const std::string& word) {
  if (word == "sine")
    return 0;
  if (word == "square")
    return 1;
  if (word == "rampdown")
    return 2;
  if (word == "rampup")
    return 3;
  line.fail("unknown vibrato shape \"" + word + "\" (sine, square, rampdown or rampup)");
}

// Reads every property first, then checks the envelope, then synthesizes the sample from either
// the tone (harmonics) or the layers. levelDb lowers the normalized peak of every instrument
// alike. Sets info.pitch only for layer instruments.
XmInstrument compileInstrument(const SourceLine& line, double levelDb, InstrumentInfo& info) {
  line.expectArgs(1, 1);
  XmInstrument instrument;
  instrument.name = line.args[0];
  std::vector<double> harmonics;
  // Defaults: a single voice without detune, aiming at 256 frames per period of middle C.
  int voices = 1;
  double cents = 0;
  int cycle = 256;
  std::vector<Layer> layers;
  std::optional<int> pitch;
  const SourceLine* envelopeLine = nullptr;
  for (const auto& property : line.children) {
    const std::string& key = property.key;
    if (key == "name") {
      property.expectArgs(1, 1);
      if (property.args[0].size() > 22)
        property.fail("an instrument name holds 22 characters at most");
      instrument.name = property.args[0];
    } else if (key == "volume") {
      property.expectArgs(1, 1);
      instrument.sample.volume = static_cast<std::uint8_t>(property.integer(0, 0, 64, "volume"));
    } else if (key == "pan") {
      property.expectArgs(1, 1);
      const int pan = property.integer(0, -100, 100, "panning");
      // Maps -100..100 to 0..255: -100 gives 0, 0 gives lround(127.5) = 128, and 100 gives 255.
      instrument.sample.panning = static_cast<std::uint8_t>(std::lround(127.5 + pan * 1.275));
    } else if (key == "tone") {
      // Both "tone" and "harmonics" replace the amplitudes, so the last of them wins.
      harmonics = harmonicsOf(property);
    } else if (key == "harmonics") {
      property.expectArgs(1, 64);
      harmonics.clear();
      for (std::size_t i = 0; i < property.args.size(); ++i) {
        harmonics.push_back(property.real(i, -1, 1, "harmonic amplitude"));
      }
    } else if (key == "unison") {
      property.expectArgs(2, 2);
      voices = property.integer(0, 1, 8, "voice count");
      cents = property.real(1, 1, 50, "detune in cents");
    } else if (key == "cycle") {
      property.expectArgs(1, 1);
      cycle = property.integer(0, 16, 2048, "cycle length");
    } else if (key == "envelope") {
      property.expectArgs(1, 12);
      // Kept so that, after the loop, the code knows an envelope was given and which line to
      // report its errors on.
      envelopeLine = &property;
      for (const auto& word : property.args) {
        instrument.volumeEnvelope.points.push_back(envelopePoint(property, word));
      }
    } else if (key == "sustain") {
      property.expectArgs(1, 1);
      // Indices into the envelope's points. They are checked against the point count only after
      // every property is read, since "sustain" may come before "envelope".
      instrument.volumeEnvelope.sustain = property.integer(0, 0, 11, "sustain point");
    } else if (key == "envloop") {
      property.expectArgs(2, 2);
      instrument.volumeEnvelope.loopStart = property.integer(0, 0, 11, "loop start point");
      instrument.volumeEnvelope.loopEnd = property.integer(1, 0, 11, "loop end point");
    } else if (key == "fadeout") {
      property.expectArgs(1, 1);
      instrument.fadeout = static_cast<std::uint16_t>(property.integer(0, 0, 4095, "fadeout"));
    } else if (key == "vibrato") {
      property.expectArgs(4, 4);
      instrument.vibratoType = vibratoType(property, property.args[0]);
      instrument.vibratoSweep =
          static_cast<std::uint8_t>(property.integer(1, 0, 255, "vibrato sweep"));
      instrument.vibratoDepth =
          static_cast<std::uint8_t>(property.integer(2, 0, 15, "vibrato depth"));
      instrument.vibratoRate =
          static_cast<std::uint8_t>(property.integer(3, 0, 63, "vibrato rate"));
    } else if (key == "pitch") {
      property.expectArgs(1, 1);
      // The note at which a layer instrument sounds as rendered; phrase words naming the
      // instrument play this note.
      pitch = parseNote(property.args[0]);
      if (!pitch)
        property.fail("\"" + property.args[0] + "\" is not a note");
    } else if (key == "layer") {
      layers.push_back(readLayer(property));
    } else {
      property.fail("unknown instrument property \"" + key + "\"");
    }
  }

  const auto& envelope = instrument.volumeEnvelope;
  // The first point must sit at tick 0, and the ticks must strictly rise. Sustain and loop end
  // must name existing points, and the loop may not run backwards. With points at ticks 0 and 10,
  // a sustain of 2 is rejected.
  if (envelopeLine) {
    const int points = static_cast<int>(envelope.points.size());
    if (envelope.points.front().tick != 0)
      envelopeLine->fail("the envelope must start at tick 0");
    for (int i = 1; i < points; ++i) {
      if (envelope.points[static_cast<std::size_t>(i)].tick <=
          envelope.points[static_cast<std::size_t>(i - 1)].tick) {
        envelopeLine->fail("the envelope's ticks must rise");
      }
    }
    if (envelope.sustain >= points || envelope.loopEnd >= points ||
        envelope.loopStart > envelope.loopEnd) {
      envelopeLine->fail("the sustain or loop points are not points of the envelope");
    }
  } else if (envelope.sustain >= 0 || envelope.loopStart >= 0) {
    line.fail("\"sustain\" and \"envloop\" need an \"envelope\"");
  }

  auto& sample = instrument.sample;
  if (!harmonics.empty() && !layers.empty())
    line.fail("an instrument is either a tone or layers, not both");
  if (!harmonics.empty()) {
    // The tone's sample loops endlessly, so only the envelope can bring its notes to an end.
    if (!envelopeLine)
      line.fail("a tone needs an \"envelope\", or its notes would never end");
    if (pitch)
      line.fail("a tone plays every note; \"pitch\" belongs to instruments of layers");
    // Tune to the step nearest `cycle` frames a period at middle C, then
    // stretch the period so middle C comes out exact.
    const double middleC = noteFrequency(kMiddleC);
    // 12·log2(middleC·cycle/kMiddleCRate) is the tuning, in semitones, that would make one period
    // of middle C last exactly `cycle` frames; nearestTuning rounds it to a tuning step. The
    // rounded tuning gives kMiddleCRate·2^(tuning/12)/middleC frames per period. That is near
    // `cycle` but in general not a whole number, which periodicWave handles by looping several
    // periods.
    const double tuning = nearestTuning(12 * std::log2(middleC * cycle / kMiddleCRate));
    auto wave =
        periodicWave(harmonics, voices, cents, kMiddleCRate * std::pow(2.0, tuning / 12) / middleC);
    if (peakOf(wave.samples) < 1e-6)
      line.fail("the tone is silent");
    // The song level shifts the peak: a level of -6 normalizes to -6.5 dBFS.
    normalize(wave.samples, kSamplePeakDb + levelDb);
    sample.data = toPcm16(wave.samples);
    // The whole wave is the loop; periodicWave made it a whole number of periods, so its ends
    // join.
    sample.looped = true;
    sample.loopStart = 0;
    sample.loopLength = static_cast<std::uint32_t>(sample.data.size());
    setTuning(sample, tuning);
  } else if (!layers.empty()) {
    if (voices > 1)
      line.fail("\"unison\" belongs to tones");
    // Render at the rate near kSampleRate at which the layers' pitch falls
    // exactly on a tuning step.
    info.pitch = pitch.value_or(kMiddleC);
    // transpose is how far middle C lies from the layers' pitch. For a pitch 7 above middle C it
    // is -7, so the tuning aims at 12·log2(kSampleRate/kMiddleCRate) - 7. The render rate
    // kMiddleCRate·2^((tuning + 7)/12) then stays near kSampleRate.
    const double transpose = kMiddleC - info.pitch;
    const double tuning = nearestTuning(12 * std::log2(kSampleRate / kMiddleCRate) + transpose);
    auto mix = renderLayers(layers, kMiddleCRate * std::pow(2.0, (tuning - transpose) / 12));
    if (peakOf(mix) < 1e-6)
      line.fail("the instrument is silent");
    normalize(mix, kSamplePeakDb + levelDb);
    sample.data = toPcm16(mix);
    setTuning(sample, tuning);
  } else {
    line.fail("an instrument needs a \"tone\", \"harmonics\" or \"layer\"");
  }
  return instrument;
}

// "name", "name+5" or "name-12".
std::pair<std::string, int> phraseReference(const std::string& word) {
  const auto sign = word.find_last_of("+-");
  if (sign == std::string::npos || sign == 0)
    return {word, 0};
  double shift = 0;
  if (!parseNumber(word.substr(sign + 1), shift) || shift != std::floor(shift))
    return {word, 0};
  return {word.substr(0, sign), static_cast<int>(word[sign] == '-' ? -shift : shift)};
}

// Word forms: "." is a rest and "-" a key-off. A colon carries a volume after it, and a bare ":32"
// only sets the volume. An instrument name plays that instrument at its recorded pitch; otherwise
// the head is one note, or notes joined by "+" forming a chord. Instrument names are tried before
// notes.
std::optional<Event> phraseEvent(const SourceLine& line, const std::string& word,
                                 const std::map<std::string, InstrumentInfo>& instruments) {
  if (word == ".")
    return std::nullopt;
  Event event;
  if (word == "-") {
    event.kind = Event::Kind::KeyOff;
    return event;
  }
  const auto colon = word.find(':');
  const std::string head = word.substr(0, colon);
  if (colon != std::string::npos) {
    double volume = 0;
    if (!parseNumber(word.substr(colon + 1), volume) || volume < 0 || volume > 64 ||
        volume != std::floor(volume)) {
      line.fail("the volume in \"" + word + "\" is not a whole number of 0 to 64");
    }
    event.volume = static_cast<int>(volume);
  }
  if (head.empty()) {
    if (event.volume < 0)
      line.fail("\"" + word + "\" is empty");
    event.kind = Event::Kind::Volume;
    return event;
  }
  if (const auto found = instruments.find(head); found != instruments.end()) {
    event.instrument = found->second.number;
    event.notes.push_back(found->second.pitch);
    return event;
  }
  std::size_t start = 0;
  // Walks the "+"-separated parts, and each part must parse as a note.
  while (start <= head.size()) {
    const auto plus = head.find('+', start);
    const std::string part =
        head.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    const auto note = parseNote(part);
    if (!note) {
      line.fail("\"" + word +
                "\" is neither a note, a chord of notes joined by \"+\" nor an instrument");
    }
    event.notes.push_back(*note);
    if (plus == std::string::npos)
      break;
    start = plus + 1;
  }
  return event;
}

// Accepts "phrase NAME" or "phrase NAME step N". Child lines only wrap the words: their steps are
// joined in order into one sequence.
Phrase compilePhrase(const SourceLine& line,
                     const std::map<std::string, InstrumentInfo>& instruments) {
  Phrase phrase;
  if (line.args.size() == 3 && line.args[1] == "step") {
    phrase.step = line.integer(2, 1, 64, "step");
  } else {
    line.expectArgs(1, 1);
  }
  for (const auto& row : line.children) {
    if (!row.children.empty())
      row.children.front().fail("phrase lines are not nested");
    for (const auto& word : row.words())
      phrase.events.push_back(phraseEvent(row, word, instruments));
  }
  if (phrase.events.empty())
    line.fail("the phrase \"" + line.args[0] + "\" holds no steps");
  return phrase;
}

// Parsed from one channel line of a pattern, such as "3-4 lead riffA riffB+5 vol 48 delay 2".
// instrument 0 stands for "-", and volume or pan -1 for not given.
struct Placement {
  int firstChannel = 0;  // 0-based
  int channelCount = 1;
  int instrument = 0;
  int volume = -1;
  int pan = -1;  // 0..255
  int delay = 0;
};

Placement readPlacement(const SourceLine& line,
                        const std::map<std::string, InstrumentInfo>& instruments, int channels,
                        std::vector<std::pair<std::string, int>>& references) {
  Placement placement;
  const std::string& channelWord = line.key;
  // "3" gives first channel 2 (0-based) and count 1; "3-4" gives first channel 2 and count 2. Both
  // ends must be whole and lie within 1 to `channels`.
  const auto dash = channelWord.find('-');
  double first = 0, last = 0;
  const bool valid = parseNumber(channelWord.substr(0, dash), first) &&
                     (dash == std::string::npos ? (last = first, true)
                                                : parseNumber(channelWord.substr(dash + 1), last));
  if (!valid || first != std::floor(first) || last != std::floor(last) || first < 1 ||
      last < first || last > channels) {
    line.fail("\"" + channelWord + "\" is not a channel or range of channels within 1 to " +
              std::to_string(channels));
  }
  placement.firstChannel = static_cast<int>(first) - 1;
  placement.channelCount = static_cast<int>(last - first) + 1;
  if (line.args.size() < 2)
    line.fail("a channel line is \"channels instrument phrase...\"");
  // "-" leaves the channel without an instrument, so every note must then come from an instrument
  // word.
  if (line.args[0] != "-") {
    const auto found = instruments.find(line.args[0]);
    if (found == instruments.end())
      line.fail("unknown instrument \"" + line.args[0] + "\"");
    placement.instrument = found->second.number;
  }
  for (std::size_t i = 1; i < line.args.size(); ++i) {
    const std::string& word = line.args[i];
    // Options take the next word as their value and may sit anywhere among the phrase names; every
    // other word is a phrase reference.
    if (word == "vol" || word == "pan" || word == "delay") {
      if (i + 1 >= line.args.size())
        line.fail("\"" + word + "\" needs a value");
      if (word == "vol")
        placement.volume = line.integer(i + 1, 0, 64, "volume");
      if (word == "pan")
        placement.pan = static_cast<int>(
            std::lround(127.5 + line.integer(i + 1, -100, 100, "panning") * 1.275));
      if (word == "delay")
        placement.delay = line.integer(i + 1, 0, 255, "delay");
      ++i;
    } else {
      references.push_back(phraseReference(word));
    }
  }
  if (references.empty())
    line.fail("the channel line names no phrase");
  return placement;
}

// Writes one step into every channel of the placement at `row`.
void writeEvent(const SourceLine& line, XmPattern& pattern, int row, const Placement& placement,
                const Event& event, int transpose) {
  int volume = event.volume;
  // A channel volume scales the step's volume as a fraction of 64. A step volume of 32 on channel
  // volume 48 gives lround(32·48/64) = 24; with no step volume, the channel volume is used as is.
  if (placement.volume >= 0) {
    volume = volume < 0 ? placement.volume
                        : static_cast<int>(std::lround(volume * placement.volume / 64.0));
  }
  if (event.kind == Event::Kind::Notes &&
      static_cast<int>(event.notes.size()) > placement.channelCount) {
    line.fail("a chord of " + std::to_string(event.notes.size()) + " notes needs as many channels");
  }
  for (int voice = 0; voice < placement.channelCount; ++voice) {
    XmCell& cell = pattern.at(row, placement.firstChannel + voice);
    if (event.kind == Event::Kind::KeyOff) {
      cell.note = kKeyOff;
      continue;
    }
    if (volume >= 0)
      cell.volume = static_cast<std::uint8_t>(0x10 + volume);
    if (event.kind == Event::Kind::Volume)
      continue;
    if (voice >= static_cast<int>(event.notes.size())) {
      // A chord with fewer notes than channels silences the rest.
      cell.note = kKeyOff;
      cell.volume = 0;
      continue;
    }
    // Steps naming an instrument keep that instrument's pitch; the reference's shift applies only
    // to plain notes.
    const int note =
        event.notes[static_cast<std::size_t>(voice)] + (event.instrument ? 0 : transpose);
    if (note < kLowestNote || note > kHighestNote) {
      line.fail("a note transposed by " + std::to_string(transpose) + " leaves the range C0 to B7");
    }
    cell.note = static_cast<std::uint8_t>(note);
    // An instrument word in the step overrides the channel's instrument.
    cell.instrument =
        static_cast<std::uint8_t>(event.instrument ? event.instrument : placement.instrument);
    if (!cell.instrument)
      line.fail("a note needs an instrument: name one for the channel");
    if (placement.pan >= 0) {
      // The channel pan is repeated as effect 0x08 on every note cell it writes.
      cell.effect = 0x08;
      cell.param = static_cast<std::uint8_t>(placement.pan);
    }
  }
}

// Each channel line claims its channels once, then repeats its phrases back to back until the
// pattern's rows are filled, so the phrases' total length must divide the row count. With 64 rows,
// two 16-row phrases and delay 2, the first pass writes rows 2 to 33 and the second writes from
// row 34 on. Steps that would land on rows 64 and 65 are dropped, and rows 0 and 1 stay empty.
XmPattern compilePattern(const SourceLine& line, const Song& song,
                         const std::map<std::string, InstrumentInfo>& instruments,
                         const std::map<std::string, Phrase>& phrases) {
  int rows = song.rows;
  if (line.args.size() == 3 && line.args[1] == "rows") {
    rows = line.integer(2, 1, 256, "row count");
  } else {
    line.expectArgs(1, 1);
  }
  const int channels = song.module.channels;
  XmPattern pattern(rows, channels);
  std::vector<bool> used(static_cast<std::size_t>(channels), false);
  for (const auto& channelLine : line.children) {
    std::vector<std::pair<std::string, int>> references;
    const Placement placement = readPlacement(channelLine, instruments, channels, references);
    for (int c = placement.firstChannel; c < placement.firstChannel + placement.channelCount; ++c) {
      if (used[static_cast<std::size_t>(c)]) {
        channelLine.fail("channel " + std::to_string(c + 1) + " is used twice");
      }
      used[static_cast<std::size_t>(c)] = true;
    }
    int length = 0;
    for (const auto& [name, shift] : references) {
      const auto found = phrases.find(name);
      if (found == phrases.end())
        channelLine.fail("unknown phrase \"" + name + "\"");
      length += found->second.rows();
    }
    if (rows % length != 0) {
      channelLine.fail("the phrases last " + std::to_string(length) +
                       " rows, which do not fill the " + std::to_string(rows) +
                       " rows of the pattern evenly");
    }
    for (int offset = 0; offset < rows; offset += length) {
      int row = offset + placement.delay;
      for (const auto& [name, shift] : references) {
        const Phrase& phrase = phrases.at(name);
        for (const auto& event : phrase.events) {
          if (event && row < rows)
            writeEvent(channelLine, pattern, row, placement, *event, shift);
          row += phrase.step;
        }
      }
    }
  }
  return pattern;
}

// Reads the song line's settings. Every "order" line appends to the same order, and the names stay
// unresolved because patterns are compiled later.
void readSong(const SourceLine& line, Song& song) {
  line.expectArgs(1, 1);
  if (line.args[0].size() > 20)
    line.fail("a song name holds 20 characters at most");
  song.module.name = line.args[0];
  for (const auto& property : line.children) {
    const std::string& key = property.key;
    if (key == "tempo") {
      property.expectArgs(1, 1);
      song.module.tempo = property.integer(0, 32, 255, "tempo");
    } else if (key == "speed") {
      property.expectArgs(1, 1);
      song.module.speed = property.integer(0, 1, 31, "speed");
    } else if (key == "channels") {
      property.expectArgs(1, 1);
      song.module.channels = property.integer(0, 2, 32, "channel count");
      if (song.module.channels % 2)
        property.fail("the channel count must be even");
    } else if (key == "rows") {
      property.expectArgs(1, 1);
      song.rows = property.integer(0, 1, 256, "row count");
    } else if (key == "level") {
      property.expectArgs(1, 1);
      song.levelDb = property.real(0, -24, 0, "level in dB");
    } else if (key == "restart") {
      property.expectArgs(1, 1);
      song.restart = property.integer(0, 0, 255, "restart position");
    } else if (key == "order") {
      property.expectArgs(1, 256);
      for (const auto& word : property.args)
        song.order.emplace_back(&property, word);
    } else {
      property.fail("unknown song property \"" + key + "\"");
    }
  }
}

}  // namespace

// Builds a loop holding a whole number of periods for every voice. With one voice, it searches 1
// to 64 periods for the count whose frame total is nearest a whole number, stopping once the
// relative error is under 1e-4. At 100.5 frames per period, 2 periods give exactly 201 frames.
PeriodicWave periodicWave(const std::vector<double>& harmonics, int voices, double cents,
                          double framesPerPeriod) {
  PeriodicWave wave;
  // Each voice completes a whole number of periods in the loop: the centre
  // voice `periods`, its neighbours one more or one less per detune step.
  std::vector<int> offsets;
  if (voices > 1) {
    // Voices one period apart in the loop differ in pitch by (p+1)/p, so p = 1/(2^(cents/1200) -
    // 1) makes that step equal to the detune. 10 cents gives about 172.6, rounded to 173; 50 cents
    // gives 34.
    wave.periods =
        std::max(2, static_cast<int>(std::lround(1.0 / (std::pow(2.0, cents / 1200) - 1))));
    for (int v = 0; v < voices; ++v) {
      // Offsets from the centre: 3 voices get -1, 0, 1, and 4 voices get -2, -1, 1, 2, with no
      // centre voice.
      const int away =
          voices % 2 ? v - voices / 2 : (v < voices / 2 ? v - voices / 2 : v - voices / 2 + 1);
      offsets.push_back(away);
    }
  } else {
    double bestError = 1;
    for (int periods = 1; periods <= 64 && bestError > 1e-4; ++periods) {
      const double frames = periods * framesPerPeriod;
      const double error = std::abs(frames - std::round(frames)) / frames;
      if (error < bestError) {
        bestError = error;
        wave.periods = periods;
      }
    }
    offsets.push_back(0);
  }
  // The loop length is rounded, so each voice's frequency bends slightly to fit whole cycles into
  // it.
  const auto length = static_cast<std::size_t>(std::lround(wave.periods * framesPerPeriod));
  wave.samples.assign(length, 0.0);
  for (std::size_t v = 0; v < offsets.size(); ++v) {
    const double periods = wave.periods + offsets[v];
    // Spread the voices' starting phases so they do not begin in step.
    const double phase = 0.618 * static_cast<double>(v);
    for (std::size_t k = 1; k <= harmonics.size(); ++k) {
      const double amplitude = harmonics[k - 1];
      if (amplitude == 0)
        continue;
      const double kd = static_cast<double>(k);
      for (std::size_t i = 0; i < length; ++i) {
        wave.samples[i] +=
            amplitude * std::sin(kTwoPi * kd * (periods * static_cast<double>(i) / length + phase));
      }
    }
  }
  return wave;
}

// Errors tied to a source line are reported through that line; a missing song line can only name
// the file.
XmModule compileMusic(const std::vector<SourceLine>& source, const std::string& file) {
  Song song;
  const SourceLine* songLine = nullptr;
  std::map<std::string, InstrumentInfo> instruments;
  std::map<std::string, Phrase> phrases;
  std::map<std::string, int> patternIndex;

  // Names first, so that lines may refer to what a later line defines.
  for (const auto& line : source) {
    if (line.key == "song") {
      if (songLine)
        line.fail("a second \"song\" line");
      songLine = &line;
      readSong(line, song);
    } else if (line.key == "instrument") {
      line.expectArgs(1, 1);
      if (instruments.count(line.args[0]))
        line.fail("the instrument \"" + line.args[0] + "\" is defined twice");
      // Numbers run from 1 in the order the instruments are defined, and cells refer to
      // instruments by them.
      const int number = static_cast<int>(instruments.size()) + 1;
      instruments[line.args[0]].number = number;
    } else if (line.key != "phrase" && line.key != "pattern") {
      line.fail("expected \"song\", \"instrument\", \"phrase\" or \"pattern\", not \"" + line.key +
                "\"");
    }
  }
  if (!songLine)
    throw std::runtime_error(file + ": the \"song\" line is missing");

  for (const auto& line : source) {
    if (line.key != "instrument")
      continue;
    auto& info = instruments[line.args[0]];
    // Grows the list to hold `number`; since numbers follow source order, each step adds one slot.
    song.module.instruments.resize(std::max<std::size_t>(song.module.instruments.size(),
                                                         static_cast<std::size_t>(info.number)));
    // Compiled after the whole first pass, so the song's level applies wherever the song line
    // stands.
    song.module.instruments[static_cast<std::size_t>(info.number - 1)] =
        compileInstrument(line, song.levelDb, info);
  }
  for (const auto& line : source) {
    if (line.key != "phrase")
      continue;
    if (line.args.empty())
      line.fail("a phrase needs a name");
    if (instruments.count(line.args[0]))
      line.fail("\"" + line.args[0] + "\" already names an instrument");
    if (phrases.count(line.args[0]))
      line.fail("the phrase \"" + line.args[0] + "\" is defined twice");
    phrases[line.args[0]] = compilePhrase(line, instruments);
  }
  for (const auto& line : source) {
    if (line.key != "pattern")
      continue;
    if (line.args.empty())
      line.fail("a pattern needs a name");
    if (patternIndex.count(line.args[0]))
      line.fail("the pattern \"" + line.args[0] + "\" is defined twice");
    // Pattern indices follow definition order.
    patternIndex[line.args[0]] = static_cast<int>(song.module.patterns.size());
    song.module.patterns.push_back(compilePattern(line, song, instruments, phrases));
  }

  if (song.order.empty())
    songLine->fail("the song has no \"order\"");
  // A pattern may appear in the order any number of times.
  for (const auto& [line, name] : song.order) {
    const auto found = patternIndex.find(name);
    if (found == patternIndex.end())
      line->fail("the order names the unknown pattern \"" + name + "\"");
    song.module.order.push_back(found->second);
  }
  // restart is an index into the order, so it must be below the order's length.
  if (song.restart >= static_cast<int>(song.module.order.size()))
    songLine->fail("\"restart\" lies past the order");
  song.module.restart = song.restart;
  if (song.module.instruments.empty())
    songLine->fail("the song has no instrument");
  return song.module;
}

}  // namespace soundgen
