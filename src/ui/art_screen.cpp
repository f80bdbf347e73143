/*
 * Flattens the picture at load, then rebuilds the scaled copy and its centring offsets when draw
 * meets a new screen size; the starting size of −1 makes the first draw build them.
 */
#include "ui/art_screen.hpp"

#include <algorithm>
#include <cmath>

#include "core/numbers.hpp"
#include "platform/image_ops.hpp"

namespace ui {

ArtScreen::ArtScreen(const std::filesystem::path& path, platform::Color backdrop)
    // Shown opaque: a stray transparent pixel must not let the game show through.
    : backdrop_(backdrop), source_(platform::flatten_over(platform::load_image(path), backdrop)) {}

void ArtScreen::draw(platform::Surface& screen) {
  const int w = screen.width(), h = screen.height();
  if (w != screen_w_ || h != screen_h_) {
    // The smaller ratio keeps the whole picture visible: 1000x500 on an 800x600 screen scales by
    // 0.8 to 800x400, placed at y 100.
    const double scale = std::min(static_cast<double>(w) / source_.width(), static_cast<double>(h) / source_.height());
    const int sw = std::max(1, numbers::round_px(source_.width() * scale));
    const int sh = std::max(1, numbers::round_px(source_.height() * scale));
    scaled_ = platform::smooth_scale(source_, sw, sh).to_surface();
    scaled_.set_opaque_copy();
    x_ = (w - sw) / 2;
    y_ = (h - sh) / 2;
    screen_w_ = w;
    screen_h_ = h;
  }
  screen.fill(backdrop_);
  screen.blit(scaled_, x_, y_);
}

}  // namespace ui
