/*
 * Draws two stacked condition bars, scaled to the screen width and filled by their values. The
 * constructor loads the source pictures. A draw derives one scale for both bars, then draw_bar
 * takes the scaled pair from the cache, or makes it, and paints the empty picture before part of
 * the full one.
 */
#include "ui/vitals_hud.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/numbers.hpp"
#include "core/asset_paths.hpp"
#include "platform/draw.hpp"
#include "platform/image_ops.hpp"

namespace ui {

namespace {

using numbers::round_px;
using platform::load_required_image;

constexpr int ROVER_FILL_START = 154;
constexpr int OXYGEN_FILL_START = 118;
constexpr int HUD_MARGIN = 18;
constexpr int HUD_GAP = 10;

}  // namespace

VitalsHUD::VitalsHUD() : VitalsHUD(asset_paths::catalogue().WINDOWS_DIR) {}

// The order matters: draw addresses the rover's bar as index 0 and the oxygen as 1.
VitalsHUD::VitalsHUD(const std::filesystem::path& dir)
    : bars_{{load_required_image(dir / "rover_durability_empty.png"), load_required_image(dir / "rover_durability_full.png"),
             ROVER_FILL_START},
            {load_required_image(dir / "oxygen_bar_empty.png"), load_required_image(dir / "oxygen_bar_full.png"),
             OXYGEN_FILL_START}} {}

// The cap of 0.48 holds from a width of 560 up; at 336 the scale is 300 / 1090, about 0.275.
double VitalsHUD::scale_for(int screen_width) { return std::min(0.48, (screen_width - 36) / 1090.0); }

void VitalsHUD::draw(platform::Surface& screen, const campaign::OutingVitals& vitals) {
  const double scale = scale_for(screen.width());
  int y = HUD_MARGIN;
  y += draw_bar(screen, 0, vitals.dore_durability, HUD_MARGIN, y, scale) + HUD_GAP;
  draw_bar(screen, 1, vitals.oxygen, HUD_MARGIN, y, scale);
}

int VitalsHUD::draw_bar(platform::Surface& screen, int index, double value, int x, int y, double scale) {
  const Bar& bar = bars_[index];
  const int w = std::max(1, round_px(bar.empty.width() * scale));
  const int h = std::max(1, round_px(bar.empty.height() * scale));
  auto it = scaled_.find({index, {w, h}});
  if (it == scaled_.end()) {
    // Both pictures at the empty one's size, so their columns line up.
    constexpr auto blend = platform::PictureBlend::Plain;
    Scaled pair{platform::Picture(platform::smooth_scale(bar.empty, w, h).to_surface(), blend),
                platform::Picture(platform::smooth_scale(bar.full, w, h).to_surface(), blend)};
    it = scaled_.emplace(std::make_pair(index, std::make_pair(w, h)), std::move(pair)).first;
  }
  it->second.empty.draw(screen, x, y);
  const int offset = round_px(bar.fill_start * scale);
  // The value is a percentage of the room right of the fill start: with w 500, offset 74 and value
  // 50, fill is 426 * 50 / 100 = 213. Zero or less leaves just the empty picture.
  const int fill = round_px((w - offset) * value / 100.0);
  if (fill > 0) {
    // The revealed part of the full picture: its columns from the fill start.
    const platform::Rect shown = screen.clipped({x + offset, y, fill, h});
    platform::ClipScope clip(screen, shown);
    if (shown.w > 0 && shown.h > 0) it->second.full.draw(screen, x, y);
  }
  return h;
}

}  // namespace ui
