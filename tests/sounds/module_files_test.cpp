#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sounds/sound_checks.h"

using namespace sound_checks;

namespace {

struct ModuleCase {
  const char* file;
  double minSeconds;  // before the theme repeats
  double maxSeconds;
  int rowsPerBar;
};

constexpr ModuleCase kModules[] = {
    {"Sounds/1.xm", 60, 180, 16},  // the menus: long enough not to wear
    {"Sounds/2.xm", 60, 180, 16},  // a race lasts minutes
    {"Sounds/3.xm", 15, 45, 24},   // the results: short
};

// Below this a 20 ms stretch counts as silence.
constexpr double kSilenceDb = -50;

// The game's player: SDL_mixer plays modules through libmodplug.
class ModPlug {
 public:
  ModPlug() : library_(dlopen("libmodplug.so.1", RTLD_NOW)) {
    if (!library_)
      return;
    load_ = reinterpret_cast<Load>(dlsym(library_, "ModPlug_Load"));
    length_ = reinterpret_cast<Length>(dlsym(library_, "ModPlug_GetLength"));
    unload_ = reinterpret_cast<Unload>(dlsym(library_, "ModPlug_Unload"));
  }
  ~ModPlug() {
    if (library_)
      dlclose(library_);
  }
  ModPlug(const ModPlug&) = delete;
  ModPlug& operator=(const ModPlug&) = delete;

  bool available() const { return load_ && length_ && unload_; }
  std::optional<double> duration(const std::filesystem::path& file) const {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    void* module = load_(bytes.data(), static_cast<int>(bytes.size()));
    if (!module)
      return std::nullopt;
    const int milliseconds = length_(module);
    unload_(module);
    return milliseconds / 1000.0;
  }

 private:
  using Load = void* (*)(const void*, int);
  using Length = int (*)(void*);
  using Unload = void (*)(void*);
  void* library_;
  Load load_ = nullptr;
  Length length_ = nullptr;
  Unload unload_ = nullptr;
};

double quietestEffectPeakDb() {
  double quietest = 0;
  for (const auto& sound : kGameSounds) {
    if (!sound.module)
      quietest = std::min(quietest, peakDb(readWav(gameFile(sound.file))));
  }
  return quietest;
}

}  // namespace

// Each module is a looping song: several channels, instruments that carry
// sample data, an order table that returns to its start, and a steady tempo,
// so its length follows from its rows alone.
TEST(SoundModules, AreLoopingSongsOfSeveralChannelsAndInstruments) {
  for (const auto& module : kModules) {
    SCOPED_TRACE(module.file);
    const auto summary = readXm(gameFile(module.file));
    EXPECT_GE(summary.channels, 6);
    EXPECT_GE(summary.instrumentSampleBytes.size(), 4u);
    for (auto bytes : summary.instrumentSampleBytes)
      EXPECT_GT(bytes, 0u);
    EXPECT_GE(summary.order.size(), 3u);
    EXPECT_EQ(summary.restart, 0);
    EXPECT_FALSE(summary.changesTiming);
    EXPECT_GE(summary.seconds(), module.minSeconds);
    EXPECT_LE(summary.seconds(), module.maxSeconds);
  }
}

// xmp, openmpt123 and the game's libmodplug all load every module and report
// the length its rows give (xmp and libmodplug round to whole seconds).
TEST(SoundModules, IndependentPlayersAgreeOnTheirLength) {
  if (!installed("xmp"))
    GTEST_SKIP() << missingToolMessage("xmp");
  if (!installed("openmpt123"))
    GTEST_SKIP() << missingToolMessage("openmpt123");
  const ModPlug modplug;
  ASSERT_TRUE(modplug.available())
      << "libmodplug, which the game's SDL_mixer plays modules with, is missing";
  for (const auto& module : kModules) {
    SCOPED_TRACE(module.file);
    const auto file = gameFile(module.file);
    const double expected = readXm(file).seconds();
    const auto xmp = xmpDuration(file);
    const auto openmpt = openmptDuration(file);
    const auto game = modplug.duration(file);
    ASSERT_TRUE(xmp) << "xmp did not load it";
    ASSERT_TRUE(openmpt) << "openmpt123 did not load it";
    ASSERT_TRUE(game) << "libmodplug did not load it";
    EXPECT_NEAR(*xmp, expected, 1.0);
    EXPECT_NEAR(*openmpt, expected, 0.1);
    EXPECT_NEAR(*game, expected, 1.0);
    EXPECT_NEAR(*xmp, *openmpt, 1.0);
  }
}

// Rendered by independent players, each theme has the length its rows give,
// never clips, stays below the effects, and never falls silent for a bar,
// also where it loops back to its start.
TEST(SoundModules, RenderedThemesNeitherClipNorFallSilent) {
  if (!installed("openmpt123"))
    GTEST_SKIP() << missingToolMessage("openmpt123");
  if (!installed("xmp"))
    GTEST_SKIP() << missingToolMessage("xmp");
  if (!installed("sox"))
    GTEST_SKIP() << missingToolMessage("sox");
  const double effectsPeak = quietestEffectPeakDb();
  ScratchFolder folder;
  for (const auto& module : kModules) {
    SCOPED_TRACE(module.file);
    const auto summary = readXm(gameFile(module.file));
    const double once = summary.seconds();
    const double bar = module.rowsPerBar * summary.speed * 2.5 / summary.tempo;

    // Twice through, so the render crosses the loop.
    const auto copy = folder.path() / std::filesystem::path(module.file).filename();
    std::filesystem::copy_file(gameFile(module.file), copy,
                               std::filesystem::copy_options::overwrite_existing);
    const auto render =
        run("openmpt123 --quiet --render --force --no-float --samplerate 44100 --repeat 1 " +
            quote(copy));
    ASSERT_EQ(render.status, 0) << render.output;
    const auto twice = std::filesystem::path(copy.string() + ".wav");
    const auto openmpt = soxStats(twice);
    EXPECT_NEAR(openmpt.seconds, 2 * once, 0.5);
    EXPECT_LE(openmpt.peakDb, -1.0);
    EXPECT_LT(openmpt.peakDb, effectsPeak) << "the music is not below the effects";
    EXPECT_LT(openmpt.rmsDb, -12.0);
    EXPECT_LT(longestQuietStretch(readWav(twice), kSilenceDb), bar);

    // xmp mixes louder than openmpt123: its render decides the headroom.
    const auto single = folder.path() / "xmp.wav";
    const auto xmpRender =
        run("xmp --quiet -o " + quote(single) + " " + quote(gameFile(module.file)));
    ASSERT_EQ(xmpRender.status, 0) << xmpRender.output;
    const auto xmp = soxStats(single);
    EXPECT_NEAR(xmp.seconds, once, 0.5);
    EXPECT_LE(xmp.peakDb, -1.0);
    EXPECT_LT(xmp.peakDb, effectsPeak) << "the music is not below the effects";
    EXPECT_LT(longestQuietStretch(readWav(single), kSilenceDb), bar);
  }
}
