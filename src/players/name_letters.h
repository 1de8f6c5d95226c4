#pragma once
// A name picked letter by letter, for a player without a keyboard: the arrows
// of the name screens turn the last letter through NameLetters, add a letter
// or take the last one away. Typing works as ever beside it.
#include <string>
#include <string_view>

inline constexpr std::string_view NameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ";

// The name with its last letter turned `steps` places along NameLetters, round
// from the end to the start. A last letter that is not on the wheel (a typed
// "!") counts as lying just before "A", and so does the missing letter of an
// empty name, which gets one: forward gives "A", back gives " ".
std::string turnLastLetter(std::string_view name, int steps);
// The name with an "A" after it, as long as it is shorter than a name may be.
std::string addNameLetter(std::string_view name);
