// The save files on POSIX systems: descriptors, fsync, rename and links.
// A rename or a new link is only lasting once the folder that holds it is
// synced (syncFolderOf).
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/file_system_calls.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

std::string systemReason(int error) {
  return std::strerror(error);
}

// Closes the descriptor when it goes, keeping errno as it was.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      const int saved = errno;
      ::close(fd_);
      errno = saved;
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and answers whether the close went well.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A value no other save is likely to pick at the same moment; a clash only
// costs another try.
std::uint32_t randomValue() {
  std::uint32_t value = 0;
  if (!systemRandomValue(value)) {
    static std::uint32_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    value = static_cast<std::uint32_t>(now.tv_nsec) ^
            (static_cast<std::uint32_t>(::getpid()) << 16) ^ (++counter * 2654435761u);
  }
  return value;
}

// A new file beside `file`, "<name>.<8 hex digits>.tmp", made by this call:
// an existing file or link of that name is never opened, another name is
// tried instead. Answers -1 with errno set when none can be made.
int createTemporary(const std::filesystem::path& file, std::filesystem::path& temporary,
                    std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read) {
  for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
    temporary = temporaryPath(file, randomValue());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(permissions));
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the open file's bytes into `to`, synced.
bool copyBytes(int from, int to) {
  char buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    if (n == 0)
      return ::fsync(to) == 0;
    if (!writeAll(to, buffer, static_cast<std::size_t>(n)))
      return false;
  }
}

}  // namespace

FileRead readFileAtMost(const std::filesystem::path& file, std::size_t limit) {
  FileRead read;
  const auto failed = [&read](std::string reason) {
    read.outcome = ReadOutcome::Failed;
    read.text.clear();
    read.reason = std::move(reason);
    return read;
  };
  // Not blocking: opening a FIFO would otherwise wait for a writer.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    const int error = errno;
    // A link to nowhere is there all the same: it names the player's file,
    // wherever that went.
    struct stat link {};
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0)
      return failed("it is a link to a file that is not there");
    if (error == ENOENT) {
      read.outcome = ReadOutcome::Missing;
      return read;
    }
    return failed(systemReason(error));
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0)
    return failed(systemReason(errno));
  if (S_ISDIR(status.st_mode))
    return failed(systemReason(EISDIR));
  if (!S_ISREG(status.st_mode))
    return failed("it is not a plain file");
  // One byte past the limit tells a file that goes on from one that ends
  // there; the text grows with what is read, never past that byte.
  const std::size_t wanted = limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
  char buffer[64 * 1024];
  while (read.text.size() < wanted) {
    const std::size_t ask = std::min(sizeof buffer, wanted - read.text.size());
    const ssize_t n = ::read(fd.get(), buffer, ask);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return failed(systemReason(errno));
    }
    if (n == 0)
      break;
    read.text.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t got = read.text.size();
  read.outcome = got > limit ? ReadOutcome::TooLarge : ReadOutcome::Read;
  read.text.resize(std::min(got, limit));
  return read;
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         std::filesystem::perms permissions) {
  const auto failure = [&](const char* what) {
    return std::runtime_error("The file \"" + file.string() + "\" cannot be written (" + what +
                              ": " + std::strerror(errno) + ").");
  };
  std::filesystem::path temporary;
  Descriptor fd(createTemporary(file, temporary, permissions));
  if (fd.get() < 0)
    throw failure("open");
  // Every failure from here takes the temporary file away again.
  const auto fail = [&](const char* what) {
    const auto error = failure(what);
    ::unlink(temporary.c_str());
    return error;
  };
  if (!writeAll(fd.get(), contents.data(), contents.size()))
    throw fail("write");
  if (::fsync(fd.get()) != 0 || !fd.close())
    throw fail("flush");
  if (::rename(temporary.c_str(), file.c_str()) != 0)
    throw fail("rename");
  if (!syncFolderOf(file))
    throw failure("sync folder");
}

CopyResult keepCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
  CopyResult result;
  const auto failed = [&result](int error) {
    result.outcome = CopyOutcome::Failed;
    result.reason = systemReason(error);
    return result;
  };
  const auto made = [&result, &failed, &copy]() {
    if (!syncFolderOf(copy))
      return failed(errno);
    result.outcome = CopyOutcome::Made;
    return result;
  };
  // A second name for the same bytes: nothing to copy, and it takes the
  // name only when the name is free.
  if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, copy.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return made();
  if (errno == EEXIST) {
    result.outcome = CopyOutcome::AlreadyThere;
    return result;
  }
  // Where the file lies on another disk, or the file system has no second
  // names, the bytes are copied into a temporary file, which then takes the
  // name, again only when it is free.
  Descriptor from(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (from.get() < 0)
    return failed(errno);
  std::filesystem::path temporary;
  Descriptor to(createTemporary(copy, temporary));
  if (to.get() < 0)
    return failed(errno);
  int error = copyBytes(from.get(), to.get()) && to.close() ? 0 : errno;
  if (error == 0 && ::link(temporary.c_str(), copy.c_str()) != 0) {
    error = errno;
    if (error != EEXIST) {
      error = renameWithoutReplacing(temporary, copy) ? 0 : errno;
    }
  }
  ::unlink(temporary.c_str());
  if (error == EEXIST) {
    result.outcome = CopyOutcome::AlreadyThere;
    return result;
  }
  if (error != 0)
    return failed(error);
  return made();
}

}  // namespace platform
