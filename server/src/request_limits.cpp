/*
 * Holds two guards against floods. AddressRateLimiter keeps one token bucket per address under a
 * mutex, holding up to perMinute tokens refilled at perMinute/60 a second. RefusalLog writes at
 * most linesPerInterval refusal lines per interval, counts the rest and reports that count once
 * the interval ends. Logged text passes through escapeForLog first, so a client's bytes reach the
 * log as printable ASCII.
 */
#include "request_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scoreserver {

AddressRateLimiter::AddressRateLimiter(std::int64_t perMinute, std::size_t maxAddresses)
    : perMinute_(perMinute), maxAddresses_(maxAddresses) {}

// Answers 0 when the request may go ahead, and otherwise the seconds until one token is back.
// Example at 6 a minute: a new address starts with 6 tokens, and the seventh take at the same
// instant finds 0 left and is told ceil(1 / 0.1) = 10 seconds. A zero or negative limit never
// refuses.
std::int64_t AddressRateLimiter::take(const std::string& address, double nowSeconds) {
  if (perMinute_ <= 0)
    return 0;
  const double capacity = static_cast<double>(perMinute_);
  const double perSecond = capacity / 60.0;
  const std::lock_guard lock(mutex_);
  // When the table is full and the address is new, buckets that would have refilled by now are
  // dropped, since a full bucket acts exactly like a fresh one. If none can go, the new address is
  // told to wait 60 seconds.
  if (buckets_.size() >= maxAddresses_ && !buckets_.contains(address)) {
    // Forget the addresses whose bucket is full again: they are as if new.
    std::erase_if(buckets_, [&](const auto& entry) {
      return entry.second.left + (nowSeconds - entry.second.at) * perSecond >= capacity;
    });
    if (buckets_.size() >= maxAddresses_)
      return 60;
  }
  const auto [found, added] = buckets_.try_emplace(address, Bucket{capacity, nowSeconds});
  Bucket& bucket = found->second;
  // The refill is computed from the time since the last take and capped at capacity.
  bucket.left = std::min(capacity, bucket.left + (nowSeconds - bucket.at) * perSecond);
  bucket.at = nowSeconds;
  if (bucket.left >= 1.0) {
    bucket.left -= 1.0;
    return 0;
  }
  // The wait is at least 1, since 0 means the request may go ahead.
  return std::max<std::int64_t>(
      1, static_cast<std::int64_t>(std::ceil((1.0 - bucket.left) / perSecond)));
}

std::string escapeForLog(std::string_view text) {
  constexpr char digits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Backslash is escaped too, so every \x in the output stands for an escaped byte; a newline
    // becomes \x0a and cannot start a forged log line.
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      escaped.push_back(c);
    } else {
      escaped += "\\x";
      escaped.push_back(digits[byte >> 4]);
      escaped.push_back(digits[byte & 0xf]);
    }
  }
  return escaped;
}

RefusalLog::RefusalLog(std::size_t linesPerInterval, std::chrono::seconds interval, Sink sink)
    : linesPerInterval_(linesPerInterval), interval_(interval), sink_(std::move(sink)) {
  // Without a sink, each line goes to stderr followed by its own newline.
  if (!sink_) {
    sink_ = [](const std::string& line) {
      std::fputs(line.c_str(), stderr);
      std::fputc('\n', stderr);
    };
  }
}

// Callers hold mutex_. The summary line is written only when something was suppressed.
void RefusalLog::endIntervalIfOver(Clock::time_point now) {
  if (now - intervalStart_ < interval_)
    return;
  if (suppressed_ > 0) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(interval_).count();
    sink_("(" + std::to_string(suppressed_) + " more refusals in " + std::to_string(seconds) +
          " seconds were not logged)");
  }
  intervalStart_ = now;
  written_ = 0;
  suppressed_ = 0;
}

void RefusalLog::note(std::string_view text, Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  endIntervalIfOver(now);
  if (written_ < linesPerInterval_) {
    ++written_;
    sink_(escapeForLog(text));
  } else {
    ++suppressed_;
  }
}

// Writes the pending summary once the interval is over, without waiting for the next note. With
// nothing suppressed, the interval is left as it is.
void RefusalLog::flush(Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  if (suppressed_ > 0)
    endIntervalIfOver(now);
}

}  // namespace scoreserver
