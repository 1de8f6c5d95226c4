/*
 * Builds a name one letter at a time. One function turns the last character around the NameLetters
 * wheel. The other appends the wheel's first letter while the name is shorter than MaxNameLength.
 */
#include "players/name_letters.h"

#include "players/player_profile.h"

std::string turnLastLetter(std::string_view name, int steps) {
  std::string turned(name);
  if (steps == 0)
    return turned;
  const int count = static_cast<int>(NameLetters.size());
  int at = -1;
  if (!turned.empty()) {
    const std::size_t found = NameLetters.find(turned.back());
    at = found == std::string_view::npos ? -1 : static_cast<int>(found);
    turned.pop_back();
  }
  // Just before "A" is -1 going forward and the end of the wheel going back.
  if (at < 0 && steps < 0)
    at = count;
  // The double modulo keeps negative sums on the wheel: with 63 letters, "A" (0) turned by -1
  // gives (-1 % 63 + 63) % 63 = 62, the space.
  const int next = ((at + steps) % count + count) % count;
  turned.push_back(NameLetters[static_cast<std::size_t>(next)]);
  return turned;
}

std::string addNameLetter(std::string_view name) {
  std::string longer(name);
  if (longer.size() < MaxNameLength)
    longer.push_back(NameLetters.front());
  return longer;
}
