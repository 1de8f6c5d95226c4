/*
 * Writes every player's bindings as the controls file's text, and reads such text back into
 * bindings plus a list of faults. controlsFileText writes a note, the tag with the version, then
 * every player's key lines followed by every player's pad lines. parseControlsFile splits the text
 * into lines, takes the first meaningful one as tag and version, and passes each later line to a
 * TControlsReader. The reader starts from the defaults already in TControlsRead and changes them
 * only through lines it accepts whole.
 */
#include "app/controls_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

constexpr std::string_view ControlsFileTag = "vantorix-controls";
constexpr std::string_view NoBinding = "none";

// The actions' words in the file, in TControlAction's order.
constexpr std::string_view kActionWords[ControlActionCount] = {
    "accelerate", "brake", "left", "right", "handbrake", "handbrake2", "pause", "ghost", "leave",
};

std::string lowerWord(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::optional<TControlAction> actionOfWord(std::string_view word) {
  const std::string lower = lowerWord(word);
  for (int i = 0; i < ControlActionCount; ++i) {
    if (kActionWords[i] == lower)
      return static_cast<TControlAction>(i);
  }
  return std::nullopt;
}

std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  // CR counts as blank, so a CR LF ending leaves no stray character on the last word.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i]))
      ++i;
    const std::size_t start = i;
    while (i < line.size() && !blank(line[i]))
      ++i;
    if (i > start)
      words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::optional<std::int32_t> numberOf(std::string_view word) {
  std::int32_t value = 0;
  const auto [stop, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Rejects empty words, overflow and trailing text: "3x" is not 3.
  if (word.empty() || error != std::errc{} || stop != word.data() + word.size())
    return std::nullopt;
  return value;
}

std::string keyWord(std::uint16_t key) {
  // keyName with its spaces removed, so "Left Shift" becomes "LeftShift", which keyOfName reads
  // back.
  std::string word = keyName(key);
  word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
  return word;
}

// One player's key and pad lines as the file is read: what each line may
// change, and what the lines before it already named.
class TControlsReader {
 public:
  explicit TControlsReader(TControlsRead& read) : read_(read) {}

  void line(std::int32_t number, const std::vector<std::string_view>& words, bool laterVersion) {
    if (words.size() < 5 || lowerWord(words[0]) != "player") {
      fault(number, "not a binding", laterVersion);
      return;
    }
    const auto player = numberOf(words[1]);
    // A bad player number is reported even in a file of a later version.
    if (!player || *player < 1 || *player > MaxPlayers) {
      fault(number, "no player " + std::string(words[1]), false);
      return;
    }
    const std::string kind = lowerWord(words[2]);
    if (kind != "key" && kind != "pad") {
      fault(number, "neither key nor pad", laterVersion);
      return;
    }
    const auto action = actionOfWord(words[3]);
    if (!action) {
      fault(number, "no action " + std::string(words[3]), laterVersion);
      return;
    }
    const std::vector<std::string_view> values(words.begin() + 4, words.end());
    const std::size_t p = static_cast<std::size_t>(*player - 1);
    const std::size_t a = static_cast<std::size_t>(*action);
    // Key lines and pad lines are tracked apart, so each player and action may have one of each. A
    // second line of either kind is a fault, and the first one stands.
    bool& seen = (kind == "key" ? keyLineSeen_ : padLineSeen_)[p][a];
    if (seen) {
      fault(number, "the same binding twice", false);
      return;
    }
    seen = true;
    if (kind == "key") {
      keys(number, read_.Players[p], *action, values);
    } else {
      parts(number, p, *action, values);
    }
  }

 private:
  void fault(std::int32_t number, const std::string& what, bool passOver) {
    if (!passOver)
      read_.Problems.push_back({number, what});
  }

  void keys(std::int32_t number, TControls& controls, TControlAction action,
            const std::vector<std::string_view>& values) {
    // "none" alone clears the action's keys; "none" beside other words is looked up as a key name.
    if (values.size() == 1 && lowerWord(values[0]) == NoBinding) {
      controls.BindKey(action, 0);
      return;
    }
    // A car action takes one key and a race action up to two; more keys leave the line unused.
    const std::size_t most = static_cast<int>(action) < CarActionCount ? 1 : MaxRaceKeys;
    if (values.size() > most) {
      fault(number, "too many keys", false);
      return;
    }
    // Every name is checked before anything is bound, so one unknown name leaves the player's
    // bindings untouched.
    std::vector<std::uint16_t> keys;
    for (const std::string_view value : values) {
      const auto key = keyOfName(value);
      if (!key) {
        fault(number, "no key " + std::string(value), false);
        return;
      }
      keys.push_back(*key);
    }
    // BindKey sets the first key alone. Only a race action can have two keys here, so "pause P F1"
    // then sets RaceKeys[0] to P and F1.
    controls.BindKey(action, keys.front());
    if (keys.size() > 1)
      controls.RaceKeys[static_cast<std::size_t>(action) - CarActionCount] = keys;
  }

  void parts(std::int32_t number, std::size_t player, TControlAction action,
             const std::vector<std::string_view>& values) {
    std::vector<TPadPart> parts;
    // "none" gives an empty list, which clears every part of the action below.
    const bool none = values.size() == 1 && lowerWord(values[0]) == NoBinding;
    for (const std::string_view value : none ? std::vector<std::string_view>{} : values) {
      const auto part = padPartOfWord(value);
      if (!part) {
        fault(number, "no pad part " + std::string(value), false);
        return;
      }
      // partNamed_ holds the parts named by this player's earlier pad lines. A part can be named
      // by one line only, so a later line never takes back a part that an earlier line gave.
      if (partNamed_[player][*part] ||
          std::find(parts.begin(), parts.end(), *part) != parts.end()) {
        fault(number, std::string(value) + " named twice", false);
        return;
      }
      parts.push_back(*part);
    }
    TControls& controls = read_.Players[player];
    // The action first leaves every part that does it now, defaults included, so the line's parts
    // become all of its parts.
    for (std::uint8_t& partAction : controls.PadActions) {
      if (partAction == static_cast<std::uint8_t>(action))
        partAction = NoPadAction;
    }
    for (const TPadPart part : parts) {
      controls.BindPadPart(action, part);
      partNamed_[player][part] = true;
    }
  }

  TControlsRead& read_;
  using TActionLines = std::array<std::array<bool, ControlActionCount>, MaxPlayers>;
  TActionLines keyLineSeen_{};
  TActionLines padLineSeen_{};
  std::array<std::array<bool, PadPartCount>, MaxPlayers> partNamed_{};
};

}  // namespace

std::string controlsFileText(const TPlayerControls& players) {
  std::string text = "# Every player's keys and pad buttons, as the controls screen sets them.\r\n";
  text += std::string(ControlsFileTag) + " " + std::to_string(ControlsFileVersion) + "\r\n";
  for (int kind = 0; kind < 2; ++kind) {
    for (int player = 0; player < MaxPlayers; ++player) {
      const TControls& controls = players[static_cast<std::size_t>(player)];
      for (int i = 0; i < ControlActionCount; ++i) {
        const auto action = static_cast<TControlAction>(i);
        std::string line = "player " + std::to_string(player + 1) +
                           (kind == 0 ? " key " : " pad ") + std::string(kActionWords[i]);
        std::vector<std::string> values;
        if (kind == 0) {
          for (const std::uint16_t key : controls.Keys(action))
            values.push_back(keyWord(key));
        } else {
          for (const TPadPart part : controls.PadParts(action))
            values.emplace_back(padPartWord(part));
        }
        if (values.empty())
          values.emplace_back(NoBinding);
        for (const std::string& value : values)
          line += " " + value;
        text += line + "\r\n";
      }
    }
  }
  return text;
}

TControlsRead parseControlsFile(std::string_view text) {
  TControlsRead read;
  TControlsReader reader(read);
  std::optional<std::int32_t> version;
  // Counts every line, blank lines and notes too, so faults cite the file's own line numbers.
  std::int32_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::vector<std::string_view> words = wordsOf(line);
    // Blank lines, and lines whose first word starts with #, are notes.
    if (words.empty() || words.front().front() == '#')
      continue;
    if (!version) {
      const auto given = words.size() == 2 && lowerWord(words[0]) == ControlsFileTag
                             ? numberOf(words[1])
                             : std::nullopt;
      // A missing or non-positive version, or any other first line, rejects the whole file.
      if (!given || *given < 1) {
        // Not a controls file at all: none of it is trusted.
        read.Players = defaultPlayerControls();
        read.Problems = {{number, "not a controls file"}};
        return read;
      }
      version = *given;
      continue;
    }
    // In a file newer than ControlsFileVersion, lines of unknown kinds or actions are passed over
    // without a fault.
    reader.line(number, words, *version > ControlsFileVersion);
  }
  if (!version)
    read.Problems.push_back({0, "empty"});
  return read;
}
