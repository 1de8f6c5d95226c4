/*
 * Reads the score server's board reply with a small recursive JSON reader into plain values, then
 * checks each entry into a TBoardTime; any fault refuses the whole reply. The reader walks one
 * cursor over the text, with objects and arrays held behind shared pointers in a variant. Beside
 * it sit the two addresses, the ghost choice cycle and its names, and boardRival, which picks the
 * time a choice races from a parsed board.
 */
#include "online/track_board.h"

#include <charconv>
#include <map>
#include <memory>
#include <variant>

namespace {

// The JSON the board is written in, read into plain values. Deep nesting is
// refused: the board is three levels deep.
constexpr int kBoardMostDepth = 8;

// Arrays and objects are held through shared pointers so the type can contain itself while still
// incomplete; objects use std::less<> so boardField can look names up by string_view.
struct TBoardJson;
using TBoardJsonObject = std::map<std::string, TBoardJson, std::less<>>;
using TBoardJsonArray = std::vector<TBoardJson>;

// The number's text is kept as written; only boardWholeNumber decides whether it is a whole number
// in range.
struct TBoardJsonNumber {
  std::string Text;
};

struct TBoardJson {
  std::variant<std::nullptr_t, bool, TBoardJsonNumber, std::string,
               std::shared_ptr<TBoardJsonArray>, std::shared_ptr<TBoardJsonObject>>
      Value;
};

// Each reading method starts at at_ and leaves it just past what it took. Nothing rewinds: a
// failure returns none up the recursion and the whole document is refused.
class TBoardJsonReader {
 public:
  explicit TBoardJsonReader(std::string_view text) : text_(text) {}

  // Anything other than whitespace after the value refuses the document, so "{}x" is none.
  std::optional<TBoardJson> document() {
    std::optional<TBoardJson> value = read(0);
    skipSpace();
    if (!value || at_ != text_.size())
      return std::nullopt;
    return value;
  }

 private:
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }

  bool take(char c) {
    skipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // No whitespace is skipped here because read has already skipped it; at_ never passes the end,
  // so substr cannot throw.
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w)
      return false;
    at_ += w.size();
    return true;
  }

  // Depth 0 is the top object, the times array 1, an entry 2 and its fields 3; past
  // kBoardMostDepth the value is refused, which bounds the recursion. Anything that starts no
  // object, array, string or literal is tried as a number.
  std::optional<TBoardJson> read(int depth) {
    if (depth > kBoardMostDepth)
      return std::nullopt;
    skipSpace();
    if (at_ >= text_.size())
      return std::nullopt;
    const char c = text_[at_];
    if (c == '{')
      return object(depth);
    if (c == '[')
      return array(depth);
    if (c == '"') {
      std::optional<std::string> s = string();
      if (!s)
        return std::nullopt;
      return TBoardJson{std::move(*s)};
    }
    if (word("null"))
      return TBoardJson{nullptr};
    if (word("true"))
      return TBoardJson{true};
    if (word("false"))
      return TBoardJson{false};
    return number();
  }

  // Takes the longest run of digits, dots, signs and exponent letters without checking its shape,
  // so "1-2" is kept as text. A character that starts none of these leaves at_ in place and fails.
  std::optional<TBoardJson> number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-')
      ++at_;
    while (at_ < text_.size() &&
           ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.' || text_[at_] == 'e' ||
            text_[at_] == 'E' || text_[at_] == '+' || text_[at_] == '-'))
      ++at_;
    if (at_ == start)
      return std::nullopt;
    return TBoardJson{TBoardJsonNumber{std::string(text_.substr(start, at_ - start))}};
  }

  // at_ is on the opening bracket. A trailing comma as in "[1,]" fails, because read then meets
  // the bracket and number takes nothing.
  std::optional<TBoardJson> array(int depth) {
    ++at_;
    auto items = std::make_shared<TBoardJsonArray>();
    if (take(']'))
      return TBoardJson{items};
    do {
      std::optional<TBoardJson> item = read(depth + 1);
      if (!item)
        return std::nullopt;
      items->push_back(std::move(*item));
    } while (take(','));
    if (!take(']'))
      return std::nullopt;
    return TBoardJson{items};
  }

  // Each name must be a quoted string followed by a colon; an unquoted name or a missing colon
  // refuses the object.
  std::optional<TBoardJson> object(int depth) {
    ++at_;
    auto fields = std::make_shared<TBoardJsonObject>();
    if (take('}'))
      return TBoardJson{fields};
    do {
      skipSpace();
      if (at_ >= text_.size() || text_[at_] != '"')
        return std::nullopt;
      std::optional<std::string> name = string();
      if (!name || !take(':'))
        return std::nullopt;
      std::optional<TBoardJson> value = read(depth + 1);
      // A repeated field is no board the server writes.
      if (!value || !fields->emplace(std::move(*name), std::move(*value)).second)
        return std::nullopt;
    } while (take(','));
    if (!take('}'))
      return std::nullopt;
    return TBoardJson{fields};
  }

  // The end check refuses "12g4", where from_chars would stop after two digits.
  std::optional<unsigned> hex4() {
    if (at_ + 4 > text_.size())
      return std::nullopt;
    unsigned value = 0;
    const auto [end, error] =
        std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4)
      return std::nullopt;
    at_ += 4;
    return value;
  }

  // For example, 0xE9 gives 0xC3 then 0xA9: the top bits after the two-byte lead, then the low six
  // bits. Codes come from hex4 or a surrogate pair, so they stay at most 0x10FFFF.
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // at_ is on the opening quote. Raw control bytes below 0x20 are refused, other bytes are copied
  // unchanged and escapes are decoded; an unknown escape letter or text ending before the closing
  // quote gives none.
  std::optional<std::string> string() {
    ++at_;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"')
        return out;
      if (static_cast<unsigned char>(c) < 0x20)
        return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size())
        return std::nullopt;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<unsigned> code = hex4();
          if (!code)
            return std::nullopt;
          if (*code >= 0xD800 && *code < 0xDC00) {
            // A high surrogate must be followed by its low half.
            if (!word("\\u"))
              return std::nullopt;
            const std::optional<unsigned> low = hex4();
            if (!low || *low < 0xDC00 || *low >= 0xE000)
              return std::nullopt;
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*code >= 0xDC00 && *code < 0xE000) {
            return std::nullopt;
          }
          appendUtf8(out, *code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// A whole number from 0 to `most`; a fraction, an exponent or a sign is none.
std::optional<std::int64_t> boardWholeNumber(const TBoardJson& value, std::int64_t most) {
  // from_chars stops at a dot or an exponent letter, so the end check refuses "12.5" and "1e3"; a
  // value too large for 64 bits is an error.
  const auto* number = std::get_if<TBoardJsonNumber>(&value.Value);
  if (number == nullptr)
    return std::nullopt;
  std::int64_t n = 0;
  const std::string& text = number->Text;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 0 || n > most)
    return std::nullopt;
  return n;
}

const TBoardJson* boardField(const TBoardJsonObject& object, std::string_view name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &found->second;
}

// All five fields must be present; others are ignored. The rank must be 1 to MostBoardTimes and
// the name a string. replay_id may be null, leaving ReplayId empty, or a whole number of at least
// 1.
std::optional<TBoardTime> boardTimeOf(const TBoardJson& entry) {
  const auto* fields = std::get_if<std::shared_ptr<TBoardJsonObject>>(&entry.Value);
  if (fields == nullptr)
    return std::nullopt;
  const TBoardJson* rank = boardField(**fields, "rank");
  const TBoardJson* name = boardField(**fields, "name");
  const TBoardJson* race = boardField(**fields, "race_hundredths");
  const TBoardJson* lap = boardField(**fields, "best_lap_hundredths");
  const TBoardJson* id = boardField(**fields, "replay_id");
  if (rank == nullptr || name == nullptr || race == nullptr || lap == nullptr || id == nullptr)
    return std::nullopt;
  const auto* text = std::get_if<std::string>(&name->Value);
  const std::optional<std::int64_t> rankValue =
      boardWholeNumber(*rank, static_cast<std::int64_t>(MostBoardTimes));
  // A time of 0xFFFFFFFF hundredths would be the replay format's "no time".
  const std::optional<std::int64_t> raceValue = boardWholeNumber(*race, 0xFFFFFFFEll);
  const std::optional<std::int64_t> lapValue = boardWholeNumber(*lap, 0xFFFFFFFEll);
  if (text == nullptr || !rankValue || *rankValue < 1 || !raceValue || !lapValue)
    return std::nullopt;
  TBoardTime time;
  time.Rank = static_cast<std::int32_t>(*rankValue);
  time.Name = text->substr(0, MostBoardNameBytes);
  time.RaceHundredths = static_cast<std::uint32_t>(*raceValue);
  time.BestLapHundredths = static_cast<std::uint32_t>(*lapValue);
  if (!std::holds_alternative<std::nullptr_t>(id->Value)) {
    const std::optional<std::int64_t> idValue = boardWholeNumber(*id, 999'999'999'999'999'999ll);
    if (!idValue || *idValue < 1)
      return std::nullopt;
    time.ReplayId = *idValue;
  }
  return time;
}

}  // namespace

// The size limit is checked before any parsing. The top must be an object holding a "times" array;
// its other fields are ignored, and entries keep the listed order.
std::optional<std::vector<TBoardTime>> parseTrackBoard(std::string_view json) {
  if (json.size() > MostBoardBytes)
    return std::nullopt;
  const std::optional<TBoardJson> document = TBoardJsonReader(json).document();
  if (!document)
    return std::nullopt;
  const auto* top = std::get_if<std::shared_ptr<TBoardJsonObject>>(&document->Value);
  if (top == nullptr)
    return std::nullopt;
  const TBoardJson* times = boardField(**top, "times");
  const auto* list =
      times != nullptr ? std::get_if<std::shared_ptr<TBoardJsonArray>>(&times->Value) : nullptr;
  if (list == nullptr || (*list)->size() > MostBoardTimes)
    return std::nullopt;
  std::vector<TBoardTime> board;
  for (const TBoardJson& entry : **list) {
    std::optional<TBoardTime> time = boardTimeOf(entry);
    if (!time)
      return std::nullopt;
    board.push_back(std::move(*time));
  }
  return board;
}

std::string trackBoardUrl(const std::string& server, std::int32_t trackNumber, std::int32_t laps) {
  return "http://" + server + "/tracks/" + std::to_string(trackNumber) +
         "/replays?laps=" + std::to_string(laps);
}

std::string boardReplayUrl(const std::string& server, std::int64_t id) {
  return "http://" + server + "/replays/" + std::to_string(id);
}

// None, or any value outside the enum, falls out of the switch and wraps round to YourBest.
TGhostChoice nextGhostChoice(TGhostChoice choice) {
  switch (choice) {
    case TGhostChoice::YourBest:
      return TGhostChoice::WorldRecord;
    case TGhostChoice::WorldRecord:
      return TGhostChoice::NextAbove;
    case TGhostChoice::NextAbove:
      return TGhostChoice::None;
    case TGhostChoice::None:
      break;
  }
  return TGhostChoice::YourBest;
}

std::string_view ghostChoiceName(TGhostChoice choice) {
  switch (choice) {
    case TGhostChoice::YourBest:
      return "Your best";
    case TGhostChoice::WorldRecord:
      return "World record";
    case TGhostChoice::NextAbove:
      return "Next above";
    case TGhostChoice::None:
      break;
  }
  return "None";
}

bool racesBoardTime(TGhostChoice choice) {
  return choice == TGhostChoice::WorldRecord || choice == TGhostChoice::NextAbove;
}

// Times without a kept replay cannot be raced, so they are dropped first, keeping the listed
// order.
std::optional<TBoardTime> boardRival(const std::vector<TBoardTime>& board, TGhostChoice choice,
                                     std::optional<std::uint32_t> yourBest) {
  std::vector<const TBoardTime*> kept;
  for (const TBoardTime& time : board) {
    if (time.ReplayId)
      kept.push_back(&time);
  }
  if (!racesBoardTime(choice) || kept.empty())
    return std::nullopt;
  if (choice == TGhostChoice::WorldRecord)
    return *kept.front();
  if (!yourBest)
    return *kept.back();
  // Each kept time faster than yourBest and no faster than the one held replaces it, so the
  // slowest faster time wins and a tie goes to the later entry. With kept times 5000, 5200 and
  // 5400 and yourBest 5300, 5200 is chosen; with yourBest 4000, none qualifies and 5000 stays.
  const TBoardTime* above = kept.front();
  for (const TBoardTime* time : kept) {
    if (time->RaceHundredths < *yourBest && time->RaceHundredths >= above->RaceHundredths)
      above = time;
  }
  return *above;
}
