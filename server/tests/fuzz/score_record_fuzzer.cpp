// Fuzzing of what the score server reads from a client: the inf parameter,
// the score record inside it, and the UTF-8 check of its texts. Anyone can
// send the server anything, so every input must be answered with a
// submission or a clear refusal, and the answer must follow the record's
// rules exactly: each rule is checked here once more, written on its own, and
// the server must accept exactly the records these checks accept.
//
// The first byte chooses what the rest feeds: a score record, an inf
// parameter (decoded, then read as a record when it decodes), or a text for
// the UTF-8 check. The libFuzzer program is built by scripts/fuzz.sh; the
// server's test build replays the seed corpus (server/tests/fuzz/corpus).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "online/score_protocol.h"
#include "online/score_record.h"
#include "player_name.h"
#include "players/text_encoding.h"
#include "submission.h"

namespace {

using Violations = std::vector<std::string>;
using scoreserver::Checked;
using scoreserver::Rejection;
using scoreserver::Submission;

void require(Violations& broken, bool holds, const std::string& what) {
  if (!holds)
    broken.push_back(what);
}

// Unicode's table of well-formed UTF-8 byte sequences, lead byte by lead byte.
bool wellFormedUtf8(std::string_view text) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned lead = byteAt(i);
    if (lead <= 0x7f) {
      ++i;
      continue;
    }
    unsigned secondLow = 0x80;
    unsigned secondHigh = 0xbf;
    std::size_t length = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      if (lead == 0xe0)
        secondLow = 0xa0;
      if (lead == 0xed)
        secondHigh = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead == 0xf0)
        secondLow = 0x90;
      if (lead == 0xf4)
        secondHigh = 0x8f;
    } else {
      return false;
    }
    if (text.size() - i < length)
      return false;
    if (byteAt(i + 1) < secondLow || byteAt(i + 1) > secondHigh)
      return false;
    for (std::size_t k = 2; k < length; ++k) {
      if (byteAt(i + k) < 0x80 || byteAt(i + k) > 0xbf)
        return false;
    }
    i += length;
  }
  return true;
}

bool controlFree(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

bool allOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos)
      return pieces;
    start = end + 1;
  }
}

// The values of a record the server must take, in field order; none when it
// must refuse it.
std::optional<std::vector<std::string_view>> acceptableValues(std::string_view record) {
  if (record.size() % ScoreRecordBlock != 0 || !controlFree(record))
    return std::nullopt;
  const std::vector<std::string_view> fields = split(record, '|');
  if (fields.size() != ScoreRecordFieldNames.size())
    return std::nullopt;
  std::vector<std::string_view> values;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::vector<std::string_view> parts = split(fields[i], '=');
    if (parts.size() != 2 || parts[0] != ScoreRecordFieldNames[i])
      return std::nullopt;
    values.push_back(parts[1]);
  }
  const std::string_view name = values[1];
  const std::string_view score = values[2];
  const bool scoreOk = !score.empty() && score.size() <= 10 && allOf(score, "0123456789") &&
                       std::stoll(std::string(score)) <= std::numeric_limits<std::int32_t>::max();
  // What a name may hold beyond well-formed UTF-8 is the name rule's own
  // (player_name.h), tested on its own.
  const bool ok = values[0] == "0" && !name.empty() && name.size() <= scoreserver::MaxNameBytes &&
                  wellFormedUtf8(name) &&
                  std::holds_alternative<std::string>(scoreserver::normalizedName(name)) &&
                  scoreOk && values[4].size() <= scoreserver::MaxTokenLength &&
                  values[5].size() <= scoreserver::MaxExtraBytes && wellFormedUtf8(values[5]) &&
                  values[6].size() < ScoreRecordBlock && allOf(values[6], "0");
  if (!ok)
    return std::nullopt;
  return values;
}

bool sameSubmission(const Submission& a, const Submission& b) {
  return a.name == b.name && a.score == b.score && a.key == b.key && a.token == b.token &&
         a.extra == b.extra;
}

void checkRefusal(Violations& broken, const Rejection& rejection) {
  require(broken, rejection.status >= 400 && rejection.status <= 499,
          "a refusal with status " + std::to_string(rejection.status));
  require(broken, !rejection.reason.empty(), "a refusal without a reason");
}

void checkRecord(Violations& broken, std::string_view record) {
  const Checked<Submission> parsed = scoreserver::parseRecord(record);
  const auto values = acceptableValues(record);
  if (const auto* rejection = std::get_if<Rejection>(&parsed)) {
    checkRefusal(broken, *rejection);
    require(broken, !values, "a sound record was refused: " + rejection->reason);
    return;
  }
  const Submission& submission = std::get<Submission>(parsed);
  require(broken, values.has_value(), "a record that breaks the rules was accepted");
  if (!values)
    return;
  const auto& v = *values;
  // The board keeps one spelling of a name: Unicode's composed form.
  const Checked<std::string> composedName = scoreserver::normalizedName(v[1]);
  require(broken,
          std::holds_alternative<std::string>(composedName) &&
              submission.name == std::get<std::string>(composedName) && submission.key == v[3] &&
              submission.token == v[4] && submission.extra == v[5] && submission.score >= 0 &&
              std::to_string(submission.score) == std::to_string(std::stoll(std::string(v[2]))),
          "the submission is not the record's fields");
  // The game's own record of the same submission reads back the same, and
  // goes through the symbol encoding of the inf parameter unchanged.
  if (submission.key.size() == 1) {
    const std::string again =
        buildScoreRecord({submission.name, submission.score, submission.key.front(),
                          submission.token, submission.extra});
    const Checked<Submission> reread = scoreserver::parseRecord(again);
    require(broken,
            std::holds_alternative<Submission>(reread) &&
                sameSubmission(std::get<Submission>(reread), submission),
            "the game's record of an accepted submission reads differently");
    const std::string inf = EncodeText(again);
    if (inf.size() <= scoreserver::MaxInfLength) {
      const Checked<std::string> decoded = scoreserver::decodeInf(inf);
      require(
          broken,
          std::holds_alternative<std::string>(decoded) && std::get<std::string>(decoded) == again,
          "the game's inf of an accepted record decodes differently");
    }
  }
}

void checkInf(Violations& broken, std::string_view inf) {
  const Checked<std::string> decoded = scoreserver::decodeInf(inf);
  const bool sound = !inf.empty() && inf.size() <= scoreserver::MaxInfLength &&
                     allOf(inf, SymbolAlphabet) && inf.size() % 8 == 0;
  if (const auto* rejection = std::get_if<Rejection>(&decoded)) {
    checkRefusal(broken, *rejection);
    require(broken, !sound, "a sound inf was refused: " + rejection->reason);
    require(broken, (rejection->status == 414) == (inf.size() > scoreserver::MaxInfLength),
            "a refusal for length with another status, or the other way round");
    return;
  }
  require(broken, sound, "an unsound inf was accepted");
  const std::string& record = std::get<std::string>(decoded);
  require(broken, record.size() == inf.size() / 8 * 5, "the decoded length");
  require(broken, EncodeText(record) == inf, "the decoded record encodes to another inf");
  checkRecord(broken, record);
}

Violations violationsOf(std::string_view input) {
  Violations broken;
  if (input.empty())
    return broken;
  const std::string_view rest = input.substr(1);
  switch (static_cast<unsigned char>(input.front()) % 3) {
    case 0:
      checkRecord(broken, rest);
      break;
    case 1:
      checkInf(broken, rest);
      break;
    default:
      require(broken, scoreserver::isValidUtf8(rest) == wellFormedUtf8(rest),
              "the UTF-8 check disagrees with Unicode's table");
      break;
  }
  return broken;
}

}  // namespace

VANTORIX_FUZZ_ENTRY(scoreRecordFuzzEntry)(const std::uint8_t* data, std::size_t size) {
  return fuzz_testing::stopOnBrokenRule(
      violationsOf(std::string_view(reinterpret_cast<const char*>(data), size)));
}

#ifndef VANTORIX_FUZZER
#include <gtest/gtest.h>

#include "fuzz/corpus_files.h"

TEST(ScoreRecordFuzzer, TheSeedCorpusKeepsTheRules) {
  fuzz_testing::expectCorpusKeepsTheRules(
      std::string(VANTORIX_SOURCE_DIR) + "/server/tests/fuzz/corpus/score_record", 10,
      violationsOf);
}
#endif
