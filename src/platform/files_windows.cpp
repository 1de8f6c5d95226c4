// The save files on Windows: handles, FlushFileBuffers, MoveFileEx and hard
// links. A file that is open elsewhere can still be replaced, as on POSIX
// systems, because every handle here shares reading, writing and deleting.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "platform/temporary_files.h"

namespace platform {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string systemReason(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPSTR>(&text), 0,
      nullptr);
  std::string reason = length > 0 && text != nullptr ? std::string(text, length)
                                                     : "system error " + std::to_string(error);
  LocalFree(text);
  // The system's sentences end in a full stop and a line break; ours go
  // inside brackets.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  return reason;
}

// Closes the handle when it goes, keeping the last error as it was.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) {
      const DWORD saved = GetLastError();
      CloseHandle(handle_);
      SetLastError(saved);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now and answers whether the close went well.
  bool close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// A value no other save is likely to pick at the same moment; a clash only
// costs another try.
std::uint32_t randomValue() {
  static std::uint32_t counter = 0;
  try {
    std::random_device device;
    return static_cast<std::uint32_t>(device());
  } catch (const std::exception&) {
    return static_cast<std::uint32_t>(GetTickCount64()) ^ (GetCurrentProcessId() << 16) ^
           (++counter * 2654435761u);
  }
}

// A new file beside `file`, made by this call: an existing file of that
// name is never opened, another name is tried instead.
HANDLE createTemporary(const std::filesystem::path& file, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
    temporary = temporaryPath(file, randomValue());
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
      return handle;
  }
  return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr))
      return false;
    data += written;
    size -= written;
  }
  return true;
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
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      read.outcome = ReadOutcome::Missing;
      return read;
    }
    return failed(systemReason(error));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return failed(std::strerror(EISDIR));
  Handle handle(CreateFileW(file.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    // A link to nowhere is there all the same: it names the player's file,
    // wherever that went.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return failed("it is a link to a file that is not there");
    return failed(systemReason(error));
  }
  if (GetFileType(handle.get()) != FILE_TYPE_DISK)
    return failed("it is not a plain file");
  const std::size_t wanted = limit < std::numeric_limits<std::size_t>::max() ? limit + 1 : limit;
  char buffer[64 * 1024];
  while (read.text.size() < wanted) {
    const DWORD ask = static_cast<DWORD>(std::min(sizeof buffer, wanted - read.text.size()));
    DWORD got = 0;
    if (!ReadFile(handle.get(), buffer, ask, &got, nullptr))
      return failed(systemReason(GetLastError()));
    if (got == 0)
      break;
    read.text.append(buffer, got);
  }
  const std::size_t got = read.text.size();
  read.outcome = got > limit ? ReadOutcome::TooLarge : ReadOutcome::Read;
  read.text.resize(std::min(got, limit));
  return read;
}

// Windows keeps no POSIX permissions: a file the player may not write is
// marked read-only, everything else is as the folder gives it.
void writeFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         std::filesystem::perms permissions) {
  const auto failure = [&](const char* what) {
    return std::runtime_error("The file \"" + file.string() + "\" cannot be written (" + what +
                              ": " + systemReason(GetLastError()) + ").");
  };
  std::filesystem::path temporary;
  Handle handle(createTemporary(file, temporary));
  if (!handle.valid())
    throw failure("open");
  // Every failure from here takes the temporary file away again.
  const auto fail = [&](const char* what) {
    const auto error = failure(what);
    DeleteFileW(temporary.c_str());
    return error;
  };
  if (!writeAll(handle.get(), contents.data(), contents.size()))
    throw fail("write");
  if (!FlushFileBuffers(handle.get()) || !handle.close())
    throw fail("flush");
  if ((permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_READONLY);
  // Replaces the old file in one step, and returns only once the new name
  // is on the disk.
  if (!MoveFileExW(temporary.c_str(), file.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw fail("rename");
  }
}

CopyResult keepCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
  CopyResult result;
  const auto failed = [&result](DWORD error) {
    result.outcome = CopyOutcome::Failed;
    result.reason = systemReason(error);
    return result;
  };
  const auto taken = [](DWORD error) {
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  };
  // A second name for the same bytes: nothing to copy, and it takes the
  // name only when the name is free.
  if (CreateHardLinkW(copy.c_str(), file.c_str(), nullptr)) {
    result.outcome = CopyOutcome::Made;
    return result;
  }
  if (taken(GetLastError())) {
    result.outcome = CopyOutcome::AlreadyThere;
    return result;
  }
  // Where the file system has no second names, the bytes are copied into a
  // temporary file, synced, which then takes the name, again only when it is
  // free.
  std::filesystem::path temporary;
  {
    Handle made(createTemporary(copy, temporary));
    if (!made.valid())
      return failed(GetLastError());
  }
  DWORD error = 0;
  if (!CopyFileW(file.c_str(), temporary.c_str(), FALSE)) {
    error = GetLastError();
  } else {
    Handle synced(CreateFileW(temporary.c_str(), GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!synced.valid() || !FlushFileBuffers(synced.get()))
      error = GetLastError();
  }
  if (error == 0 && !MoveFileExW(temporary.c_str(), copy.c_str(), MOVEFILE_WRITE_THROUGH))
    error = GetLastError();
  DeleteFileW(temporary.c_str());
  if (taken(error)) {
    result.outcome = CopyOutcome::AlreadyThere;
    return result;
  }
  if (error != 0)
    return failed(error);
  result.outcome = CopyOutcome::Made;
  return result;
}

}  // namespace platform
