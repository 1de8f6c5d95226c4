#pragma once
// TPictureList: the pictures of an image-list file by name, with their sizes
// alone. The file's headers are read and each picture's size is taken from
// its PNG header; nothing is decoded and no pixels are kept. It is what a
// race needs of its pictures where nothing is drawn: the replay re-runs, the
// replay tool, the score server, the race statistics. Its pictures have the
// names and sizes the game's image list gives the same file's pictures
// (platform/image_list.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/image_list_file.h"
#include "platform/picture.h"

namespace platform {

// A whole image-list file read and parsed. Throws std::runtime_error naming
// the file and what is wrong with it: missing, unreadable or damaged.
ImageListFile readImageList(const std::filesystem::path& file);
// The same from bytes already in memory; `source` names them in errors.
ImageListFile readImageList(std::span<const std::uint8_t> bytes, const std::string& source);

// A picture's size as its PNG header declares it; 0 x 0 when the header
// cannot be read.
PictureSize declaredSize(std::span<const std::uint8_t> png);

}  // namespace platform

class TPictureList : public TPictureSource {
 public:
  // Reads a whole image-list file in place of what the list held. Throws
  // std::runtime_error naming the file and what is wrong with it.
  void LoadFromFile(const std::filesystem::path& file);
  // The same from bytes already in memory; `source` names them in errors.
  void LoadFromMemory(std::span<const std::uint8_t> bytes, const std::string& source);
  bool Loaded() const { return !pictures_.empty(); }

  // The picture of that name (case-insensitive), or nullptr; of two of one
  // name, the first.
  TPicture* Find(std::string_view name) const override;
  int Count() const { return static_cast<int>(pictures_.size()); }
  TPicture* Items(int index) const { return pictures_.at(static_cast<std::size_t>(index)).get(); }

 private:
  void take(const platform::ImageListFile& file);

  std::vector<std::unique_ptr<TPicture>> pictures_;
  std::unordered_map<std::string, TPicture*> byName_;
};
