#pragma once
// The two condition bars in the upper-left corner: the rover's condition and
// the oxygen left. Each bar is an empty and a full picture of one canvas; the
// full one is revealed from the fill start to the right in proportion to the
// value, so the label and icon left of the fill start never change.

#include <filesystem>
#include <map>
#include <utility>

#include "campaign/outing_vitals.hpp"
#include "platform/image.hpp"
#include "platform/picture.hpp"
#include "platform/surface.hpp"

namespace ui {

class VitalsHUD {
 public:
  // Loads both pairs from the interface windows folder; a missing file fails.
  VitalsHUD();
  explicit VitalsHUD(const std::filesystem::path& windows_dir);

  void draw(platform::Surface& screen, const campaign::OutingVitals& vitals);

  static double scale_for(int screen_width);

 private:
  struct Bar {
    platform::Image empty, full;
    int fill_start;
  };
  // Scaled once per size and prepared for drawing every frame.
  struct Scaled {
    platform::Picture empty, full;
  };
  // Height drawn, for stacking the next bar below.
  int draw_bar(platform::Surface& screen, int index, double value, int x, int y, double scale);

  Bar bars_[2];
  std::map<std::pair<int, std::pair<int, int>>, Scaled> scaled_;
};

}  // namespace ui
