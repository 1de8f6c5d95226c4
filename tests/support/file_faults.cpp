/*
 * Test guards that make file writes fail. FileSizeLimit lowers the process's file-size soft limit
 * and, when destroyed, restores both the limit and the old SIGXFSZ handler. FolderOnAnotherDisk
 * makes a folder under /dev/shm and keeps it only if it sits on a different device than the given
 * path.
 */
#include "support/file_faults.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace testing_support {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  // Ignoring SIGXFSZ turns an oversized write into an EFBIG error instead of ending the process.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, saved_.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, oldHandler_);
}

FolderOnAnotherDisk::FolderOnAnotherDisk(const std::filesystem::path& near) {
  std::string pattern = "/dev/shm/vantorix-test-XXXXXX";
  if (!std::filesystem::is_directory("/dev/shm") || mkdtemp(pattern.data()) == nullptr)
    return;
  struct stat here {};
  struct stat there {};
  if (stat(near.c_str(), &here) != 0 || stat(pattern.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev) {
    std::filesystem::remove_all(pattern);
    return;
  }
  path_ = pattern;
}

FolderOnAnotherDisk::~FolderOnAnotherDisk() {
  std::error_code ignored;
  if (!path_.empty())
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
