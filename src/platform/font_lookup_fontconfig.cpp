// Typefaces found through fontconfig, so names the system lacks resolve to
// its substitutes.
#include <fontconfig/fontconfig.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/font.h"

namespace platform {
namespace {

// Lets unique_ptr destroy the patterns, including when the throw below leaves the function.
struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

FontChoice resolveFont(std::string_view family, bool bold) {
  const std::string name(heavyFamilyBase(family));
  int weight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  // A stripped suffix asks for the black weight whatever bold says: "Arial Black" queries "Arial"
  // at FC_WEIGHT_BLACK.
  if (name.size() != family.size())
    weight = FC_WEIGHT_BLACK;
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Configuration substitution and then default substitution run before FcFontMatch, which picks
  // the closest installed font.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
    throw std::runtime_error("No font is installed for \"" + std::string(family) + "\".");
  }
  FontChoice choice;
  // The file string belongs to match, so it is copied here before match is destroyed.
  choice.file = reinterpret_cast<const char*>(file);
  FcChar8* answered = nullptr;
  // The family stays empty when the match names none.
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &answered) == FcResultMatch) {
    choice.family = reinterpret_cast<const char*>(answered);
  }
  return choice;
}

}  // namespace platform
