#pragma once
// Helpers for the checks of the game's sounds: the built files, the external
// players and sox run as programs, and small readers for WAV and XM files.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sound_checks {

struct GameSound {
  const char* name;  // as the game plays it
  const char* file;  // relative to the game folder
  bool module;
};

// The ten files the game's form registers, by the names it plays them under.
inline constexpr GameSound kGameSounds[] = {
    {"check1", "Sounds/Lighter 03.wav", false},
    {"check2", "Sounds/Switch 04.wav", false},
    {"begin", "Sounds/Car Start 01.wav", false},
    {"finish", "Sounds/finish.wav", false},
    {"svet1", "Sounds/svet1.wav", false},
    {"svet2", "Sounds/svet2.wav", false},
    {"up", "Sounds/up.wav", false},
    {"menumusic", "Sounds/1.xm", true},
    {"gamemusic", "Sounds/2.xm", true},
    {"losemusic", "Sounds/3.xm", true},
};

// A fresh empty folder, removed again with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path gameFile(const std::string& relative);
// The generator as the build made it.
std::filesystem::path soundgenTool();

bool installed(const std::string& program);
std::string missingToolMessage(const std::string& program);

struct RunResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};
RunResult run(const std::string& command);
std::string quote(const std::filesystem::path& path);

// sox's "stats" for a file: peak and RMS level in dBFS and the length.
struct SoxStats {
  double peakDb = 0;
  double rmsDb = 0;
  double seconds = 0;
};
SoxStats soxStats(const std::filesystem::path& file);

struct Wav {
  int sampleRate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<double> samples;  // interleaved, -1..1
  double seconds() const;
};
// 16-bit PCM or 32-bit float, plain or extensible header.
Wav readWav(const std::filesystem::path& file);
double peakDb(const Wav& wav);
// The longest run, in seconds, of 20 ms windows whose level stays below
// `thresholdDb`.
double longestQuietStretch(const Wav& wav, double thresholdDb);
// The pitch of a steady tone from its rising zero crossings (first channel).
double toneFrequency(const Wav& wav, double from, double to);
// The strongest frequency within 2 % of `near` (first channel, Hann window).
double peakFrequency(const Wav& wav, double from, double to, double near);

// The length of a module as the players report it, or nothing when the
// player does not load it.
std::optional<double> xmpDuration(const std::filesystem::path& module);
std::optional<double> openmptDuration(const std::filesystem::path& module);

struct XmSummary {
  int channels = 0;
  int speed = 0;
  int tempo = 0;
  int restart = 0;
  std::vector<int> order;
  std::vector<int> patternRows;
  std::vector<std::uint32_t> instrumentSampleBytes;
  // Any cell that jumps, breaks, loops or changes speed or tempo.
  bool changesTiming = false;
  // One pass through the order at the initial speed and tempo.
  double seconds() const;
};
XmSummary readXm(const std::filesystem::path& file);

}  // namespace sound_checks
