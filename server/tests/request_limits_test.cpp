#include "request_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scoreserver {
namespace {

TEST(AddressRateLimiter, AMinutesWorthAtOnceThenEvenlyPerAddress) {
  AddressRateLimiter limiter(3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(limiter.take("10.0.0.1", 100.0), 0) << i;
  EXPECT_EQ(limiter.take("10.0.0.1", 100.0), 20);
  EXPECT_EQ(limiter.take("10.0.0.2", 100.0), 0);
  EXPECT_EQ(limiter.take("10.0.0.1", 115.0), 5);
  EXPECT_EQ(limiter.take("10.0.0.1", 120.5), 0);
  EXPECT_GT(limiter.take("10.0.0.1", 121.0), 0);

  AddressRateLimiter unlimited(0);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(unlimited.take("10.0.0.1", 0.0), 0);
}

TEST(AddressRateLimiter, KeepsTrackOfABoundedNumberOfAddresses) {
  AddressRateLimiter limiter(2, 2);
  EXPECT_EQ(limiter.take("a", 0.0), 0);
  EXPECT_EQ(limiter.take("b", 0.0), 0);
  // Neither is as good as new yet: a third address must wait.
  EXPECT_GT(limiter.take("c", 1.0), 0);
  EXPECT_EQ(limiter.take("a", 1.0), 0);
  // Once their buckets are full again they are forgotten.
  EXPECT_EQ(limiter.take("c", 61.0), 0);
}

TEST(RefusalLog, ControlBytesAreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain text 1-2", "plain text 1-2"},
      {"a\x1b[31mred", "a\\x1b[31mred"},
      {"two\nlines\r", "two\\x0alines\\x0d"},
      {"back\\slash", "back\\x5cslash"},
      // A right-to-left override, and bytes that are not UTF-8.
      {"\xe2\x80\xae"
       "abc\xff",
       "\\xe2\\x80\\xaeabc\\xff"},
  };
  for (const auto& [text, escaped] : cases)
    EXPECT_EQ(escapeForLog(text), escaped);
}

TEST(RefusalLog, AFloodCostsAFewLinesAndASummary) {
  std::vector<std::string> lines;
  RefusalLog log(3, std::chrono::seconds(10),
                 [&](const std::string& line) { lines.push_back(line); });
  const RefusalLog::Clock::time_point start{std::chrono::hours(1)};
  for (int i = 0; i < 50; ++i)
    log.note("refused " + std::to_string(i) + "\n", start + std::chrono::milliseconds(i));
  log.flush(start + std::chrono::seconds(5));
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0], "refused 0\\x0a");

  log.flush(start + std::chrono::seconds(11));
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[3], "(47 more refusals in 10 seconds were not logged)");
  // A new interval logs again, and a quiet one says nothing.
  log.note("refused late", start + std::chrono::seconds(12));
  log.flush(start + std::chrono::seconds(40));
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[4], "refused late");
}

}  // namespace
}  // namespace scoreserver
