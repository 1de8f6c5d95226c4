// trackc: builds and checks the game's track files.
//   trackc compile SOURCE OUT.prd      compiles a track source (checked before
//                                      it is written)
//   trackc check FILE.prd OPPONENTS    checks a track file for a race with
//                                      that many opponents
//   trackc preview FILE.prd OUT.svg    draws the choose-track miniature
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "race/track_file.h"
#include "race/track_validator.h"
#include "track_compiler.h"
#include "track_preview.h"

namespace {

// Reads the whole file as raw bytes. It throws only when the file cannot be opened, so an empty
// file gives an empty vector.
std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  // The stream-buffer iterators copy every byte unformatted, whitespace included, into the vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes beside the target first, so a failed run never leaves half a file.
void writeFile(const std::string& path, const char* data, std::size_t size) {
  // The bytes go to a sibling file first and are renamed over the target only after a good write,
  // so the target is either the old file or the complete new one.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    // The check after the write catches both a failed open and a failed write. The closing brace
    // then flushes and closes the stream before the rename.
    if (!out)
      throw std::runtime_error("cannot write " + path);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

int compile(const std::string& sourcePath, const std::string& out) {
  // compileTrack also runs validateTrack on the compiled bytes and throws if the check fails, so
  // only checked tracks reach the output file.
  const CompiledTrack track = compileTrack(readTrackSource(sourcePath));
  const std::vector<std::uint8_t> bytes = trackFileBytes(track.Records);
  writeFile(out, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return 0;
}

int check(const std::string& path, const std::string& opponentsText) {
  std::size_t used = 0;
  // std::stoi throws for text with no leading number, and main reports that like any other error.
  // `used` counts the characters it consumed.
  const int opponents = std::stoi(opponentsText, &used);
  // Trailing text is rejected here: for "3x", stoi reads 3 with used = 1, which is not the length
  // 2, so this throws.
  if (used != opponentsText.size() || opponents < 0 || opponents > 8) {
    throw std::runtime_error("the number of opponents is a whole number from 0 to 8");
  }
  const std::vector<std::uint8_t> bytes = readBytes(path);
  const TrackReport report = validateTrack(bytes, opponents);
  std::cout << path << ": lap " << static_cast<long>(report.LapLength) << " pixels, "
            << report.RoadPieces << " road pieces, " << report.Waypoints << " waypoints ("
            << report.MarkedWaypoints << " marked), " << report.CheckLines << " checkpoint lines, "
            << report.Obstacles << " obstacles\n";
  for (const std::string& problem : report.Problems)
    std::cout << "  " << problem << "\n";
  std::cout << (report.ok() ? "  ok\n" : "  FAILED\n");
  // Problems give exit code 1, the same code main uses for a thrown error.
  return report.ok() ? 0 : 1;
}

int preview(const std::string& path, const std::string& out) {
  const std::vector<TTrackRecord> records = parseTrackRecords(readBytes(path));
  const std::string svg = trackPreviewSvg(records);
  writeFile(out, svg.data(), svg.size());
  return 0;
}

int usage() {
  std::cerr << "usage: trackc compile SOURCE OUT.prd\n"
               "       trackc check FILE.prd OPPONENTS\n"
               "       trackc preview FILE.prd OUT.svg\n";
  // Exit code 2 marks a bad command line, apart from the 1 that marks a failed run.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops argv[0], so args[0] is the command word.
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "compile")
      return compile(args[1], args[2]);
    if (args.size() == 3 && args[0] == "check")
      return check(args[1], args[2]);
    if (args.size() == 3 && args[0] == "preview")
      return preview(args[1], args[2]);
  } catch (const std::exception& error) {
    std::cerr << "trackc: " << error.what() << "\n";
    return 1;
  }
  // Reached for an unknown command or a wrong argument count, such as "trackc check FILE.prd" with
  // no opponent count.
  return usage();
}
