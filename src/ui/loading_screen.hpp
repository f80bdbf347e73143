#pragma once
// The loading picture: space, the earth and the moon in layers, the earth
// bobbing gently while the game prepares, and two bars that close over the
// picture behind the title menu and open again when play starts. A missing
// layer is left out; the rest shows over black.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/picture.hpp"
#include "platform/surface.hpp"

namespace ui {

// The layers of the folder, each scaled to one screen size.
class LoadingLayers {
 public:
  LoadingLayers(const std::filesystem::path& folder, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Black, then the layers back to front, the earth `earth_offset` pixels down.
  void draw(platform::Surface& screen, int earth_offset) const;
  // The top bar `offset` pixels below its closed-up place above the screen,
  // the bottom bar as far above its place below it.
  void draw_bars(platform::Surface& screen, int offset) const;

 private:
  struct Layer {
    platform::Picture picture;
    bool bobs = false;
  };
  int width_, height_;
  std::vector<Layer> layers_;
  std::optional<platform::Picture> top_bar_, bottom_bar_;
};

class LoadingScreen {
 public:
  // Opens the display (or takes the one open) and loads the layers at its size.
  LoadingScreen();
  explicit LoadingScreen(const std::filesystem::path& folder);

  // One frame of the start-up's loading picture, presented; the window
  // system gets to process its events, which stay queued for the caller.
  void draw();
  // The picture behind the title menu, its earth bouncing every 3 s.
  void draw_composition(platform::Surface& screen) const;
  // The bars at `progress` (0 away, 1 closed), eased.
  void draw_bars(platform::Surface& screen, double progress) const;

 private:
  std::filesystem::path folder_;
  std::unique_ptr<LoadingLayers> layers_;
  double created_ = 0.0;  // monotonic seconds
  const LoadingLayers& layers_for(const platform::Surface& screen) const;
  mutable std::unique_ptr<LoadingLayers> other_size_;
};

// The loading picture drawn for a long preparation after start-up (no
// present); the layers are kept for the last screen size.
void draw_loading_composition(platform::Surface& screen, double elapsed_seconds = 0.0);

// The earth's drift while loading: up to 10 px over a 9 s period.
int loading_earth_offset(double elapsed_seconds);

}  // namespace ui
