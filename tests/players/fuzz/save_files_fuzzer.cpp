// Fuzzing of the two save-file readers and of DecodeText. The entry point is
// built into the test binary, where tests feed it the fixture files and the
// seed corpus (tests/players/fuzz/corpus), and on its own into a libFuzzer
// program by scripts/fuzz.sh.
//
// The first byte chooses what the rest feeds: a settings or best-times file as
// it lies on disk, the same with each line taken as a plain value and encoded
// first (which reaches the number and range checks far more often), or a
// symbol text for DecodeText.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "players/save_file_invariants.h"
#include "players/save_files.h"
#include "players/text_encoding.h"

namespace {

using Violations = std::vector<std::string>;

void require(Violations& broken, bool holds, const std::string& what) {
  if (!holds)
    broken.push_back(what);
}

void append(Violations& broken, const Violations& more) {
  broken.insert(broken.end(), more.begin(), more.end());
}

std::string encodeEachLine(std::string_view plain) {
  std::string text;
  while (true) {
    const auto end = plain.find('\n');
    text += EncodeText(plain.substr(0, end));
    text += "\r\n";
    if (end == std::string_view::npos)
      break;
    plain.remove_prefix(end + 1);
  }
  return text;
}

void checkSettings(Violations& broken, std::string_view text) {
  const TSettingsRead read = parseSettingsFile(text);
  append(broken, save_file_invariants::settingsViolations(read.Settings));
  // What was read is sound: written and read again, it comes back unchanged.
  const TSettingsRead again = parseSettingsFile(settingsFileText(read.Settings));
  require(broken, again.Problems.empty(), "a rewritten settings file reads with problems");
  require(broken, again.Settings == read.Settings, "a rewritten settings file reads differently");
}

void checkBestTimes(Violations& broken, std::string_view text) {
  TBestTimes defaults{};
  for (auto& time : defaults)
    time = NoTime;
  const TBestTimesRead read = parseBestTimesFile(text, defaults);
  append(broken, save_file_invariants::bestTimesViolations(read.BestTimes));
  const TBestTimesRead again = parseBestTimesFile(bestTimesFileText(read.BestTimes), TBestTimes{});
  require(broken, again.Problems.empty(), "a rewritten best-times file reads with problems");
  for (std::size_t slot = 0; slot < read.BestTimes.size(); ++slot) {
    const TRaceTime& a = read.BestTimes[slot];
    const TRaceTime& b = again.BestTimes[slot];
    require(broken,
            a.Hundredths == b.Hundredths && a.Seconds == b.Seconds && a.Minutes == b.Minutes,
            "a rewritten best time reads differently");
  }
}

void checkDecoding(Violations& broken, std::string_view symbols) {
  std::string known;
  for (const char c : symbols) {
    if (SymbolAlphabet.find(c) != std::string_view::npos)
      known.push_back(c);
  }
  const std::string bytes = DecodeText(symbols);
  require(broken, bytes.size() == (known.size() * 5 + 7) / 8, "decoded length");
  if (known.size() % 8 == 0) {
    require(broken, EncodeText(bytes) == known, "whole groups encode back to the same symbols");
  }
  std::string padded(symbols);
  while (padded.size() % 5 != 0)
    padded.push_back('%');
  require(broken, DecodeText(EncodeText(padded)) == padded, "a padded text round trip");
}

// Every rule the input breaks; the first byte chooses the mode.
Violations violationsOf(std::string_view input) {
  Violations broken;
  if (input.empty())
    return broken;
  const std::string_view rest = input.substr(1);
  switch (static_cast<unsigned char>(input.front()) % 5) {
    case 0:
      checkSettings(broken, rest);
      break;
    case 1:
      checkSettings(broken, encodeEachLine(rest));
      break;
    case 2:
      checkBestTimes(broken, rest);
      break;
    case 3:
      checkBestTimes(broken, encodeEachLine(rest));
      break;
    default:
      checkDecoding(broken, rest);
      break;
  }
  return broken;
}

}  // namespace

VANTORIX_FUZZ_ENTRY(saveFilesFuzzEntry)(const std::uint8_t* data, std::size_t size) {
  return fuzz_testing::stopOnBrokenRule(
      violationsOf(std::string_view(reinterpret_cast<const char*>(data), size)));
}

#ifndef VANTORIX_FUZZER
#include <gtest/gtest.h>

#include "fuzz/corpus_files.h"
#include "platform/files.h"

// The harness's rules, on the fixtures and a few odd inputs in every mode.
TEST(SaveFilesFuzzer, HarnessAcceptsTheFixtures) {
  const std::string folder = std::string(VANTORIX_SOURCE_DIR) + "/tests/players/fixtures/";
  std::vector<std::string> inputs = {"", "\n\n\n", "1\n0\n99999999999\n-0\n%%%%%", "ZZZZZZZZ"};
  for (const char* name :
       {"config_three_players.cfg", "config_hostile.cfg", "configdat_one_best_time.cfg"}) {
    const auto text = platform::readTextFile(folder + name);
    ASSERT_TRUE(text.has_value()) << name;
    inputs.push_back(*text);
  }
  for (const std::string& input : inputs) {
    for (std::uint8_t mode = 0; mode < 5; ++mode) {
      std::string data(1, static_cast<char>(mode));
      data += input;
      EXPECT_EQ(violationsOf(data), Violations{}) << "mode " << int{mode};
    }
  }
}

TEST(SaveFilesFuzzer, TheSeedCorpusKeepsTheRules) {
  fuzz_testing::expectCorpusKeepsTheRules(
      std::string(VANTORIX_SOURCE_DIR) + "/tests/players/fuzz/corpus", 10, violationsOf);
}
#endif
