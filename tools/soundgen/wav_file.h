#pragma once
// RIFF WAVE output: 16-bit PCM, mono.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

// Writes through a temporary file, so a failed run never leaves half a file
// that a later build would take as up to date.
void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace soundgen
