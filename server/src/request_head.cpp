/*
 * Tracks one request's head across calls. scanned_ marks how far the bytes have been looked at,
 * lineStart_ where the unfinished line begins, and headEnd_ where the blank line ended the head.
 * scan walks complete lines: it chooses the body limit from the request line and passes each
 * header line to takeLine, which counts headers and reads Content-Length. Once the head is found,
 * later calls only compare the received size with head plus body. A refusal is kept in refusal_
 * and repeated on every later call until reset.
 */
#include "request_head.h"

#include <algorithm>
#include <cctype>

#include "platform/ascii_text.h"

namespace scoreserver {

namespace {

// Compares header names ASCII-case-insensitively. Bytes are cast to unsigned char because tolower
// on a negative char is undefined.
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The path must be followed by a space or a query. With uploadPath "/replay", "POST /replay
// HTTP/1.1" and "POST /replay?x" match, but "POST /replays HTTP/1.1" does not.
bool RequestHeadScanner::isUpload(std::string_view requestLine) const {
  if (limits_.uploadPath.empty())
    return false;
  const std::string start = "POST " + limits_.uploadPath;
  if (requestLine.substr(0, start.size()) != start || requestLine.size() <= start.size())
    return false;
  const char next = requestLine[start.size()];
  return next == ' ' || next == '?';
}

// Assigning a fresh scanner clears every offset and any kept refusal, while the limits stay the
// same.
void RequestHeadScanner::reset() {
  *this = RequestHeadScanner(limits_);
}

HeadScan RequestHeadScanner::refuse(int status, std::string reason) {
  refusal_.state = HeadState::Refused;
  refusal_.status = status;
  refusal_.reason = std::move(reason);
  return refusal_;
}

bool RequestHeadScanner::takeLine(std::string_view line) {
  // Every line after the request line counts toward maxHeaders, with or without a colon; lines
  // without one are left to the HTTP parser.
  if (++headers_ > limits_.maxHeaders) {
    refuse(431, "the request has more than " + std::to_string(limits_.maxHeaders) + " headers");
    return false;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos)
    return true;
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = platform::trimmed(line.substr(colon + 1));
  if (sameWord(name, "Transfer-Encoding")) {
    // Refused because the end of the body is found only from Content-Length.
    refuse(501, "a request body in a transfer encoding is not taken");
    return false;
  }
  if (!sameWord(name, "Content-Length"))
    return true;
  // At most nine digits keeps the value below 10^9 so that stoul can neither throw nor overflow,
  // and allowing only digits refuses signs and inner spaces.
  if (value.empty() || value.size() > 9 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    refuse(400, "the Content-Length is not a number");
    return false;
  }
  const std::size_t length = std::stoul(std::string(value));
  // A repeated Content-Length with the same value is accepted.
  if (sawLength_ && length != bodyBytes_) {
    refuse(400, "the request has two different Content-Lengths");
    return false;
  }
  if (length > maxBodyBytes_) {
    refuse(413, "the request body is larger than " + std::to_string(maxBodyBytes_) + " bytes");
    return false;
  }
  sawLength_ = true;
  bodyBytes_ = length;
  return true;
}

HeadScan RequestHeadScanner::scan(std::string_view received) {
  if (refusal_.state == HeadState::Refused)
    return refusal_;
  if (headEnd_ == 0) {
    // Nothing past the head limit is looked at: the head must end within it.
    const std::size_t end = std::min(received.size(), limits_.maxHeadBytes);
    // scanned_ lets each call resume where the last one stopped, so only newly received bytes are
    // searched.
    while (scanned_ < end) {
      const std::size_t newline = received.find('\n', scanned_);
      // The line is unfinished: scanned_ jumps to end while lineStart_ stays, so the whole line is
      // rebuilt once its newline arrives.
      if (newline == std::string_view::npos || newline >= end) {
        scanned_ = end;
        break;
      }
      const std::string_view line = received.substr(lineStart_, newline + 1 - lineStart_);
      const bool requestLine = lineStart_ == 0;
      scanned_ = newline + 1;
      lineStart_ = scanned_;
      if (requestLine) {
        // The HTTP parser checks the line; only its method and path choose
        // the body's limit.
        maxBodyBytes_ = isUpload(line) ? limits_.maxUploadBodyBytes : limits_.maxBodyBytes;
        continue;
      }
      // Only an empty line ending in CRLF ends the head.
      if (line == "\r\n") {
        headEnd_ = scanned_;
        break;
      }
      if (!takeLine(line))
        return refusal_;
    }
    // Example with maxHeadBytes 16384: 10000 bytes with no blank line are still Incomplete. 16384
    // bytes without one are refused, with 414 when no newline came at all (the request line never
    // ended) and 431 otherwise.
    if (headEnd_ == 0) {
      if (received.size() < limits_.maxHeadBytes)
        return {};
      if (lineStart_ == 0) {
        return refuse(414, "the request line is longer than " +
                               std::to_string(limits_.maxHeadBytes) + " bytes");
      }
      return refuse(431, "the request's headers are larger than " +
                             std::to_string(limits_.maxHeadBytes) + " bytes");
    }
  }
  HeadScan scan;
  // requestBytes tells the caller where the next request on the connection starts; without a
  // Content-Length the body counts as 0.
  scan.requestBytes = headEnd_ + bodyBytes_;
  scan.state = received.size() >= scan.requestBytes ? HeadState::Complete : HeadState::Incomplete;
  return scan;
}

}  // namespace scoreserver
