#include <gtest/gtest.h>

#include <string>

#include "sounds/sound_checks.h"

using namespace sound_checks;

namespace {

struct EffectCase {
  const char* file;
  double minSeconds;
  double maxSeconds;
};

// How long each effect should last for its moment in the game.
constexpr EffectCase kEffects[] = {
    {"Sounds/Lighter 03.wav", 0.02, 0.15},  // a crisp click
    {"Sounds/Switch 04.wav", 0.03, 0.2},    // a soft switch
    {"Sounds/Car Start 01.wav", 1.0, 2.0},  // an engine starting
    {"Sounds/finish.wav", 0.8, 2.5},        // a short fanfare
    {"Sounds/svet1.wav", 0.1, 0.4},         // the red and yellow beep
    {"Sounds/svet2.wav", 0.3, 1.2},         // the green beep
    {"Sounds/up.wav", 0.15, 0.6},           // a quick whoosh
};

std::string soxi(const std::string& option, const std::string& file) {
  const auto result = run("soxi " + option + " " + quote(gameFile(file)));
  EXPECT_EQ(result.status, 0) << result.output;
  return result.output.substr(0, result.output.find('\n'));
}

}  // namespace

// sox reads each effect as 16-bit mono WAV at 44100 Hz, of a length that fits
// its moment, normalized so it neither clips nor is lost.
TEST(SoundEffects, SoxConfirmsFormatLengthAndLevel) {
  if (!installed("sox") || !installed("soxi"))
    GTEST_SKIP() << missingToolMessage("sox");
  for (const auto& effect : kEffects) {
    SCOPED_TRACE(effect.file);
    EXPECT_EQ(soxi("-t", effect.file), "wav");
    EXPECT_EQ(soxi("-r", effect.file), "44100");
    EXPECT_EQ(soxi("-c", effect.file), "1");
    EXPECT_EQ(soxi("-b", effect.file), "16");
    const double seconds = std::stod(soxi("-D", effect.file));
    EXPECT_GE(seconds, effect.minSeconds);
    EXPECT_LE(seconds, effect.maxSeconds);

    const auto stats = soxStats(gameFile(effect.file));
    EXPECT_NEAR(stats.seconds, seconds, 0.001);
    EXPECT_LE(stats.peakDb, -1.0) << "peaks above -1 dBFS";
    EXPECT_GE(stats.peakDb, -6.0) << "much quieter than the other effects";
  }
}

// "go" must stand out from the count-down: higher and longer.
TEST(SoundEffects, GreenLightBeepIsHigherAndLongerThanTheOthers) {
  const auto count = readWav(gameFile("Sounds/svet1.wav"));
  const auto go = readWav(gameFile("Sounds/svet2.wav"));
  const double countPitch = toneFrequency(count, 0.02, count.seconds() - 0.04);
  const double goPitch = toneFrequency(go, 0.02, go.seconds() - 0.1);
  EXPECT_GT(countPitch, 300.0);
  EXPECT_GT(goPitch, countPitch * 1.5);
  EXPECT_GT(go.seconds(), count.seconds() * 1.5);
}
