#pragma once
// The interface skin shared by panels and menus: the font factory, artwork
// frames stretched over rectangles and one-line labels shrunk to fit.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/font.hpp"
#include "platform/surface.hpp"
#include "ui/palette.hpp"

namespace ui {

enum class FontRole { Static, Dialog };

using FontHandle = std::shared_ptr<platform::Font>;

// A font must draw these to be used for our Russian texts.
inline constexpr std::string_view CYRILLIC_PROBE = "АБВабвЁё";

inline constexpr std::size_t FONT_CACHE_LIMIT = 32;
inline constexpr std::size_t SKIN_ART_CACHE_LIMIT = 24;
inline constexpr std::size_t STRETCHED_ART_CACHE_LIMIT = 80;
// Panel frames are as big as the panels (a translucent dialogue box is about
// 4 MB): room for the frames of a few screens, not of every size ever shown.
inline constexpr std::size_t STRETCHED_ART_BYTE_LIMIT = 12u << 20;

// The interface font of `size` for `role`, looked up in the game's fonts
// folder and then among installed fonts; cached per (size, role).
FontHandle make_font(int size, FontRole role = FontRole::Static);

// The uncached lookup behind make_font, over the given fonts folder.
FontHandle find_font(const std::filesystem::path& fonts_dir, int size, FontRole role);

// Draws the artwork at `path` stretched smoothly to `rect`. Raises
// platform::ImageError when the file cannot be loaded.
void draw_frame(platform::Surface& screen, const platform::Rect& rect, const std::filesystem::path& path);
// The size of the artwork at `path`, from the same cache; raises like draw_frame.
platform::TextSize artwork_size(const std::filesystem::path& path);

// Veils the whole screen in `veil` except the band of `panel` between its
// rounded corners, which the opaque panel drawn next covers anyway.
void veil_around(platform::Surface& screen, const platform::Rect& panel, int corner_radius, platform::Color veil);

// Draws one line of text centred in `rect`, shrunk (never enlarged) so that
// it keeps 12 pixels from the sides and 6 from the top and bottom.
void fitted_text(platform::Surface& screen, const platform::Font& font, std::string_view text,
                 const platform::Rect& rect, platform::Color color = FITTED_TEXT_COLOR);

// The size at which fitted_text draws text rendered at `rendered` in `rect`.
platform::TextSize fitted_size(platform::TextSize rendered, const platform::Rect& rect);

// Text rendered once and cached per (font, text, colour). The reference
// stays valid until later rendering pushes the entry out of the cache, so
// use it at once.
const platform::Surface& rendered_text(const platform::Font& font, std::string_view text, platform::Color color);

}  // namespace ui
