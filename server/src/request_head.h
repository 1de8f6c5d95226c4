#pragma once
// Finds where one HTTP request ends in the bytes a connection has sent so
// far, and refuses it as early as possible when it breaks a limit: a client
// that sends an endless head is cut off after a few kilobytes instead of
// being buffered.
#include <cstddef>
#include <string>
#include <string_view>

namespace scoreserver {

struct HeadLimits {
  // The request line and every header line together, CRLFs included.
  std::size_t maxHeadBytes = 16 * 1024;
  std::size_t maxHeaders = 64;
  // The game sends no body at all; a small one is read and ignored.
  std::size_t maxBodyBytes = 4096;
  // The one request that carries a file: a POST to this path (empty: none)
  // may have a body of up to maxUploadBodyBytes.
  std::string uploadPath;
  std::size_t maxUploadBodyBytes = 0;
};

enum class HeadState { Incomplete, Complete, Refused };

struct HeadScan {
  HeadState state = HeadState::Incomplete;
  // Complete: the head and the body, the bytes that belong to this request.
  std::size_t requestBytes = 0;
  // Refused: the HTTP status and a sentence for the client.
  int status = 0;
  std::string reason;
};

// Scans the growing bytes of one request. Each call looks only at what came
// since the last one, so a head sent a byte at a time costs no more than one
// sent at once.
class RequestHeadScanner {
 public:
  explicit RequestHeadScanner(const HeadLimits& limits)
      : limits_(limits), maxBodyBytes_(limits.maxBodyBytes) {}

  // `received` starts with the request and holds everything received so far
  // (it may hold the start of the next request too).
  HeadScan scan(std::string_view received);
  // Ready for the next request on the connection.
  void reset();

 private:
  HeadScan refuse(int status, std::string reason);
  bool isUpload(std::string_view requestLine) const;
  // Handles one complete line; answers false when it refused the request.
  bool takeLine(std::string_view line);

  HeadLimits limits_;
  std::size_t scanned_ = 0;
  std::size_t lineStart_ = 0;
  std::size_t headers_ = 0;
  std::size_t headEnd_ = 0;  // 0 until the blank line is seen
  std::size_t bodyBytes_ = 0;
  std::size_t maxBodyBytes_ = 0;
  bool sawLength_ = false;
  HeadScan refusal_;
};

}  // namespace scoreserver
