/*
 * Opens TrueType fonts through SDL_ttf and draws text with them in two ways. TOmegaFont renders
 * whole strings in white on demand, keeps them in a most-recently-used cache of 96 textures and
 * tints them with the current colour at draw time; a new typeface empties the cache.
 * TOmegaBitmapFont renders one texture per character of a range once in Build, then lays strings
 * out by each glyph's advance.
 */
#include "platform/font.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "platform/color_channel.h"
#include "platform/screen.h"

namespace platform {
namespace {

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

void ensureTtf() {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    throw std::runtime_error(std::string("Cannot start the font renderer: ") + TTF_GetError());
  }
}

}  // namespace

// Strips one suffix only: "Arial Black" gives "Arial", and other names come back unchanged. The
// result views the caller's string, so it must not outlive it.
std::string_view heavyFamilyBase(std::string_view family) {
  for (std::string_view heavy : {" Black", " Heavy"}) {
    if (endsWith(family, heavy))
      return family.substr(0, family.size() - heavy.size());
  }
  return family;
}

BundledFont bundledFont(std::string_view family, bool bold) {
  const std::string_view base = heavyFamilyBase(family);
  // The heavy file is chosen for an explicit bold or a stripped suffix: "Arial Black" gives
  // LiberationSans-Bold.ttf, while "Verdana" without bold gives DejaVuSans.ttf.
  const bool heavy = base.size() != family.size() || bold;
  std::string lower(base);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "arial" || lower == "helvetica" || lower == "liberation sans") {
    return {heavy ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf", "Liberation Sans"};
  }
  return {heavy ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf", "DejaVu Sans"};
}

FontPtr openFont(std::string_view family, int size, bool bold, bool italic) {
  ensureTtf();
  const FontChoice choice = resolveFont(family, bold);
  // Sizes below 1 become 1. Bold is never set as a style below: it comes from the file that
  // resolveFont picked.
  FontPtr font(TTF_OpenFontDPI(choice.file.string().c_str(), std::max(1, size), 96, 96));
  if (!font) {
    throw std::runtime_error("The font file \"" + choice.file.string() +
                             "\" cannot be opened: " + TTF_GetError());
  }
  int style = TTF_STYLE_NORMAL;
  if (italic)
    style |= TTF_STYLE_ITALIC;
  TTF_SetFontStyle(font.get(), style);
  TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
  return font;
}

}  // namespace platform

namespace {

constexpr std::size_t kTextCacheSize = 96;
const SDL_Color kWhite{255, 255, 255, 255};

}  // namespace

void TOmegaFont::SetFont(std::string_view family, int size, bool bold, bool italic) {
  if (font_ && family == family_ && size == size_ && bold == bold_ && italic == italic_)
    return;
  // openFont throws before any member changes, so a failed call keeps the previous font, settings
  // and cache.
  font_ = platform::openFont(family, size, bold, italic);
  family_ = family;
  size_ = size;
  bold_ = bold;
  italic_ = italic;
  // Cached textures belong to the old font, and index_ holds iterators into cache_, so both are
  // cleared together.
  cache_.clear();
  index_.clear();
}

void TOmegaFont::SetColor(int red, int green, int blue, int alpha) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  alpha_ = alpha;
}

// On a hit the entry is spliced to the front, which keeps index_'s iterators valid. A miss renders
// in white so that TextOut can tint it. Failures return null and are not cached, so they are tried
// again next time. The pointer lives until eviction or a font change.
const TOmegaFont::CachedText* TOmegaFont::render(std::string_view text) {
  std::string key(text);
  if (auto found = index_.find(key); found != index_.end()) {
    cache_.splice(cache_.begin(), cache_, found->second);
    return &cache_.front().second;
  }
  platform::SurfacePtr surface(TTF_RenderUTF8_Blended(font_.get(), key.c_str(), kWhite));
  if (!surface)
    return nullptr;
  CachedText entry;
  entry.texture.reset(SDL_CreateTextureFromSurface(screen_->Renderer(), surface.get()));
  if (!entry.texture)
    return nullptr;
  SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  entry.w = surface->w;
  entry.h = surface->h;
  cache_.emplace_front(key, std::move(entry));
  index_[key] = cache_.begin();
  // The 97th distinct text evicts the least recently used one; its index entry is erased first,
  // while its key still exists.
  if (cache_.size() > kTextCacheSize) {
    index_.erase(cache_.back().first);
    cache_.pop_back();
  }
  return &cache_.front().second;
}

void TOmegaFont::TextOut(std::string_view text, int x, int y) {
  if (!font_ || screen_ == nullptr || !screen_->Initialized() || text.empty())
    return;
  const CachedText* entry = render(text);
  if (entry == nullptr)
    return;
  // One cached texture serves every colour, so the tint is set again on each draw.
  SDL_SetTextureColorMod(entry->texture.get(), platform::colorChannel(red_),
                         platform::colorChannel(green_), platform::colorChannel(blue_));
  SDL_SetTextureAlphaMod(entry->texture.get(), platform::colorChannel(alpha_));
  const SDL_Rect target{x, y, entry->w, entry->h};
  SDL_RenderCopy(screen_->Renderer(), entry->texture.get(), nullptr, &target);
}

int TOmegaFont::TextWidth(std::string_view text) const {
  if (!font_ || text.empty())
    return 0;
  int w = 0;
  int h = 0;
  // TTF_SizeUTF8 needs a null-terminated string. A failure reports width 0, the same as empty
  // text.
  std::string copy(text);
  if (TTF_SizeUTF8(font_.get(), copy.c_str(), &w, &h) != 0)
    return 0;
  return w;
}

int TOmegaFont::TextHeight() const {
  return font_ ? TTF_FontHeight(font_.get()) : 0;
}

// Clearing before the checks means an early return leaves an empty font: Has is false for every
// character and TextHeight is 0.
void TOmegaBitmapFont::Build(std::string_view family, int size, bool bold, char first, char last) {
  glyphs_.clear();
  lineHeight_ = 0;
  if (screen_ == nullptr || !screen_->Initialized() || last < first)
    return;
  platform::FontPtr font = platform::openFont(family, size, bold, false);
  first_ = first;
  lineHeight_ = TTF_FontHeight(font.get());
  for (int code = first; code <= last; ++code) {
    Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Only the advance is kept from the metrics; it, not the texture width, moves the pen.
    TTF_GlyphMetrics32(font.get(), static_cast<Uint32>(code), &minX, &maxX, &minY, &maxY,
                       &glyph.advance);
    const char text[2] = {static_cast<char>(code), '\0'};
    // A space gets no texture, but it still gets its advance.
    if (code != ' ') {
      platform::SurfacePtr surface(TTF_RenderUTF8_Blended(font.get(), text, kWhite));
      if (surface) {
        glyph.texture.reset(SDL_CreateTextureFromSurface(screen_->Renderer(), surface.get()));
        glyph.w = surface->w;
        glyph.h = surface->h;
        if (glyph.texture)
          SDL_SetTextureBlendMode(glyph.texture.get(), SDL_BLENDMODE_BLEND);
      }
    }
    glyphs_.push_back(std::move(glyph));
  }
}

void TOmegaBitmapFont::SetColor(int red, int green, int blue, int alpha) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  alpha_ = alpha;
}

bool TOmegaBitmapFont::Has(char c) const {
  // The unsigned comparison keeps characters above 127 in code order: first_ ' ' (32) and 'A' (65)
  // give offset 33.
  const int offset = static_cast<unsigned char>(c) - static_cast<unsigned char>(first_);
  return offset >= 0 && offset < static_cast<int>(glyphs_.size());
}

std::string TOmegaBitmapFont::Characters() const {
  std::string chars;
  for (std::size_t i = 0; i < glyphs_.size(); ++i)
    chars.push_back(static_cast<char>(first_ + i));
  return chars;
}

void TOmegaBitmapFont::TextOut(std::string_view text, int x, int y) const {
  if (screen_ == nullptr || !screen_->Initialized())
    return;
  int pen = x;
  for (char c : text) {
    if (!Has(c))
      continue;
    const Glyph& glyph =
        glyphs_[static_cast<unsigned char>(c) - static_cast<unsigned char>(first_)];
    // A space, or a glyph whose texture failed, draws nothing but still advances the pen.
    if (glyph.texture) {
      SDL_SetTextureColorMod(glyph.texture.get(), platform::colorChannel(red_),
                             platform::colorChannel(green_), platform::colorChannel(blue_));
      SDL_SetTextureAlphaMod(glyph.texture.get(), platform::colorChannel(alpha_));
      const SDL_Rect target{pen, y, glyph.w, glyph.h};
      SDL_RenderCopy(screen_->Renderer(), glyph.texture.get(), nullptr, &target);
    }
    pen += glyph.advance;
  }
}

// Sums the same advances that TextOut moves the pen by, so the width matches the drawn text.
int TOmegaBitmapFont::TextWidth(std::string_view text) const {
  int width = 0;
  for (char c : text) {
    if (Has(c))
      width += glyphs_[static_cast<unsigned char>(c) - static_cast<unsigned char>(first_)].advance;
  }
  return width;
}
