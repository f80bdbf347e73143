#pragma once
// TrueType/OpenType fonts through SDL_ttf, and lookup of installed fonts
// through fontconfig. Text is UTF-8 and always rendered anti-aliased.
// Fonts are used from the main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/surface.hpp"

struct _TTF_Font;

namespace platform {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TextSize {
  int w = 0, h = 0;
};

class Font {
 public:
  // Opens `file` at `point_size`; raises FontError when it cannot be read.
  static std::shared_ptr<Font> open(const std::filesystem::path& file, int point_size);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::filesystem::path& file() const { return file_; }
  int point_size() const { return size_; }
  // Unique for the life of the program, so caches can key on a font without
  // being fooled by a reused address.
  std::uint64_t serial() const { return serial_; }

  bool provides(char32_t code_point) const;
  // True when every code point of the UTF-8 text has a glyph.
  bool provides_all(std::string_view text) const;
  int line_skip() const;
  int height() const;
  // Size of the rendered text; an empty text is zero wide and one line high.
  TextSize measure(std::string_view text) const;
  // Anti-aliased rendering with per-pixel alpha. An empty text gives an
  // invalid (empty) surface.
  Surface render(std::string_view text, Color color) const;

 private:
  Font(_TTF_Font* font, std::filesystem::path file, int size);
  _TTF_Font* font_;
  std::filesystem::path file_;
  int size_;
  std::uint64_t serial_;
};

// Every text rendered for the screen is shown to the watcher first, when one
// is set (an empty one unsets it): a test reads what the player would read
// without looking at pixels. Rendering from a cache reports too.
using DrawnTextWatcher = std::function<void(std::string_view)>;
void watch_drawn_text(DrawnTextWatcher watcher);
void report_drawn_text(std::string_view text);

// Lower-cased letters and digits only: how family and file names are compared
// ("DejaVu Sans" and "dejavu-sans" are the same family).
std::string normalise_font_name(std::string_view name);

// The file of an installed font whose family name normalises to the same as
// `family`, preferring the upright regular face; nothing when none exists.
std::optional<std::filesystem::path> find_system_font(std::string_view family);

// The system's default sans face as fontconfig resolves it; nothing when the
// machine has no fonts at all.
std::optional<std::filesystem::path> default_system_font();

}  // namespace platform
