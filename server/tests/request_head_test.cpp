#include "request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace scoreserver {
namespace {

const std::string Get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";

HeadScan scanAtOnce(const std::string& bytes, const HeadLimits& limits = {}) {
  RequestHeadScanner scanner(limits);
  return scanner.scan(bytes);
}

TEST(RequestHead, EndsAtTheBlankLineAndTheBody) {
  struct Case {
    std::string bytes;
    HeadState state;
    std::size_t requestBytes;
  };
  const std::string withBody = "GET / HTTP/1.1\r\nContent-length:  5 \r\n\r\nhello";
  const Case cases[] = {
      {Get, HeadState::Complete, Get.size()},
      {Get.substr(0, Get.size() - 1), HeadState::Incomplete, 0},
      // A request sent right behind: only the first one's bytes are this one's.
      {Get + Get, HeadState::Complete, Get.size()},
      {withBody, HeadState::Complete, withBody.size()},
      {withBody.substr(0, withBody.size() - 1), HeadState::Incomplete, withBody.size()},
      // Lines ended by a bare line feed do not end the head.
      {"GET / HTTP/1.1\nHost: x\n\n", HeadState::Incomplete, 0},
  };
  for (const Case& c : cases) {
    const HeadScan scan = scanAtOnce(c.bytes);
    EXPECT_EQ(scan.state, c.state) << c.bytes;
    if (c.requestBytes != 0) {
      EXPECT_EQ(scan.requestBytes, c.requestBytes) << c.bytes;
    }
  }
}

TEST(RequestHead, ASplitHeadIsSeenWholeAtItsLastByte) {
  const std::string twice = Get + Get;
  RequestHeadScanner scanner({});
  std::string received;
  for (std::size_t i = 0; i < twice.size(); ++i) {
    received.push_back(twice[i]);
    const HeadScan scan = scanner.scan(received);
    if (received.size() < Get.size()) {
      ASSERT_EQ(scan.state, HeadState::Incomplete) << i;
      continue;
    }
    ASSERT_EQ(scan.state, HeadState::Complete) << i;
    ASSERT_EQ(scan.requestBytes, Get.size());
    // The caller takes the request away and starts on the next.
    received.erase(0, scan.requestBytes);
    scanner.reset();
    break;
  }
  received += twice.substr(Get.size() + received.size());
  EXPECT_EQ(scanner.scan(received).requestBytes, Get.size());
}

// Only a POST to the upload path may carry a file; any other request keeps
// the small body cap, whatever its path looks like.
TEST(RequestHead, OnlyTheUploadPathTakesALargeBody) {
  HeadLimits limits;
  limits.maxBodyBytes = 100;
  limits.uploadPath = "/replays";
  limits.maxUploadBodyBytes = 5000;
  struct Case {
    std::string requestLine;
    std::size_t length;
    HeadState state;
  };
  const Case cases[] = {
      {"POST /replays HTTP/1.1", 5000, HeadState::Incomplete},
      {"POST /replays?name=Ann HTTP/1.1", 5000, HeadState::Incomplete},
      {"POST /replays HTTP/1.1", 5001, HeadState::Refused},
      {"GET /replays HTTP/1.1", 101, HeadState::Refused},
      {"POST /replaysx HTTP/1.1", 101, HeadState::Refused},
      {"POST /cgi/version.pl HTTP/1.1", 101, HeadState::Refused},
      {"POST /x/replays HTTP/1.1", 101, HeadState::Refused},
  };
  for (const Case& c : cases) {
    const HeadScan scan = scanAtOnce(
        c.requestLine + "\r\nContent-Length: " + std::to_string(c.length) + "\r\n\r\n", limits);
    EXPECT_EQ(scan.state, c.state) << c.requestLine << " " << c.length;
    if (scan.state == HeadState::Refused) {
      EXPECT_EQ(scan.status, 413);
    }
  }
}

TEST(RequestHead, OversizedOrUnreadableHeadsAreRefusedEarly) {
  HeadLimits limits;
  limits.maxHeadBytes = 1024;
  limits.maxHeaders = 8;
  limits.maxBodyBytes = 100;
  std::string nineHeaders = "GET / HTTP/1.1\r\n";
  for (int i = 0; i < 9; ++i)
    nineHeaders += "X-" + std::to_string(i) + ": y\r\n";
  struct Case {
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      // Refused at the ninth header, before the head is over.
      {nineHeaders, 431},
      {"GET / HTTP/1.1\r\nX: " + std::string(2000, 'y'), 431},
      {"GET /" + std::string(2000, 'y'), 414},
      {"GET / HTTP/1.1\r\nContent-Length: 101\r\n\r\n", 413},
      {"GET / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
  };
  for (const Case& c : cases) {
    const HeadScan scan = scanAtOnce(c.bytes, limits);
    EXPECT_EQ(scan.state, HeadState::Refused) << c.bytes.substr(0, 60);
    EXPECT_EQ(scan.status, c.status) << c.bytes.substr(0, 60);
    EXPECT_FALSE(scan.reason.empty());
  }
  // Just within every limit.
  std::string eightHeaders = "GET / HTTP/1.1\r\nContent-Length: 100\r\n";
  for (int i = 0; i < 7; ++i)
    eightHeaders += "X-" + std::to_string(i) + ": y\r\n";
  eightHeaders += "\r\n" + std::string(100, 'b');
  EXPECT_EQ(scanAtOnce(eightHeaders, limits).state, HeadState::Complete);
}

}  // namespace
}  // namespace scoreserver
