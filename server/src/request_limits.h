#pragma once
// Limits on what one client may ask for, and the log of what was refused.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scoreserver {

// So many a minute from each address, as a bucket that refills evenly: a
// client may take the whole minute's worth at once, then one every
// 60 / perMinute seconds. Safe to use from several threads at once.
class AddressRateLimiter {
 public:
  // 0 a minute: no limit.
  explicit AddressRateLimiter(std::int64_t perMinute, std::size_t maxAddresses = 100'000);

  // Takes one for `address` at `nowSeconds` (any steadily rising clock);
  // answers 0 when it was there, or the whole seconds until one will be.
  std::int64_t take(const std::string& address, double nowSeconds);
  std::int64_t perMinute() const { return perMinute_; }

 private:
  struct Bucket {
    double left = 0;
    double at = 0;
  };

  std::int64_t perMinute_;
  std::size_t maxAddresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// The text with every byte outside printable ASCII, and the backslash,
// written as \xNN: a log line stays one line, and a client's bytes cannot
// move the cursor, recolour a terminal or reverse the text around them.
std::string escapeForLog(std::string_view text);

// Writes at most a few lines an interval; beyond that it counts, and says
// how many it left out once the interval is over. A flood of bad requests
// then costs a few lines, not a full disk. Safe to use from several threads.
class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;
  using Sink = std::function<void(const std::string& line)>;

  // The default sink is the error output.
  explicit RefusalLog(std::size_t linesPerInterval = 20,
                      std::chrono::seconds interval = std::chrono::seconds(10), Sink sink = {});

  // One refusal: `text` is escaped before it is written.
  void note(std::string_view text, Clock::time_point now = Clock::now());
  // Says how many were left out, once their interval is over.
  void flush(Clock::time_point now = Clock::now());

 private:
  void endIntervalIfOver(Clock::time_point now);

  std::size_t linesPerInterval_;
  Clock::duration interval_;
  Sink sink_;
  std::mutex mutex_;
  Clock::time_point intervalStart_{};
  std::size_t written_ = 0;
  std::size_t suppressed_ = 0;
};

}  // namespace scoreserver
