/*
 * Loads picture layers scaled to one screen size and draws them with a time-based vertical shift
 * for the bobbing one. LoadingScreen keeps a set for the configured size and one for a differing
 * size, and layers_for picks between them, so frames at a steady size read no files. The free
 * drawing function has its own static set and needs no LoadingScreen. LoadingScreen::draw presents
 * its frame; the other drawing functions leave that to the caller.
 */
#include "ui/loading_screen.hpp"

#include <cmath>
#include <numbers>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "core/settings.hpp"
#include "platform/display.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "platform/input.hpp"
#include "ui/palette.hpp"

namespace ui {

using numbers::round_px;

namespace {

constexpr const char* LAYER_FILES[] = {"space.png", "earth.png", "moon.png"};
constexpr const char* BOBBING_LAYER = "earth.png";
constexpr double TITLE_BOUNCE_PX = 15.0;
constexpr double TITLE_BOUNCE_MS = 3000.0;

// A layer scaled to the screen, or nothing when its file is missing or unreadable.
std::optional<platform::Picture> load_layer(const std::filesystem::path& path, int width, int height) {
  try {
    const platform::Image image = platform::load_image(path);
    return platform::Picture(platform::smooth_scale_surface(image, width, height), platform::PictureBlend::Plain);
  } catch (const platform::ImageError&) {
    // An ImageError becomes a missing layer; other exceptions go on to the caller.
    return std::nullopt;
  }
}

}  // namespace

LoadingLayers::LoadingLayers(const std::filesystem::path& folder, int width, int height)
    : width_(width), height_(height) {
  // Array order is drawing order. The flag goes by name because a missing file changes the
  // positions of those after it.
  for (const char* name : LAYER_FILES)
    if (auto picture = load_layer(folder / name, width, height))
      layers_.push_back({std::move(*picture), std::string_view(name) == BOBBING_LAYER});
  top_bar_ = load_layer(folder / "top_bar.png", width, height);
  bottom_bar_ = load_layer(folder / "bottom_bar.png", width, height);
}

void LoadingLayers::draw(platform::Surface& screen, int earth_offset) const {
  screen.fill(BLACK);
  for (const Layer& layer : layers_) layer.picture.draw(screen, 0, layer.bobs ? earth_offset : 0);
}

void LoadingLayers::draw_bars(platform::Surface& screen, int offset) const {
  const int h = screen.height();
  // The bars are as large as the screen and rest one height away: at h = 720, offset 0 places them
  // at -720 and 720, and offset 720 places both at 0.
  if (top_bar_) top_bar_->draw(screen, 0, offset - h);
  if (bottom_bar_) bottom_bar_->draw(screen, 0, h - offset);
}

int loading_earth_offset(double elapsed_seconds) {
  // Starts at 0, reaches 10 px at 2.25 s and -10 px at 6.75 s.
  return round_px(10.0 * std::sin(2.0 * std::numbers::pi * elapsed_seconds / 9.0));
}

LoadingScreen::LoadingScreen() : LoadingScreen(asset_paths::catalogue().LOADING_DIR) {}

LoadingScreen::LoadingScreen(const std::filesystem::path& folder)
    : folder_(folder),
      // Scaled before the window opens, so its first frame is the picture, not black.
      layers_(std::make_unique<LoadingLayers>(folder_, settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT)) {
  auto& display = platform::Display::open(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, settings::FULLSCREEN);
  display.set_caption("Hollowmere");
  // Taken after loading and opening, so that time does not count towards the bobbing.
  created_ = platform::monotonic_seconds();
}

const LoadingLayers& LoadingScreen::layers_for(const platform::Surface& screen) const {
  if (screen.width() == layers_->width() && screen.height() == layers_->height()) return *layers_;
  // One extra size is held; a further size replaces it and invalidates the reference returned
  // earlier.
  if (!other_size_ || other_size_->width() != screen.width() || other_size_->height() != screen.height())
    other_size_ = std::make_unique<LoadingLayers>(folder_, screen.width(), screen.height());
  return *other_size_;
}

void LoadingScreen::draw() {
  platform::Display* display = platform::Display::current();
  if (!display) return;
  layers_for(display->screen())
      .draw(display->screen(), loading_earth_offset(platform::monotonic_seconds() - created_));
  display->present();
  platform::pump_events();
}

void LoadingScreen::draw_composition(platform::Surface& screen) const {
  const double ms = std::fmod(platform::monotonic_seconds() * 1000.0, TITLE_BOUNCE_MS);
  // p stays below 1, so the sine is not negative: the shift is 0 at the start, 15 px at 1.5 s and
  // near 0 again as the period wraps, without a jump.
  const double p = ms / TITLE_BOUNCE_MS;
  layers_for(screen).draw(screen, round_px(TITLE_BOUNCE_PX * std::sin(std::numbers::pi * p)));
}

void LoadingScreen::draw_bars(platform::Surface& screen, double progress) const {
  layers_for(screen).draw_bars(screen, round_px(numbers::ease(progress) * screen.height()));
}

void draw_loading_composition(platform::Surface& screen, double elapsed_seconds) {
  static std::unique_ptr<LoadingLayers> cached;
  if (!cached || cached->width() != screen.width() || cached->height() != screen.height())
    cached = std::make_unique<LoadingLayers>(asset_paths::catalogue().LOADING_DIR, screen.width(), screen.height());
  cached->draw(screen, loading_earth_offset(elapsed_seconds));
}

}  // namespace ui
