/*
 * Finds the interface fonts, renders text fitted to rectangles and draws stretched artwork,
 * keeping the costly results in bounded caches. Text goes from a font to a rendered surface and,
 * when too big for its place, on to a shrunk copy; a frame goes from a loaded image to a picture
 * stretched to the wanted size. The caches are function-local statics shared by all callers. Some
 * functions return references into them, so use such a result at once instead of storing it.
 */
#include "ui/skin.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "core/asset_paths.hpp"
#include "platform/draw.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "platform/picture.hpp"
#include "ui/lru_cache.hpp"

namespace fs = std::filesystem;

namespace ui {

namespace {

constexpr std::size_t RENDERED_TEXT_CACHE_LIMIT = 256;
constexpr std::size_t FITTED_TEXT_CACHE_LIMIT = 128;
// A dialogue's paragraphs are wide lines: without a byte budget the cache of
// rendered text would hold a few screens of them.
constexpr std::size_t RENDERED_TEXT_BYTE_LIMIT = 8u << 20;
constexpr std::size_t FITTED_TEXT_BYTE_LIMIT = 6u << 20;

// Counts 4 bytes per pixel, widened before multiplying so the product is not computed in int. A
// line of 1200x30 is 144000 bytes, so about 58 of them fill the 8 MiB text budget, long before 256
// entries.
std::size_t surface_bytes(const platform::Surface& surface) {
  return static_cast<std::size_t>(surface.width()) * static_cast<std::size_t>(surface.height()) * 4;
}

using ColorKey = std::tuple<int, int, int, int>;
ColorKey color_key(platform::Color c) { return {c.r, c.g, c.b, c.a}; }

bool is_font_file(const fs::path& file) {
  std::string ext = file.extension().string();
  // Lowering the case lets ".TTF" pass too. The lambda takes unsigned char because std::tolower is
  // undefined for negative char values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".ttf" || ext == ".otf";
}

// A missing face and an unreadable one both give nullptr, so the caller simply tries its next
// name.
FontHandle open_installed(std::string_view family, int size) {
  if (auto file = platform::find_system_font(family)) {
    try {
      return platform::Font::open(*file, size);
    } catch (const platform::FontError&) {
      // An unreadable installed face: the next fallback will do.
    }
  }
  return nullptr;
}

}  // namespace

// Tries the files of fonts_dir, then the same family installed on the system, then the role's
// fallbacks, then the system's default font, and throws FontError when none is found. The first
// font that opens ends the search; files from fonts_dir must also cover CYRILLIC_PROBE.
FontHandle find_font(const fs::path& fonts_dir, int size, FontRole role) {
  const std::string family = role == FontRole::Dialog ? "CourierRough" : "HermesRough";
  const std::string wanted = platform::normalise_font_name(family);

  // Our own fonts come first, in name order, if they can write Russian.
  std::vector<fs::path> entries;
  std::error_code ec;
  // The error_code overloads turn a missing or unreadable directory into an empty or shorter list
  // instead of an exception, and the search goes on with installed fonts.
  for (fs::directory_iterator it(fonts_dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  // Directory iteration has no specified order; sorting makes the choice the same on each run.
  std::sort(entries.begin(), entries.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  for (const fs::path& entry : entries) {
    if (!is_font_file(entry) || fs::is_directory(entry, ec)) continue;
    // The family name may stand anywhere in the normalised stem, so a file name with further words
    // around it matches as well.
    if (platform::normalise_font_name(entry.stem().string()).find(wanted) == std::string::npos) continue;
    FontHandle font;
    try {
      font = platform::Font::open(entry, size);
    } catch (const platform::FontError& error) {
      std::cout << "[FONT] Cannot open: " << entry.filename().string() << " " << error.what() << std::endl;
      continue;
    }
    if (font->provides_all(CYRILLIC_PROBE)) return font;
    std::cout << "[FONT] No Cyrillic coverage: " << entry.filename().string() << std::endl;
  }

  if (FontHandle font = open_installed(family, size)) return font;
  const std::vector<std::string_view> fallbacks =
      role == FontRole::Dialog ? std::vector<std::string_view>{"couriernew", "dejavusansmono", "liberationmono"}
                               : std::vector<std::string_view>{"dejavusans", "arial", "liberationsans"};
  for (std::string_view name : fallbacks)
    if (FontHandle font = open_installed(name, size)) return font;
  // This open is not guarded: a FontError from the last resort reaches the caller.
  if (auto file = platform::default_system_font()) return platform::Font::open(*file, size);
  throw platform::FontError("No font is installed for the interface");
}

// Size and role together make the key, so equal requests share one font handle. If find_font
// throws, nothing is stored and the next call searches again.
FontHandle make_font(int size, FontRole role) {
  static LruCache<std::pair<int, int>, FontHandle> cache(FONT_CACHE_LIMIT);
  const std::pair<int, int> key{size, int(role)};
  if (FontHandle* hit = cache.find(key)) return *hit;
  return cache.put(key, find_font(asset_paths::catalogue().FONTS_DIR, size, role));
}

const platform::Surface& rendered_text(const platform::Font& font, std::string_view text, platform::Color color) {
  using Key = std::tuple<std::uint64_t, std::string, ColorKey>;
  static LruCache<Key, platform::Surface> cache(RENDERED_TEXT_CACHE_LIMIT, RENDERED_TEXT_BYTE_LIMIT, surface_bytes);
  // The key holds the font's serial and not its address, since an address can be reused by another
  // font later. The colour belongs to it because it is part of the rendered pixels.
  Key key{font.serial(), std::string(text), color_key(color)};
  if (platform::Surface* hit = cache.find(key)) {
    // A hit skips font.render, so the text is reported here.
    platform::report_drawn_text(text);
    return *hit;
  }
  return cache.put(key, font.render(text, color));
}

namespace {

platform::Image& skin_artwork(const std::string& key) {
  static LruCache<std::string, platform::Image> artwork(SKIN_ART_CACHE_LIMIT);
  platform::Image* art = artwork.find(key);
  // Loads on a miss only. The image is kept at its original size, so draw_frame scales from the
  // source and not from an already scaled copy.
  if (!art) art = &artwork.put(key, platform::load_image(key));
  return *art;
}

}  // namespace

platform::TextSize artwork_size(const fs::path& path) {
  const platform::Image& art = skin_artwork(path.string());
  return {art.width(), art.height()};
}

void draw_frame(platform::Surface& screen, const platform::Rect& rect, const fs::path& path) {
  // An empty rectangle has nothing to show and must not reach the scaler or become a cache key.
  if (rect.w <= 0 || rect.h <= 0) return;
  // Stretched once per size and prepared for drawing every frame.
  static LruCache<std::tuple<std::string, int, int>, platform::Picture> stretched(
      STRETCHED_ART_CACHE_LIMIT, STRETCHED_ART_BYTE_LIMIT, [](const platform::Picture& p) { return p.bytes(); });
  const std::string key = path.string();
  // The size is part of the key, so the same artwork at two sizes takes two entries.
  platform::Picture* scaled = stretched.find({key, rect.w, rect.h});
  if (!scaled) {
    const platform::Image& art = skin_artwork(key);
    scaled = &stretched.put({key, rect.w, rect.h}, platform::Picture(platform::smooth_scale(art, rect.w, rect.h).to_surface(),
                                                                     platform::PictureBlend::Plain));
  }
  scaled->draw(screen, rect.x, rect.y);
}

// Covers the screen around the panel with four strips that do not overlap, as a translucent veil
// laid twice would be darker there. For a panel of 400x300 at (100, 50) with radius 10 the
// uncovered band is y 60 to 340 and x 100 to 500. The panel's top and bottom 10 rows are veiled so
// the rounded corners have it behind them; draw the panel afterwards.
void veil_around(platform::Surface& screen, const platform::Rect& panel, int corner_radius, platform::Color veil) {
  const int W = screen.width(), H = screen.height();
  const int r = std::clamp(corner_radius, 0, std::min(panel.w, panel.h) / 2);
  const platform::Rect covered{panel.x, panel.y + r, panel.w, panel.h - 2 * r};
  // A radius of half the height leaves no band, so the whole screen is veiled instead.
  if (covered.w <= 0 || covered.h <= 0) {
    platform::overlay_rect(screen, {0, 0, W, H}, veil);
    return;
  }
  platform::overlay_rect(screen, {0, 0, W, covered.y}, veil);
  platform::overlay_rect(screen, {0, covered.y + covered.h, W, H - covered.y - covered.h}, veil);
  platform::overlay_rect(screen, {0, covered.y, covered.x, covered.h}, veil);
  platform::overlay_rect(screen, {covered.x + covered.w, covered.y, W - covered.x - covered.w, covered.h}, veil);
}

platform::TextSize fitted_size(platform::TextSize rendered, const platform::Rect& rect) {
  // Leaves 12 px free at the sides and 6 above and below, and the 1.0 prevents enlarging. Text of
  // 600x40 in a 320x43 rectangle gets min(296 / 600, 31 / 40) = 0.493, so 296x20.
  const double factor = std::min({1.0, (rect.w - 24.0) / std::max(1, rendered.w), (rect.h - 12.0) / std::max(1, rendered.h)});
  if (factor >= 1.0) return rendered;
  // The floor of 1 keeps the size valid even when the rectangle is smaller than the padding and
  // the factor turns negative.
  return {std::max(1, int(std::nearbyint(rendered.w * factor))), std::max(1, int(std::nearbyint(rendered.h * factor)))};
}

void fitted_text(platform::Surface& screen, const platform::Font& font, std::string_view text,
                 const platform::Rect& rect, platform::Color color) {
  using Key = std::tuple<std::uint64_t, std::string, ColorKey, int, int>;
  static LruCache<Key, platform::Surface> shrunk(FITTED_TEXT_CACHE_LIMIT, FITTED_TEXT_BYTE_LIMIT, surface_bytes);
  // This reference points into the rendered text cache; the shrunk copies live in another, so
  // storing one below cannot evict it.
  const platform::Surface& full = rendered_text(font, text, color);
  if (!full.valid()) return;
  const platform::TextSize size = fitted_size({full.width(), full.height()}, rect);
  const platform::Surface* shown = &full;
  if (size.w != full.width() || size.h != full.height()) {
    // Keyed by the resulting size and not by the rectangle, so rectangles that lead to the same
    // size share one copy.
    Key key{font.serial(), std::string(text), color_key(color), size.w, size.h};
    shown = shrunk.find(key);
    if (!shown)
      shown = &shrunk.put(key, platform::smooth_scale(platform::Image::from_surface(full), size.w, size.h).to_surface());
  }
  // Centred the way integer rectangle centres are: halves round down.
  const int cx = rect.x + rect.w / 2, cy = rect.y + rect.h / 2;
  screen.blit(*shown, cx - shown->width() / 2, cy - shown->height() / 2);
}

}  // namespace ui
