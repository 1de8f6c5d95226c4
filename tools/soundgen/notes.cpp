/*
 * Converts between source note names, tracker note numbers and frequencies. parseNote accepts
 * flats and sharps alike, while noteName writes sharps only, so "Db4" reads back as "C#4".
 */
#include "notes.h"

#include <cmath>

namespace soundgen {

std::optional<int> parseNote(const std::string& word) {
  static constexpr int kOffsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (word.size() < 2 || word[0] < 'A' || word[0] > 'G')
    return std::nullopt;
  int semitone = kOffsets[word[0] - 'A'];
  std::size_t i = 1;
  if (word[i] == '#') {
    ++semitone;
    ++i;
  } else if (word[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i + 1 != word.size() || word[i] < '0' || word[i] > '9')
    return std::nullopt;
  // For example, "C4" gives 4*12+0+1 = 49 and "A4" gives 58. "Cb0" lands on 0 and "B#7" on 97, and
  // the range check below rejects both.
  const int note = (word[i] - '0') * 12 + semitone + 1;
  if (note < kLowestNote || note > kHighestNote)
    return std::nullopt;
  return note;
}

std::string noteName(int note) {
  static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                       "F#", "G",  "G#", "A",  "A#", "B"};
  return std::string(kNames[(note - 1) % 12]) + std::to_string((note - 1) / 12);
}

double noteFrequency(double note) {
  return 440.0 * std::pow(2.0, (note - 58.0) / 12.0);
}

}  // namespace soundgen
