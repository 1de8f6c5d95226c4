#pragma once
// Faults of the file system that fail for root too, for tests of the save
// files: a full disk, and a file that lives on another disk than the game
// folder.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace testing_support {

// Files in this process cannot grow past `bytes` while it lives; a write
// that would is refused (EFBIG), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// A fresh folder on another file system than `near` (in /dev/shm), removed
// again with everything in it; path() is empty where there is none.
class FolderOnAnotherDisk {
 public:
  explicit FolderOnAnotherDisk(const std::filesystem::path& near);
  ~FolderOnAnotherDisk();
  FolderOnAnotherDisk(const FolderOnAnotherDisk&) = delete;
  FolderOnAnotherDisk& operator=(const FolderOnAnotherDisk&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
