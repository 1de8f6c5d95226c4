#pragma once
// Note names as the sources write them: a letter, an optional "#" or "b" and
// an octave, "C4" being middle C. Numbers follow the tracker's count, in which
// C-0 is 1 and middle C (C-4) is 49.
#include <optional>
#include <string>

namespace soundgen {

constexpr int kMiddleC = 49;
constexpr int kLowestNote = 1;    // C-0
constexpr int kHighestNote = 96;  // B-7

std::optional<int> parseNote(const std::string& word);
std::string noteName(int note);
// Equal temperament with A-4 (note 58) at 440 Hz.
double noteFrequency(double note);

}  // namespace soundgen
