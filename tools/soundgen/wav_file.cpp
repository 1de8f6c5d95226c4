/*
 * Encodes mono 16-bit samples as a WAVE file with a 44-byte header. writeFileAtomically then puts
 * bytes on disk by writing a temporary file and renaming it over the target.
 */
#include "wav_file.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "byte_writer.h"

namespace soundgen {

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
  constexpr int kChannels = 1;
  constexpr int kBytesPerSample = 2;
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  ByteWriter out;
  out.text("RIFF");
  // The RIFF size counts everything after this field: 36 header bytes plus the data, which is the
  // file size minus 8.
  out.u32(36 + dataSize);
  out.text("WAVE");
  out.text("fmt ");
  out.u32(16);
  out.u16(1);  // PCM
  out.u16(kChannels);
  out.u32(static_cast<std::uint32_t>(sampleRate));
  out.u32(static_cast<std::uint32_t>(sampleRate * kChannels * kBytesPerSample));
  out.u16(kChannels * kBytesPerSample);
  out.u16(16);
  out.text("data");
  out.u32(dataSize);
  for (auto s : samples)
    out.u16(static_cast<std::uint16_t>(s));
  return out.take();
}

void writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream sink(temporary, std::ios::binary | std::ios::trunc);
    sink.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!sink)
      throw std::runtime_error("cannot write " + path);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace soundgen
