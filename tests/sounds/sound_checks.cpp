/*
 * Shared helpers for the sound tests: external programs run through a shell with their output
 * captured, sox statistics parsed from that output, and WAV and XM files read whole into memory
 * and decoded through a bounds-checked little-endian Reader. readWav yields interleaved doubles
 * that peakDb, longestQuietStretch, toneFrequency and peakFrequency then measure. readXm walks an
 * XM module's header, patterns and instruments into an XmSummary whose seconds() gives one pass
 * through the order. Silence is -200 dB both in toDb and in soxStats, so their levels compare.
 */
#include "sounds/sound_checks.h"

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace sound_checks {

namespace {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Holds only a reference, so the vector must outlive the Reader; each read is checked first, and a
// short file throws instead of being read past its end.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::uint32_t u8(std::size_t at) const {
    need(at, 1);
    return bytes_[at];
  }
  std::uint32_t u16(std::size_t at) const {
    need(at, 2);
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return bytes_[at] | static_cast<std::uint32_t>(bytes_[at + 1]) << 8;
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
  std::string text(std::size_t at, std::size_t size) const {
    need(at, size);
    return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  std::size_t size() const { return bytes_.size(); }

 private:
  void need(std::size_t at, std::size_t count) const {
    if (at + count > bytes_.size())
      throw std::runtime_error("the file ends too early");
  }
  const std::vector<std::uint8_t>& bytes_;
};

// Linear amplitude to dBFS, e.g. 0.5 gives about -6.02; zero has no logarithm, so it becomes -200,
// the floor soxStats also uses.
double toDb(double level) {
  return level > 0 ? 20 * std::log10(level) : -200;
}

}  // namespace

// mkdtemp replaces the six X's in the string's own buffer and creates the folder, so the edited
// pattern becomes the path.
ScratchFolder::ScratchFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vantorix-sounds-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch folder");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path gameFile(const std::string& relative) {
  return std::filesystem::path(VANTORIX_GAME_DIR) / relative;
}

std::filesystem::path soundgenTool() {
  // The game folder sits in the build folder, beside the tools.
  return std::filesystem::path(VANTORIX_GAME_DIR).parent_path() / "tools" / "soundgen" / "soundgen";
}

// Finds a regular file of that name in any PATH folder without checking that it is executable; an
// unset PATH finds nothing, and an empty entry resolves against the current folder.
bool installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const auto candidate = std::filesystem::path(folder) / program;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error))
      return true;
  }
  return false;
}

std::string missingToolMessage(const std::string& program) {
  return program + " is not installed; \"scripts/packages.sh tests\" installs it";
}

RunResult run(const std::string& command) {
  RunResult result;
  // Standard error is redirected into the pipe; the unique_ptr closes the pipe if reading throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe)
    throw std::runtime_error("cannot run " + command);
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
    result.output.append(buffer.data(), count);
  }
  // Released first so the pipe is closed once; a command ended by a signal reports -1.
  const int status = pclose(pipe.release());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Each embedded quote becomes '\'' (close, escaped quote, reopen), e.g. it's becomes 'it'\''s'.
std::string quote(const std::filesystem::path& path) {
  std::string quoted = "'";
  for (char c : path.string())
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

SoxStats soxStats(const std::filesystem::path& file) {
  const auto result = run("sox " + quote(file) + " -n stats");
  if (result.status != 0)
    throw std::runtime_error("sox stats failed: " + result.output);
  // Matches the label, whitespace and a number or -inf, e.g. "Pk lev dB  -3.02" gives -3.02; a
  // missing label throws with the whole output.
  auto field = [&](const std::string& label) {
    const std::regex pattern(label + R"(\s+(-?[0-9.]+|-inf))");
    std::smatch match;
    if (!std::regex_search(result.output, match, pattern)) {
      throw std::runtime_error("sox stats gave no \"" + label + "\": " + result.output);
    }
    return match[1] == "-inf" ? -200.0 : std::stod(match[1]);
  };
  return {field("Pk lev dB"), field("RMS lev dB"), field("Length s")};
}

double Wav::seconds() const {
  // Frames are samples over channels, e.g. 22050 mono samples at 44100 Hz last 0.5 s; a zero
  // channel count or rate gives 0.
  return channels && sampleRate ? static_cast<double>(samples.size()) / channels / sampleRate : 0;
}

Wav readWav(const std::filesystem::path& file) {
  const auto bytes = readBytes(file);
  const Reader in(bytes);
  if (in.text(0, 4) != "RIFF" || in.text(8, 4) != "WAVE")
    throw std::runtime_error(file.string() + " is not a WAV file");
  Wav wav;
  int format = 0;
  // Chunks follow the 12-byte RIFF header, each a 4-byte id, a 32-bit size and its body.
  std::size_t at = 12;
  while (at + 8 <= in.size()) {
    const std::string id = in.text(at, 4);
    const std::size_t size = in.u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      format = static_cast<int>(in.u16(body));
      wav.channels = static_cast<int>(in.u16(body + 2));
      wav.sampleRate = static_cast<int>(in.u32(body + 4));
      wav.bits = static_cast<int>(in.u16(body + 14));
      if (format == 0xFFFE)
        format = static_cast<int>(in.u16(body + 24));  // extensible: the sub-format
    } else if (id == "data") {
      // A size claiming more than the file holds is cut at the file's end.
      const std::size_t end = std::min(body + size, in.size());
      if (format == 1 && wav.bits == 16) {
        for (std::size_t i = body; i + 2 <= end; i += 2) {
          wav.samples.push_back(static_cast<std::int16_t>(in.u16(i)) / 32768.0);
        }
      } else if (format == 3 && wav.bits == 32) {
        for (std::size_t i = body; i + 4 <= end; i += 4) {
          const std::uint32_t raw = in.u32(i);
          float value = 0;
          // Copied bit for bit, so the uint32 is never accessed as a float.
          std::memcpy(&value, &raw, sizeof value);
          wav.samples.push_back(value);
        }
      } else {
        throw std::runtime_error(file.string() + ": unsupported sample format");
      }
    }
    // An odd-sized body is followed by a pad byte, e.g. a 5-byte body moves on 8 + 5 + 1 = 14
    // bytes.
    at = body + size + (size & 1);
  }
  if (!wav.channels || !wav.sampleRate)
    throw std::runtime_error(file.string() + " has no format chunk");
  return wav;
}

double peakDb(const Wav& wav) {
  double peak = 0;
  for (double s : wav.samples)
    peak = std::max(peak, std::abs(s));
  return toDb(peak);
}

double longestQuietStretch(const Wav& wav, double thresholdDb) {
  const std::size_t frames = wav.samples.size() / static_cast<std::size_t>(wav.channels);
  // One fiftieth of a second, 882 frames at 44100 Hz; a shorter trailing window is not measured.
  const std::size_t window = static_cast<std::size_t>(wav.sampleRate / 50);
  const double threshold = std::pow(10.0, thresholdDb / 20);
  double longest = 0, current = 0;
  for (std::size_t start = 0; start + window <= frames; start += window) {
    double sum = 0;
    for (std::size_t i = start * static_cast<std::size_t>(wav.channels);
         i < (start + window) * static_cast<std::size_t>(wav.channels); ++i) {
      sum += wav.samples[i] * wav.samples[i];
    }
    const double rms =
        std::sqrt(sum / static_cast<double>(window * static_cast<std::size_t>(wav.channels)));
    // Each quiet window adds 0.02 s and any louder one resets the run, so the result is a multiple
    // of 20 ms.
    current = rms < threshold ? current + 0.02 : 0;
    longest = std::max(longest, current);
  }
  return longest;
}

double toneFrequency(const Wav& wav, double from, double to) {
  const auto channels = static_cast<std::size_t>(wav.channels);
  const auto first = static_cast<std::size_t>(from * wav.sampleRate);
  const auto last =
      std::min(static_cast<std::size_t>(to * wav.sampleRate), wav.samples.size() / channels);
  double firstCrossing = -1, lastCrossing = -1;
  int crossings = 0;
  for (std::size_t i = first + 1; i < last; ++i) {
    const double a = wav.samples[(i - 1) * channels];
    const double b = wav.samples[i * channels];
    if (a < 0 && b >= 0) {
      // Interpolated crossing, e.g. a = -0.2, b = 0.6 lands 0.25 of a sample after i - 1.
      const double exact = static_cast<double>(i - 1) + a / (a - b);
      if (firstCrossing < 0)
        firstCrossing = exact;
      lastCrossing = exact;
      ++crossings;
    }
  }
  if (crossings < 2)
    return 0;
  // N rising crossings span N - 1 periods, e.g. 11 crossings 441 samples apart at 44100 Hz give 10
  // × 44100 / 441 = 1000 Hz.
  return (crossings - 1) * wav.sampleRate / (lastCrossing - firstCrossing);
}

double peakFrequency(const Wav& wav, double from, double to, double near) {
  const auto channels = static_cast<std::size_t>(wav.channels);
  const auto first = static_cast<std::size_t>(from * wav.sampleRate);
  const auto last =
      std::min(static_cast<std::size_t>(to * wav.sampleRate), wav.samples.size() / channels);
  if (last <= first + 2)
    return 0;
  const std::size_t count = last - first;
  std::vector<double> windowed(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(count - 1));
    windowed[i] = hann * wav.samples[(first + i) * channels];
  }
  double best = 0, bestPower = -1;
  // Steps of 0.01 % of near across ±2 %, e.g. 0.044 Hz at 440 Hz; on equal power the lower
  // frequency is kept.
  for (double f = near * 0.98; f <= near * 1.02; f += near * 0.0001) {
    // One bin of the transform, by rotating a phasor sample by sample.
    const double step = 2 * std::numbers::pi * f / wav.sampleRate;
    const double c = std::cos(step), s = std::sin(step);
    // (pr, pi) start at angle 0 and are rotated by step after each sample, so at sample n they
    // hold cos and sin of n·step without a call per sample.
    double re = 0, im = 0, pr = 1, pi = 0;
    for (double x : windowed) {
      re += x * pr;
      im += x * pi;
      const double next = pr * c - pi * s;
      pi = pr * s + pi * c;
      pr = next;
    }
    const double power = re * re + im * im;
    if (power > bestPower) {
      bestPower = power;
      best = f;
    }
  }
  return best;
}

std::optional<double> xmpDuration(const std::filesystem::path& module) {
  const auto result = run("xmp --load-only " + quote(module));
  std::smatch match;
  if (result.status != 0 ||
      !std::regex_search(result.output, match, std::regex(R"(Duration\s*:\s*(\d+)min(\d+)s)"))) {
    return std::nullopt;
  }
  return std::stod(match[1]) * 60 + std::stod(match[2]);
}

std::optional<double> openmptDuration(const std::filesystem::path& module) {
  const auto result = run("openmpt123 --info " + quote(module));
  std::smatch match;
  if (result.status != 0 ||
      !std::regex_search(result.output, match,
                         std::regex(R"(Duration\.*:\s*(?:(\d+):)?(\d+):(\d+(?:\.\d+)?))"))) {
    return std::nullopt;
  }
  const double hours = match[1].matched ? std::stod(match[1]) : 0;
  return hours * 3600 + std::stod(match[2]) * 60 + std::stod(match[3]);
}

double XmSummary::seconds() const {
  long rows = 0;
  for (int index : order)
    rows += patternRows.at(static_cast<std::size_t>(index));
  // A row lasts speed × 2.5 / tempo seconds, e.g. speed 6 at tempo 125 gives 0.12 s, so 48 rows
  // last 5.76 s; at() above throws if the order names a pattern not read.
  return static_cast<double>(rows) * speed * 2.5 / tempo;
}

XmSummary readXm(const std::filesystem::path& file) {
  const auto bytes = readBytes(file);
  const Reader in(bytes);
  if (in.text(0, 17) != "Extended Module: ")
    throw std::runtime_error(file.string() + " is not an XM module");
  XmSummary summary;
  const std::size_t headerSize = in.u32(60);
  const std::size_t orderLength = in.u16(64);
  summary.restart = static_cast<int>(in.u16(66));
  summary.channels = static_cast<int>(in.u16(68));
  const std::size_t patterns = in.u16(70);
  const std::size_t instruments = in.u16(72);
  summary.speed = static_cast<int>(in.u16(76));
  summary.tempo = static_cast<int>(in.u16(78));
  for (std::size_t i = 0; i < orderLength; ++i)
    summary.order.push_back(static_cast<int>(in.u8(80 + i)));

  std::size_t at = 60 + headerSize;
  for (std::size_t p = 0; p < patterns; ++p) {
    const std::size_t length = in.u32(at);
    summary.patternRows.push_back(static_cast<int>(in.u16(at + 5)));
    const std::size_t packed = in.u16(at + 7);
    std::size_t cell = at + length;
    const std::size_t end = cell + packed;
    while (cell < end) {
      std::uint32_t flags = in.u8(cell);
      std::array<std::uint32_t, 5> fields{};
      // With the high bit set, only the fields whose flag bits 0 to 4 are set follow; otherwise
      // five plain bytes follow. Absent fields stay 0.
      if (flags & 0x80) {
        ++cell;
        for (std::size_t f = 0; f < 5; ++f) {
          if (flags & (1u << f))
            fields[f] = in.u8(cell++);
        }
      } else {
        for (std::size_t f = 0; f < 5; ++f)
          fields[f] = in.u8(cell++);
      }
      const std::uint32_t effect = fields[3], param = fields[4];
      // One of these effects, or 0x0E with parameter high nibble 6 or E, sets changesTiming, and
      // seconds() then no longer tells the song's length.
      if (effect == 0x0B || effect == 0x0D || effect == 0x0F ||
          (effect == 0x0E && ((param >> 4) == 0x6 || (param >> 4) == 0xE))) {
        summary.changesTiming = true;
      }
    }
    at = end;
  }
  for (std::size_t i = 0; i < instruments; ++i) {
    const std::size_t size = in.u32(at);
    const std::size_t samples = in.u16(at + 27);
    std::size_t sampleHeaders = at + size;
    std::uint32_t total = 0;
    if (samples > 0) {
      const std::size_t sampleHeaderSize = in.u32(at + 29);
      for (std::size_t s = 0; s < samples; ++s)
        total += in.u32(sampleHeaders + s * sampleHeaderSize);
      sampleHeaders += samples * sampleHeaderSize;
    }
    summary.instrumentSampleBytes.push_back(total);
    at = sampleHeaders + total;
  }
  // The sample data is skipped unread, so only this check catches a file cut short inside it.
  if (at > in.size())
    throw std::runtime_error(file.string() + " ends inside its sample data");
  return summary;
}

}  // namespace sound_checks
