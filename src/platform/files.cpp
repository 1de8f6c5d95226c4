#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace platform {

std::filesystem::path gamePath(const std::filesystem::path& folder, std::string_view name) {
  std::string relative(name);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return folder / relative;
}

std::filesystem::path programFolder() {
  char* base = SDL_GetBasePath();
  if (base == nullptr)
    return std::filesystem::current_path();
  std::filesystem::path folder(base);
  SDL_free(base);
  return folder;
}

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad())
    return std::nullopt;
  return contents.str();
}

void writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
  const auto failure = [&](const char* what) {
    return std::runtime_error("The file \"" + file.string() + "\" cannot be written (" + what +
                              ": " + std::strerror(errno) + ").");
  };
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw failure("open");
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const auto error = failure("write");
      ::close(fd);
      ::unlink(temporary.c_str());
      throw error;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const auto error = failure("flush");
    ::unlink(temporary.c_str());
    throw error;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const auto error = failure("rename");
    ::unlink(temporary.c_str());
    throw error;
  }
}

}  // namespace platform
