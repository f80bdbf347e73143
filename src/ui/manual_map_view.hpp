#pragma once
// The manual map view, the magnetic panel's third tab: the player picks one
// of the recorded samples, arms the placement and clicks the registered map
// to put that sample's mark there. It also shows the player's beacons and
// the button that places a new one. The registered map shows the grid and
// the base only, never where the player is or is thought to be.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "instruments/magnetometer.hpp"
#include "instruments/manual_map.hpp"
#include "platform/alpha_runs.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/skin.hpp"

namespace ui {

// A player's beacon as the map shows it.
struct MapBeacon {
  std::string id;  // "player_beacon_<n>"
  Vec2 position;
  bool on = true;
};

struct MapBeacons {
  std::vector<MapBeacon> beacons;
  instruments::MapProjection projection;
};

class ManualMapView {
 public:
  static constexpr int WIDTH = 480;
  static constexpr int HEIGHT = 500;
  static constexpr platform::Rect SAMPLE_BUTTON{40, 144, 210, 30};
  static constexpr platform::Rect ADD_BUTTON{260, 144, 182, 30};
  static constexpr platform::Rect BEACON_BUTTON{130, 430, 220, 30};
  static constexpr platform::Rect MAP_AREA{40, 214, 402, 190};
  static constexpr platform::Rect STATUS_BOX{40, 104, 402, 32};
  static constexpr std::size_t MAP_CACHE_LIMIT = 8;

  // Loads the frame and the base symbol (raises platform::ImageError).
  ManualMapView();

  // The player's map, owned by the outing: the view shows and edits it.
  // Without one the view shows an empty map.
  instruments::ManualMap* model = nullptr;
  bool armed = false;
  // The sample chosen here, apart from the magnetometer's own selection.
  std::optional<int> selected_id;
  // Places a beacon at the player's feet and says how it went.
  std::function<std::string()> on_place_beacon;
  // The player's beacons and the map's projection.
  std::function<MapBeacons()> beacon_provider;
  std::string beacon_status;

  void cancel() { armed = false; }
  bool handle_event(const platform::Event& event, const instruments::Magnetometer& instrument);
  // Draws the view at `origin` (placed as the magnetic panel is without one)
  // and returns its rectangle on the screen.
  platform::Rect draw(platform::Surface& screen, const instruments::Magnetometer& instrument,
                      std::optional<platform::Rect> origin = std::nullopt);
  // The registered map centred in `area`, with its grid caption below;
  // returns the map's rectangle.
  platform::Rect draw_registered_map(platform::Surface& surface, const platform::Rect& area,
                                     const instruments::MapProjection& projection, const platform::Font& font);

  const std::optional<platform::Rect>& map_rect() const { return map_rect_; }  // relative to the origin
  // u and v of a click at (x, y) relative to the origin, on the last drawn map.
  std::optional<Vec2> uv_at(int x, int y) const;

 private:
  instruments::ManualMap& map_model() const;
  // Keeps the selection on a sample the instrument has.
  void check_selection(const instruments::Magnetometer& instrument);
  const instruments::MagnetometerSample* selected(const instruments::Magnetometer& instrument) const;
  MapBeacons beacons() const;

  FontHandle tiny_, small_, normal_;
  platform::Surface frame_;
  platform::AlphaRuns runs_;
  platform::Surface composed_;
  std::string composed_key_;
  platform::Rect origin_{0, 0, WIDTH, HEIGHT};
  std::optional<platform::Rect> map_rect_;
  std::optional<std::pair<int, int>> mouse_;  // last pointer position on the screen
};

}  // namespace ui
