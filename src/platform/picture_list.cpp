/*
 * Loads an image-list file into pictures that carry only names and sizes. The bytes are read and
 * passed to parseImageList, and each failure becomes a std::runtime_error naming the source. take
 * then rebuilds the list from the parsed entries, sizing each picture from its PNG header. Find
 * looks names up through a lower-cased index.
 */
#include "platform/picture_list.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/ascii_text.h"

namespace platform {

ImageListFile readImageList(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    throw std::runtime_error("The picture file \"" + file.string() + "\" is missing.");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  // Reading to the end of the file is expected, so only badbit counts as a read error.
  if (in.bad())
    throw std::runtime_error("The picture file \"" + file.string() + "\" cannot be read.");
  return readImageList(bytes, file.string());
}

ImageListFile readImageList(std::span<const std::uint8_t> bytes, const std::string& source) {
  try {
    return parseImageList(bytes);
  } catch (const ImageListError& error) {
    throw std::runtime_error("The picture file \"" + source + "\" is damaged: " + error.what() +
                             ".");
  }
}

PictureSize declaredSize(std::span<const std::uint8_t> png) {
  return pngSize(png).value_or(PictureSize{});
}

}  // namespace platform

void TPictureList::LoadFromFile(const std::filesystem::path& file) {
  // take runs only after parsing succeeds, so a failed load leaves the previous pictures in place.
  take(platform::readImageList(file));
}

void TPictureList::LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& source) {
  take(platform::readImageList(bytes, source));
}

void TPictureList::take(const platform::ImageListFile& file) {
  pictures_.clear();
  byName_.clear();
  for (const platform::ImageListEntry& entry : file.pictures) {
    const platform::PictureSize size = platform::declaredSize(entry.png);
    auto picture = std::make_unique<TPicture>(
        entry.name, static_cast<int>(size.width), static_cast<int>(size.height),
        static_cast<int>(entry.frameWidth), static_cast<int>(entry.frameHeight));
    // On a duplicate lower-cased name, emplace keeps the existing entry, so Find returns the first
    // picture; every picture is still kept and counted.
    byName_.emplace(platform::lowerCase(picture->Name()), picture.get());
    pictures_.push_back(std::move(picture));
  }
}

TPicture* TPictureList::Find(std::string_view name) const {
  auto found = byName_.find(platform::lowerCase(name));
  return found == byName_.end() ? nullptr : found->second;
}
