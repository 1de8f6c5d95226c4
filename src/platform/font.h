#pragma once
// System-font text on the screen: TOmegaFont (a typeface by family name, at a
// size and colour) and TOmegaBitmapFont (the GUI's font of a fixed character
// set). Typefaces are found through fontconfig, so names the system lacks
// resolve to its substitutes; on Windows they are the fonts the game folder
// ships in Fonts/, picked by the same rule fontconfig follows on Debian.
#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sdl_handles.h"

class TOmegaScreen;

namespace platform {

struct FontChoice {
  std::filesystem::path file;
  std::string family;  // the family fontconfig answered with
};
// Resolves a family name as the game names it ("Arial", "Arial Black",
// "MathSoftText") to a font file. A trailing " Black" or " Heavy" asks for the
// heavy weight of the family, so headings stay bold where only a substitute
// exists. Throws std::runtime_error when the system has no font at all.
FontChoice resolveFont(std::string_view family, bool bold);

// The family without a trailing " Black" or " Heavy".
std::string_view heavyFamilyBase(std::string_view family);

// The game folder's own fonts, for systems without fontconfig: Arial (and
// its heavy weight) is Liberation Sans, whose letters take Arial's widths;
// every other family is DejaVu Sans. Bold and the heavy weights are the
// family's bold file.
struct BundledFont {
  std::string file;  // in the game folder's Fonts/
  std::string family;
};
BundledFont bundledFont(std::string_view family, bool bold);
// The folder of the game's own fonts, beside the program.
inline constexpr const char* BundledFontFolder = "Fonts";

}  // namespace platform

class TOmegaFont {
 public:
  void Initialize(TOmegaScreen* screen) { screen_ = screen; }
  // Typeface and size in points (96 dots per inch, as the desktop measures).
  void SetFont(std::string_view family, int size, bool bold = false, bool italic = false);
  void SetColor(int red, int green, int blue, int alpha = 255);

  void TextOut(std::string_view text, int x, int y);
  int TextWidth(std::string_view text) const;
  int TextHeight() const;

  const std::string& Family() const { return family_; }
  int Size() const { return size_; }

 private:
  struct CachedText {
    platform::TexturePtr texture;
    int w = 0;
    int h = 0;
  };
  const CachedText* render(std::string_view text);

  TOmegaScreen* screen_ = nullptr;
  platform::FontPtr font_;
  std::string family_;
  int size_ = 0;
  bool bold_ = false;
  bool italic_ = false;
  int red_ = 255, green_ = 255, blue_ = 255, alpha_ = 255;
  // Rendered texts, most recently used first; menus draw the same few texts
  // every frame.
  std::list<std::pair<std::string, CachedText>> cache_;
  std::unordered_map<std::string, std::list<std::pair<std::string, CachedText>>::iterator> index_;
};

class TOmegaBitmapFont {
 public:
  void Initialize(TOmegaScreen* screen) { screen_ = screen; }
  // Builds the glyphs of the characters from `first` to `last` (code order).
  void Build(std::string_view family, int size, bool bold, char first, char last);
  void SetColor(int red, int green, int blue, int alpha = 255);

  bool Has(char c) const;
  void TextOut(std::string_view text, int x, int y) const;
  int TextWidth(std::string_view text) const;
  int TextHeight() const { return lineHeight_; }
  std::string Characters() const;

 private:
  struct Glyph {
    platform::TexturePtr texture;
    int w = 0;
    int h = 0;
    int advance = 0;
  };
  TOmegaScreen* screen_ = nullptr;
  char first_ = 0;
  std::vector<Glyph> glyphs_;
  int lineHeight_ = 0;
  int red_ = 255, green_ = 255, blue_ = 255, alpha_ = 255;
};
