/*
 * Wraps message text into lines and routes game messages. Each message is recorded and written to
 * stderr, then handed to the panel if one is set, or else to an SDL message box. wrapText splits
 * the text at newlines, and wrapParagraph fills each line greedily word by word. wordCut splits a
 * word wider than a line, and nextCharacter keeps every cut on a UTF-8 character boundary. The
 * system box joins the wrapped lines and records that text before the headless flag decides
 * whether a box opens.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace platform {

namespace {

bool continuationByte(char c) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking the top two bits tells them apart
  // from a character's first byte.
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of the character that starts at `at`.
std::size_t nextCharacter(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && continuationByte(text[at]))
    ++at;
  return at;
}

// How much of an over-wide word goes on a line of its own: the longest run of
// whole characters that fits, at least one, cut after its last "/" or "\"
// when there is one past the start.
std::size_t wordCut(std::string_view word, int width,
                    const std::function<int(std::string_view)>& measure) {
  // The first character is taken whatever its width, so every cut shortens the word.
  std::size_t fits = nextCharacter(word, 0);
  for (std::size_t next = nextCharacter(word, fits);
       fits < word.size() && measure(word.substr(0, next)) <= width;
       next = nextCharacter(word, next)) {
    fits = next;
  }
  const std::size_t folder = word.substr(0, fits).find_last_of("/\\");
  // Example by characters, width 6: "abc/defgh" fits "abc/de", and the cut falls after the slash,
  // giving "abc/" and then "defgh".
  if (folder != std::string_view::npos && folder > 0)
    return folder + 1;
  return fits;
}

void wrapParagraph(std::string_view paragraph, int width,
                   const std::function<int(std::string_view)>& measure,
                   std::vector<std::string>& lines) {
  std::string line;
  bool any = false;
  while (!paragraph.empty()) {
    const std::size_t start = paragraph.find_first_not_of(' ');
    if (start == std::string_view::npos)
      break;
    paragraph.remove_prefix(start);
    const std::size_t end = std::min(paragraph.find(' '), paragraph.size());
    std::string_view word = paragraph.substr(0, end);
    paragraph.remove_prefix(end);
    any = true;
    if (!line.empty()) {
      if (measure(line + " " + std::string(word)) <= width) {
        line.append(" ").append(word);
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    // The second test leaves a lone character whole even when it alone is wider than the width,
    // which ends the loop.
    while (measure(word) > width && nextCharacter(word, 0) < word.size()) {
      const std::size_t cut = wordCut(word, width, measure);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    // The last piece of a cut word starts the next line, so later words may still join it.
    line = word;
  }
  // An empty or all-space paragraph still yields one empty line, which keeps blank lines inside
  // the text.
  if (!line.empty() || !any)
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure) {
  // Blank lines and spaces at the end would only leave empty lines behind.
  const std::size_t last = text.find_last_not_of(" \r\n");
  // A text of nothing but spaces and line breaks gives no lines at all.
  text = last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
  std::vector<std::string> lines;
  while (!text.empty()) {
    // Example: "a\r\n\r\nb" gives the paragraphs "a", "" and "b", once each trailing '\r' is
    // stripped.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view paragraph = text.substr(0, end);
    if (!paragraph.empty() && paragraph.back() == '\r')
      paragraph.remove_suffix(1);
    wrapParagraph(paragraph, width, measure, lines);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::vector<std::string> wrapText(std::string_view text, int columns) {
  return wrapText(text, columns, [](std::string_view line) {
    int characters = 0;
    for (char c : line)
      characters += continuationByte(c) ? 0 : 1;
    return characters;
  });
}

void MessageBoxes::Show(const std::string& title, const std::string& text) {
  show(Message{MessageKind::Error, title, text});
}

void MessageBoxes::ShowInfo(const std::string& title, const std::string& text) {
  show(Message{MessageKind::Information, title, text});
}

void MessageBoxes::show(Message message) {
  shown_.push_back(message.Text);
  std::fprintf(stderr, "%s: %s\n", message.Title.c_str(), message.Text.c_str());
  if (panel_) {
    panel_(message);
  } else {
    ShowSystemBox(message);
  }
}

void MessageBoxes::ShowSystemBox(const Message& message) {
  std::string text;
  for (const std::string& line : wrapText(message.Text, SystemBoxColumns))
    text.append(text.empty() ? "" : "\n").append(line);
  // Recorded before the headless check, so headless runs still keep what the box would have shown.
  boxTexts_.push_back(text);
  if (headless_)
    return;
  const Uint32 flags =
      message.Kind == MessageKind::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(flags, message.Title.c_str(), text.c_str(), parent_);
}

}  // namespace platform
