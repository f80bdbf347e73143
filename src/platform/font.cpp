/*
 * Opens, measures and renders fonts through SDL_ttf, and picks font files among the installed ones
 * through fontconfig. Font::open starts SDL_ttf on demand, and the finished Font closes its handle
 * only while the library is still running. The lookups share one fontconfig configuration and
 * return plain paths, which a caller can pass to Font::open. A non-empty text given to render
 * reaches the watcher before any drawing, even if the rendering then fails.
 */
#include "platform/font.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <tuple>

#include "platform/text.hpp"

namespace platform {

namespace {

// Counts from 1, so no font has serial 0.
std::atomic<std::uint64_t> next_serial{1};

void ensure_ttf() {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) throw FontError(std::string("Cannot start SDL_ttf: ") + TTF_GetError());
}

// fontconfig keeps its configuration for the whole run; loading it scans the
// font folders once.
FcConfig* fc_config() {
  // Initialised on the first call only; a failed load stays null and is not tried again, and both
  // lookups then return nothing.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

}  // namespace

Font::Font(_TTF_Font* font, std::filesystem::path file, int size)
    : font_(font), file_(std::move(file)), size_(size), serial_(next_serial++) {}

Font::~Font() {
  // Fonts may outlive an explicit TTF_Quit at shutdown; closing then would
  // touch freed library state.
  if (font_ && TTF_WasInit() != 0) TTF_CloseFont(font_);
}

std::shared_ptr<Font> Font::open(const std::filesystem::path& file, int point_size) {
  ensure_ttf();
  TTF_Font* f = TTF_OpenFont(file.string().c_str(), std::max(1, point_size));
  if (!f) throw FontError("Cannot open font " + file.string() + ": " + TTF_GetError());
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<Font>(new Font(f, file, point_size));
}

bool Font::provides(char32_t code_point) const { return TTF_GlyphIsProvided32(font_, code_point) != 0; }

bool Font::provides_all(std::string_view text) const {
  for (char32_t c : utf8_decode(text))
    if (!provides(c)) return false;
  return true;
}

int Font::line_skip() const { return TTF_FontLineSkip(font_); }
int Font::height() const { return TTF_FontHeight(font_); }

TextSize Font::measure(std::string_view text) const {
  if (text.empty()) return {0, height()};
  // A string_view need not end in a zero, which the C interface requires, hence the copy.
  const std::string s(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font_, s.c_str(), &w, &h) != 0) return {0, height()};
  return {w, h};
}

namespace {
// A function-local static is built on first use, so setting a watcher does not depend on the
// initialisation order of other globals.
DrawnTextWatcher& drawn_text_watcher() {
  static DrawnTextWatcher watcher;
  return watcher;
}
}  // namespace

void watch_drawn_text(DrawnTextWatcher watcher) { drawn_text_watcher() = std::move(watcher); }

void report_drawn_text(std::string_view text) {
  if (const auto& watcher = drawn_text_watcher()) watcher(text);
}

Surface Font::render(std::string_view text, Color color) const {
  if (text.empty()) return {};
  report_drawn_text(text);
  const std::string s(text);
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font_, s.c_str(), SDL_Color{color.r, color.g, color.b, color.a});
  if (!raw) return {};
  // Other code reads surface rows as 32-bit ARGB words, so any other layout is converted. The
  // source is freed whether or not the conversion succeeds.
  if (raw->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!converted) return {};
    raw = converted;
  }
  SDL_SetSurfaceBlendMode(raw, SDL_BLENDMODE_BLEND);
  return Surface(raw);
}

std::string normalise_font_name(std::string_view name) {
  std::u32string out;
  for (char32_t c : utf8_decode(name)) {
    if (c >= 'A' && c <= 'Z') {
      out.push_back(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    } else if (c >= 0x410 && c <= 0x42F) {  // Cyrillic capitals
      // The capitals U+0410 to U+042F lie 0x20 below their small letters. U+0401 stands outside
      // that run, 0x50 below its own, and needs the separate case.
      out.push_back(c + 0x20);
    } else if (c == 0x401) {
      out.push_back(0x451);
    } else if (c >= 0xC0 && !is_unicode_space(c) && !(c >= 0x2000 && c <= 0x2BFF)) {
      // Other letters of non-Latin scripts stay; general punctuation and
      // symbols go, like ASCII punctuation.
      out.push_back(c);
    }
  }
  return utf8_encode(out);
}

std::optional<std::filesystem::path> find_system_font(std::string_view family) {
  const std::string wanted = normalise_font_name(family);
  // A name made only of punctuation normalises to nothing and would otherwise equal every other
  // such name.
  if (wanted.empty()) return std::nullopt;
  FcConfig* config = fc_config();
  if (!config) return std::nullopt;

  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT, static_cast<char*>(nullptr));
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!fonts) return std::nullopt;

  // Among the faces of the family, the upright regular one of normal width
  // wins; Type 1 files come last since SDL_ttf's metrics for them are poor.
  using Score = std::tuple<int, int, int, int, std::string>;
  // Tuples compare from left to right and the lowest wins: format, slant, distance from regular
  // weight, distance from normal width, then path. An upright bold face (0, 0, 120, 0) beats a
  // regular italic (0, 1, 0, 0) because slant comes before weight. The path settles ties, so the
  // order in which fontconfig lists the fonts does not matter.
  std::optional<Score> best;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    bool matches = false;
    FcChar8* name = nullptr;
    // A face may carry several family names, for instance in different languages; one match is
    // enough.
    for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &name) == FcResultMatch; ++k)
      if (normalise_font_name(reinterpret_cast<const char*>(name)) == wanted) matches = true;
    FcChar8* file = nullptr;
    if (!matches || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    // A property the pattern lacks leaves its default here, so the face is scored as regular in
    // that respect.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_WIDTH, 0, &width);
    FcChar8* format = nullptr;
    const bool type1 = FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                       std::string(reinterpret_cast<const char*>(format)) == "Type 1";
    // The path is copied into the score, since `file` points into the font set destroyed after the
    // loop.
    Score score{type1 ? 1 : 0, slant == FC_SLANT_ROMAN ? 0 : 1, std::abs(weight - FC_WEIGHT_REGULAR),
                std::abs(width - FC_WIDTH_NORMAL), reinterpret_cast<const char*>(file)};
    if (!best || score < *best) best = score;
  }
  FcFontSetDestroy(fonts);
  if (!best) return std::nullopt;
  return std::filesystem::path(std::get<4>(*best));
}

std::optional<std::filesystem::path> default_system_font() {
  FcConfig* config = fc_config();
  if (!config) return std::nullopt;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  // fontconfig expects the configuration's substitutions and then the defaults to be applied
  // before FcFontMatch.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<std::filesystem::path> out;
  FcChar8* file = nullptr;
  // Copied out before the matched pattern, which owns the string, is destroyed.
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<const char*>(file);
  FcPatternDestroy(match);
  return out;
}

}  // namespace platform
