// The sound generator: builds the game's effects and music from their
// readable sources.
//
//   soundgen effect SOURCE OUT.wav   synthesizes one effect (16-bit mono WAV)
//   soundgen music SOURCE OUT.xm     compiles one song to an extended module
//
// Errors name the source file and line; nothing is written then.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "effect.h"
#include "music.h"
#include "source_tree.h"
#include "synth.h"
#include "wav_file.h"
#include "xm_module.h"

namespace {

int effect(const std::string& source, const std::string& out) {
  const auto compiled = soundgen::compileEffect(soundgen::readSourceFile(source), source);
  soundgen::writeFileAtomically(out, soundgen::encodeWav(compiled.samples, soundgen::kSampleRate));
  std::printf("%s: %.3f s\n", out.c_str(),
              static_cast<double>(compiled.samples.size()) / soundgen::kSampleRate);
  return 0;
}

int music(const std::string& source, const std::string& out) {
  const auto module = soundgen::compileMusic(soundgen::readSourceFile(source), source);
  soundgen::writeFileAtomically(out, soundgen::encodeXm(module));
  std::printf("%s: %d channels, %zu patterns, %zu instruments, %.2f s before it repeats\n",
              out.c_str(), module.channels, module.patterns.size(), module.instruments.size(),
              soundgen::durationSeconds(module));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "effect")
      return effect(args[1], args[2]);
    if (args.size() == 3 && args[0] == "music")
      return music(args[1], args[2]);
  } catch (const std::exception& error) {
    std::cerr << "soundgen: " << error.what() << '\n';
    return 1;
  }
  std::cerr << "usage: soundgen effect SOURCE OUT.wav | music SOURCE OUT.xm\n";
  return 2;
}
