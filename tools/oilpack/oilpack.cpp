// The image-list packer.
//
//   oilpack pack OUT.oil MANIFEST PNG_FOLDER   packs the pictures a manifest names
//   oilpack list FILE.oil                       lists name, frame size, frame count
//   oilpack check FILE.oil NAMES_FILE           fails naming each missing picture
//
// A manifest line is "name source frame-width frame-height"; the picture is
// PNG_FOLDER/name.png. A frame size of 0 takes the whole picture. Lines that
// are empty or start with "#" are skipped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/image_list_file.h"

namespace {

// Reads the whole file as raw bytes; binary mode keeps line endings unchanged so PNG data stays
// intact. Throws a runtime_error naming the path when the file cannot be opened.
std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the image list in manifest order, one entry per accepted line, then writes it out. Any
// bad line, duplicate name, unreadable PNG or oversized frame throws before anything is written.
int pack(const std::string& out, const std::string& manifest, const std::string& pngFolder) {
  std::ifstream lines(manifest);
  if (!lines)
    throw std::runtime_error("cannot read " + manifest);
  platform::ImageListFile file;
  std::set<std::string> names;
  std::string line;
  // Counts every physical line, skipped ones too, so an error on the fifth line of the manifest
  // reads "MANIFEST:5".
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream fields(line);
    std::string name, source;
    // A blank or all-space line fails the first extraction and is skipped. Extraction skips
    // leading spaces, so "   # note" is skipped as a comment too.
    if (!(fields >> name) || name[0] == '#')
      continue;
    platform::ImageListEntry entry;
    // All three remaining fields are required; a non-numeric frame size fails extraction and
    // reports the line. Fields after the frame height are ignored.
    if (!(fields >> source >> entry.frameWidth >> entry.frameHeight)) {
      throw std::runtime_error(manifest + ":" + std::to_string(number) +
                               ": expected \"name source frame-width frame-height\"");
    }
    // insert reports false for a name already seen, so the second line naming "car" throws.
    if (!names.insert(name).second) {
      throw std::runtime_error(manifest + ":" + std::to_string(number) + ": \"" + name +
                               "\" is named twice");
    }
    entry.name = name;
    entry.png = readBytes(pngFolder + "/" + name + ".png");
    // An empty result means the bytes are not a PNG the platform code recognises.
    const auto size = platform::pngSize(entry.png);
    if (!size)
      throw std::runtime_error(name + ".png is not a PNG image");
    // A frame of 0 never exceeds the picture, so it passes. For a 64-pixel-wide picture a frame
    // width of 64 is accepted and 65 is rejected.
    if (entry.frameWidth > size->width || entry.frameHeight > size->height) {
      throw std::runtime_error("\"" + name + "\": the frame is larger than the picture");
    }
    file.pictures.push_back(std::move(entry));
  }
  const auto bytes = platform::serializeImageList(file);
  // Writing to OUT.tmp and renaming it means OUT is only replaced once the whole image list has
  // been written.
  const std::string temporary = out + ".tmp";
  {
    std::ofstream sink(temporary, std::ios::binary | std::ios::trunc);
    sink.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Checking the stream after the write catches both a failed open and a failed write.
    if (!sink)
      throw std::runtime_error("cannot write " + out);
  }
  if (std::rename(temporary.c_str(), out.c_str()) != 0)
    throw std::runtime_error("cannot write " + out);
  return 0;
}

// Prints one line per picture: its name, the frame size frameGrid derives from the picture and the
// stored frame size, and how many frames that grid holds.
int list(const std::string& path) {
  const auto file = platform::parseImageList(readBytes(path));
  for (const auto& picture : file.pictures) {
    const auto size = platform::pngSize(picture.png);
    const auto grid = platform::frameGrid(
        static_cast<int>(size->width), static_cast<int>(size->height),
        static_cast<int>(picture.frameWidth), static_cast<int>(picture.frameHeight));
    std::cout << picture.name << ' ' << grid.frameWidth << 'x' << grid.frameHeight << ' '
              << grid.count() << '\n';
  }
  return 0;
}

// Gathers the packed names into a set, then reports each name from NAMES_FILE that is absent. It
// returns 1 if any is missing and 0 otherwise.
int check(const std::string& path, const std::string& namesFile) {
  const auto file = platform::parseImageList(readBytes(path));
  std::set<std::string> present;
  for (const auto& picture : file.pictures)
    present.insert(picture.name);
  std::ifstream names(namesFile);
  if (!names)
    throw std::runtime_error("cannot read " + namesFile);
  int missing = 0;
  std::string name;
  // Names are whitespace-separated tokens, so one line may list several.
  while (names >> name) {
    // A token starting with '#' discards the rest of its line.
    if (name[0] == '#') {
      std::string rest;
      std::getline(names, rest);
      continue;
    }
    if (!present.count(name)) {
      std::cerr << path << ": the picture \"" << name << "\" that the game names is missing\n";
      ++missing;
    }
  }
  return missing == 0 ? 0 : 1;
}

}  // namespace

// Exit codes: 0 on success, 1 after an exception or a failed check, 2 for an unrecognised command
// or the wrong argument count.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 4 && args[0] == "pack")
      return pack(args[1], args[2], args[3]);
    if (args.size() == 2 && args[0] == "list")
      return list(args[1]);
    if (args.size() == 3 && args[0] == "check")
      return check(args[1], args[2]);
  } catch (const std::exception& error) {
    std::cerr << "oilpack: " << error.what() << '\n';
    return 1;
  }
  std::cerr
      << "usage: oilpack pack OUT.oil MANIFEST PNG_FOLDER | list FILE.oil | check FILE.oil NAMES\n";
  return 2;
}
