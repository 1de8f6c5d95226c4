/*
 * Runs the built soundgen tool on small sources written into a scratch folder and checks what it
 * produces: an effect comes out as the WAV its source describes, module notes sound at their pitch
 * once openmpt123 renders them, and faulty sources fail naming file, line and fault while leaving
 * no output. Each test gets its own fixture, so its folder starts empty and is removed when the
 * test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "sounds/sound_checks.h"

using namespace sound_checks;

namespace {

class SoundGenerator : public testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp stops the test before its body, so no case runs a tool that was
    // not built.
    ASSERT_TRUE(std::filesystem::is_regular_file(soundgenTool()))
        << "not built: " << soundgenTool();
  }

  std::filesystem::path write(const std::string& name, const std::string& text) {
    const auto path = folder_.path() / name;
    // The stream is a temporary closed at the end of this statement, so the text is on disk before
    // the generator reads it; an existing file is overwritten.
    std::ofstream(path) << text;
    return path;
  }

  RunResult generate(const std::string& kind, const std::filesystem::path& source,
                     const std::filesystem::path& out) {
    // Every path is quoted because run hands the line to a shell.
    return run(quote(soundgenTool()) + " " + kind + " " + quote(source) + " " + quote(out));
  }

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  ScratchFolder folder_;
};

}  // namespace

TEST_F(SoundGenerator, EffectIsMonoWavOfItsLengthAtItsPeak) {
  const auto source = write("tone.sfx", R"(sound
  peak -6
layer
  wave sine
  freq 1000
  amp 0@0 1@0.01 1@0.49 0@0.5
)");
  const auto out = folder() / "tone.wav";
  const auto result = generate("effect", source, out);
  ASSERT_EQ(result.status, 0) << result.output;
  const auto wav = readWav(out);
  EXPECT_EQ(wav.sampleRate, 44100);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  // The amp curve ends at 0.5 s, and 0.5 × 44100 = 22050 mono samples.
  EXPECT_EQ(wav.samples.size(), 22050u);
  EXPECT_NEAR(peakDb(wav), -6.0, 0.05);
  // The window skips the 10 ms fades at each end.
  EXPECT_NEAR(toneFrequency(wav, 0.02, 0.48), 1000.0, 1.0);
}

namespace {

struct TuningCase {
  const char* what;
  const char* instrument;  // the instrument's indented properties
  const char* note;        // played for the length of the song
  double hertz;
};

constexpr TuningCase kTunings[] = {
    {"sine tone", "  tone sine\n  envelope 0:64\n", "A4", 440.0},
    {"tone of an odd cycle length", "  tone sine\n  cycle 100\n  envelope 0:64\n", "E5", 659.255},
    // The neighbours lie 50 cents off, outside the band the pitch is sought in.
    {"centre of a detuned unison", "  harmonics 1\n  unison 3 50\n  envelope 0:64\n", "C4",
     261.626},
    {"layers played at their pitch",
     "  pitch A4\n  layer\n    wave sine\n    freq A4\n    amp 1@0 1@2.9 0@3\n", "A4", 440.0},
    {"layers played an octave up",
     "  pitch A4\n  layer\n    wave sine\n    freq A4\n    amp 1@0 1@2.9 0@3\n", "A5", 880.0},
    {"layers played an octave down",
     "  pitch C5\n  layer\n    wave sine\n    freq C5\n    amp 1@0 1@2.9 0@3\n", "C4", 261.626},
};

}  // namespace

// A module's notes sound at their pitch in an independent player, whether
// the instrument is a looped tone or rendered layers, and the song lasts
// what its patterns' rows give (32 + 16 rows at 0.12 s a row).
TEST_F(SoundGenerator, ModuleNotesSoundAtTheirPitch) {
  if (!installed("openmpt123"))
    GTEST_SKIP() << missingToolMessage("openmpt123");
  for (const auto& tuning : kTunings) {
    SCOPED_TRACE(tuning.what);
    const std::string song = std::string(R"(song "Tuning"
  tempo 125
  speed 6
  channels 2
  rows 32
  order long short

instrument probe
)") + tuning.instrument + "\nphrase hold step 16\n  " +
                             tuning.note +
                             R"(

pattern long
  1 probe hold

pattern short rows 16
  1 probe hold
)";
    const auto source = write("tuning.song", song);
    const auto module = folder() / "tuning.xm";
    const auto result = generate("music", source, module);
    ASSERT_EQ(result.status, 0) << result.output;
    const auto length = openmptDuration(module);
    ASSERT_TRUE(length) << "openmpt123 did not load it";
    // 48 rows at 0.12 s give 5.76 s, checked within 10 ms.
    EXPECT_NEAR(*length, 48 * 0.12, 0.01);
    const auto render =
        run("openmpt123 --quiet --render --force --no-float --samplerate 44100 " + quote(module));
    ASSERT_EQ(render.status, 0) << render.output;
    const auto wav = readWav(module.string() + ".wav");
    // Required within 0.1 %, e.g. ±0.44 Hz at 440 Hz, far tighter than the ±2 % band peakFrequency
    // searches.
    EXPECT_NEAR(peakFrequency(wav, 0.2, 1.5, tuning.hertz), tuning.hertz, tuning.hertz * 0.001);
  }
}

namespace {

struct ErrorCase {
  const char* what;
  const char* kind;
  const char* source;
  int line;
  const char* message;
};

constexpr const char* kSong = R"(song "Errors"
  channels 2
  order a
instrument beep
  tone sine
  envelope 0:64
)";

const ErrorCase kErrors[] = {
    {"a note that does not exist", "music", "phrase p\n  H4 . . .\npattern a rows 16\n  1 beep p\n",
     8, "\"H4\" is neither a note"},
    {"a phrase that does not fill its pattern", "music",
     "phrase p\n  C4 . .\npattern a rows 16\n  1 beep p\n", 10, "do not fill the 16 rows"},
    {"an unknown phrase", "music", "phrase p\n  C4\npattern a rows 16\n  1 beep q\n", 10,
     "unknown phrase \"q\""},
    {"a channel filled twice", "music",
     "phrase p\n  C4\npattern a rows 16\n  1 beep p\n  1 beep p\n", 11, "channel 1 is used twice"},
    {"a transposition out of range", "music", "phrase p\n  C4\npattern a rows 16\n  1 beep p+100\n",
     10, "leaves the range"},
    {"a chord wider than its channels", "music",
     "phrase p\n  C4+E4\npattern a rows 16\n  1 beep p\n", 10, "needs as many channels"},
    {"an order naming no pattern", "music", "phrase p\n  C4\npattern b rows 16\n  1 beep p\n", 3,
     "unknown pattern \"a\""},
    {"a tone without envelope", "music", "instrument hum\n  tone saw 4\n", 7,
     "needs an \"envelope\""},
    {"indenting with a tab", "music", "phrase p\n\tC4\n", 8, "tabs are not allowed"},
    {"an effect louder than -1 dBFS", "effect",
     "sound\n  peak -0.5\nlayer\n  wave noise\n  amp 1@0 0@0.1\n", 2, "lies outside"},
    {"a layer without loudness", "effect", "sound\nlayer\n  wave sine\n  freq 440\n", 2,
     "needs an \"amp\" curve"},
    {"a curve whose time goes back", "effect", "layer\n  wave noise\n  amp 1@0.2 0@0.1\n", 3,
     "must not go back"},
};

}  // namespace

// A faulty source stops the generator with the file, line and fault, and
// leaves no output that a later build could take for finished.
TEST_F(SoundGenerator, FaultySourcesNameTheLineAndWriteNothing) {
  for (const auto& error : kErrors) {
    SCOPED_TRACE(error.what);
    // The kind picks both the prelude and the file extensions.
    const bool music = std::string(error.kind) == "music";
    const auto source =
        write(music ? "faulty.song" : "faulty.sfx",
              music ? std::string(kSong) + error.source : std::string(error.source));
    const auto out = folder() / (music ? "faulty.xm" : "faulty.wav");
    const auto result = generate(error.kind, source, out);
    // The status must be exactly 1, not merely nonzero.
    EXPECT_EQ(result.status, 1);
    // The message must start with the source path, the line and ": ", e.g. ".../faulty.song:8: ".
    EXPECT_NE(result.output.find(source.string() + ":" + std::to_string(error.line) + ": "),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find(error.message), std::string::npos) << result.output;
    // The folder is shared by all cases, so an output left by any earlier case would also fail
    // here.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}
