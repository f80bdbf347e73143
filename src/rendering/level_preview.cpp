/*
 * Paints a flat top view of a level into one surface, layer over layer. draw_level_preview()
 * builds a Preview, which fixes the pixels-per-metre scale and the surface size, and then calls
 * its drawing methods in painting order. The ground goes first because it fills the whole surface,
 * and the labels go last so that no shape covers them. take() moves the finished surface out, so
 * it has to be the final call.
 */
#include "rendering/level_preview.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "levels/fissure_hazards.hpp"
#include "platform/draw.hpp"
#include "ui/skin.hpp"

namespace rendering {

namespace {

using platform::Color;
using platform::Surface;

// Plain colours, chosen to tell the kinds apart at a glance.
constexpr Color OUTSIDE_PLAYABLE{52, 50, 48, 255};
constexpr Color GROUND{96, 94, 90, 255};
constexpr Color GRID{108, 106, 102, 255};
constexpr Color PLAYABLE_EDGE{230, 230, 220, 255};
constexpr Color CRATER_SLOPE{116, 113, 106, 255};
constexpr Color CRATER_RIM{168, 162, 150, 255};
constexpr Color CRATER_FLOOR{72, 70, 66, 255};
constexpr Color ICE_FLOOR{150, 190, 215, 255};
constexpr Color FISSURE_PICTURE{28, 26, 26, 255};
constexpr Color FISSURE_DANGER{220, 40, 30, 140};
constexpr Color WALLED_CRATER{150, 110, 80, 255};
constexpr Color HILL{132, 122, 84, 255};
constexpr Color DEBRIS{215, 130, 50, 255};
constexpr Color ROCK{120, 104, 92, 255};
constexpr Color OUTLINE{20, 20, 20, 255};
constexpr Color BASE{70, 112, 176, 255};
constexpr Color STATION{64, 166, 170, 255};
constexpr Color BEACON_ON{245, 212, 70, 255};
constexpr Color BEACON_OFF{150, 150, 150, 255};
constexpr Color NAVIGATION_FIX{80, 220, 240, 255};
constexpr Color RETURN_TO_BASE{250, 230, 90, 255};
constexpr Color SPAWN{255, 255, 255, 255};
constexpr Color LABEL{245, 245, 240, 255};
constexpr Color LABEL_SHADOW{0, 0, 0, 255};

// Grid lines every so many metres, for reading positions off the picture.
constexpr double GRID_METRES = 10.0;
// Thin marks stay visible on a large world shrunk to the long side.
constexpr double MIN_MARK_PIXELS = 3.0;
// The astronaut's disk, drawn at the spawn.
constexpr double PLAYER_RADIUS_M = 0.45;
// Labels: the font's size per long-side pixel, and its bounds.
constexpr double LABEL_SIZE_PER_PIXEL = 1.0 / 120.0;
constexpr int MIN_LABEL_SIZE = 11;
constexpr int MAX_LABEL_SIZE = 20;
// A fissure's picture shows where it is at least this opaque.
constexpr float PICTURE_ALPHA = 0.25f;

// Adding 127 before the division rounds to the nearest value. 100 under 200 at alpha 128 is (12700
// + 25600 + 127) / 255 = 150. Alpha 0 gives back `under` and alpha 255 gives `over`, and the
// largest sum still fits a byte.
std::uint8_t mix(std::uint8_t under, std::uint8_t over, int alpha) {
  return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

// The position is not checked here: callers get x and y from for_pixels(), which stays inside the
// surface. The result is opaque whatever alpha the old pixel had.
void blend_pixel(Surface& surface, int x, int y, Color color) {
  std::uint32_t& p = surface.row(y)[x];
  const auto r = static_cast<std::uint8_t>(p >> 16), g = static_cast<std::uint8_t>(p >> 8),
             b = static_cast<std::uint8_t>(p);
  p = Surface::pack(Color{mix(r, color.r, color.a), mix(g, color.g, color.a), mix(b, color.b, color.a), 255});
}

class Preview {
 public:
  // The longer world side sets the scale, so it must be above zero. A world of 256×64 m at
  // max_side 2048 gets 8 pixels per metre and a surface of 2048×512.
  Preview(const levels::LevelWorld& world, int max_side)
      : world_(world), scale_(max_side / std::max(world.width, world.height)) {
    surface_ = Surface(std::max(1, static_cast<int>(std::lround(world.width * scale_))),
                       std::max(1, static_cast<int>(std::lround(world.height * scale_))));
    // A max_side of 2048 gives size 17, while 600 would give 5 and is raised to 11.
    const int size = std::clamp(static_cast<int>(max_side * LABEL_SIZE_PER_PIXEL), MIN_LABEL_SIZE, MAX_LABEL_SIZE);
    font_ = ui::make_font(size);
  }

  Surface take() { return std::move(surface_); }

  void ground() {
    surface_.fill(OUTSIDE_PLAYABLE);
    const auto& b = world_.playable_bounds;
    // The width is the difference of two rounded edges, not a rounded width, so the fill ends
    // where the outline below is drawn. At 1 pixel per metre, edges at 0.4 and 10.6 become 0 and
    // 11, which is 11 wide, though the 10.2 m between them would round to 10.
    const platform::Rect playable{px(b.left), px(b.top), px(b.right) - px(b.left), px(b.bottom) - px(b.top)};
    surface_.fill_rect(playable, GROUND);
    // Grid lines count from the world's origin, not from the playable corner, and cross the whole
    // surface. They come before the edge lines so that the edge stays unbroken.
    for (double x = GRID_METRES; x < world_.width; x += GRID_METRES)
      platform::draw_line(surface_, px(x), 0, px(x), surface_.height() - 1, 1, GRID);
    for (double y = GRID_METRES; y < world_.height; y += GRID_METRES)
      platform::draw_line(surface_, 0, px(y), surface_.width() - 1, px(y), 1, GRID);
    const int x0 = playable.x, y0 = playable.y, x1 = playable.x + playable.w, y1 = playable.y + playable.h;
    platform::draw_line(surface_, x0, y0, x1, y0, 2, PLAYABLE_EDGE);
    platform::draw_line(surface_, x1, y0, x1, y1, 2, PLAYABLE_EDGE);
    platform::draw_line(surface_, x1, y1, x0, y1, 2, PLAYABLE_EDGE);
    platform::draw_line(surface_, x0, y1, x0, y0, 2, PLAYABLE_EDGE);
  }

  void craters() {
    for (const auto& crater : world_.crater_records) {
      const Vec2 p = crater->position.pair();
      const levels::Json& rings = crater->rings.json();
      // A ring has its own offset from the crater's position, so rings need not share a centre.
      // With the crater at x 10, dx 0.5 and 8 pixels per metre, the centre falls on pixel 84.
      auto ring = [&](const char* key, Color color, bool filled) {
        const levels::Json& r = rings.at(key);
        const double cx = (p.x + r.at("dx").get<double>()) * scale_, cy = (p.y + r.at("dy").get<double>()) * scale_;
        const double rx = r.at("rx").get<double>() * scale_, ry = r.at("ry").get<double>() * scale_;
        if (filled)
          surface_.fill_ellipse(cx, cy, rx, ry, color);
        else
          surface_.blend_ellipse_ring({cx, cy}, rx, ry, 2.0, Color{0, 0, 0, 0}, color);
      };
      // Later fills cover earlier ones, so the slope and the rim stay visible where the next
      // ellipse does not reach. The rim's outline comes last, or the inner fill could hide parts
      // of it.
      ring("outer", CRATER_SLOPE, true);
      ring("rim", CRATER_RIM, true);
      ring("inner", crater->artwork.str() == "crater_ice" ? ICE_FLOOR : CRATER_FLOOR, true);
      ring("rim", OUTLINE, false);
    }
  }

  void fissures(const levels::PreparedLevel& prepared) {
    if (!prepared.fissures) return;
    const auto& layer = prepared.fissures->layer;
    // hazards[i] and items[i] describe the same fissure, and the loop stops at the end of the
    // shorter list.
    for (std::size_t i = 0; i < layer.hazards.size() && i < layer.items.size(); ++i) {
      const auto& hazard = layer.hazards[i];
      const auto& texture = *layer.items[i].texture;
      const auto& mask = hazard.mask();
      const auto quad = hazard.transform().packed_quad();
      // The box starts inside out, so the first vertex sets all four sides. It is the upright box
      // around a quad that may be turned, which is why the uv test below still has to reject
      // pixels.
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (const auto& v : quad.vertices) {
        x0 = std::min(x0, v[0]), x1 = std::max(x1, v[0]);
        y0 = std::min(y0, v[1]), y1 = std::max(y1, v[1]);
      }
      for_pixels(x0, y0, x1, y1, [&](int x, int y, Vec2 at) {
        const Vec2 uv = hazard.transform().world_to_uv(at);
        // The upper bound is exclusive because uv is multiplied by a size to get an index: 0.999
        // of 256 is 255, but 1.0 would be 256, one past the end. Written as a negation, the test
        // also rejects NaN.
        if (!(uv.x >= 0 && uv.x < 1 && uv.y >= 0 && uv.y < 1)) return;
        const auto& texel = texture.at(static_cast<int>(uv.x * texture.width), static_cast<int>(uv.y * texture.height));
        if (texel[3] >= PICTURE_ALPHA) blend_pixel(surface_, x, y, FISSURE_PICTURE);
        // The mask has its own size, apart from the texture's, and is stored row by row. For a
        // mask 64 wide and 32 high, uv (0.5, 0.25) is row 8, column 32, so cell 8 · 64 + 32 = 544.
        const std::size_t cell = static_cast<std::size_t>(static_cast<int>(uv.y * mask.height)) * mask.width +
                                 static_cast<std::size_t>(uv.x * mask.width);
        // Blended after the picture and partly transparent, so the fissure still shows through the
        // danger colour.
        if (mask.data[cell]) blend_pixel(surface_, x, y, FISSURE_DANGER);
      });
    }
  }

  // Objects are painted in world order, so a later one covers an earlier one. Craters and fissures
  // are skipped because they have drawing methods of their own.
  void objects() {
    for (const auto& object : world_.objects) {
      switch (object->kind) {
        case levels::ObjectKind::Rock: disk(object->position, object->radius, ROCK); break;
        case levels::ObjectKind::Hill: footprint(*object, HILL); break;
        case levels::ObjectKind::BlockedCrater: footprint(*object, WALLED_CRATER); break;
        case levels::ObjectKind::Debris: footprint(*object, DEBRIS); break;
        case levels::ObjectKind::Base: collision_disk(*object, BASE); break;
        case levels::ObjectKind::Station: collision_disk(*object, STATION); break;
        case levels::ObjectKind::Beacon:
          collision_disk(*object, object->beacon_state == levels::BeaconState::On ? BEACON_ON : BEACON_OFF);
          break;
        case levels::ObjectKind::Crater:
        case levels::ObjectKind::Fissure: break;
      }
    }
  }

  // Circles smaller than 3 pixels are enlarged to that. At 5 pixels per metre the player's 0.45 m
  // would be 2.25 pixels, so the spawn disk is drawn with a radius of 3.
  void reference_points() {
    surface_.circle_outline(world_.navigation_fix_position.x * scale_, world_.navigation_fix_position.y * scale_,
                            std::max(world_.navigation_fix_radius * scale_, MIN_MARK_PIXELS), 2.0, NAVIGATION_FIX);
    surface_.circle_outline(world_.return_position.x * scale_, world_.return_position.y * scale_,
                            std::max(world_.return_radius * scale_, MIN_MARK_PIXELS), 2.0, RETURN_TO_BASE);
    disk(world_.spawn, PLAYER_RADIUS_M, SPAWN);
  }

  void labels(const std::string& name) {
    for (const auto& object : world_.objects) label(object->label, object->position);
    for (const auto& fissure : world_.fissure_records) label(fissure->label.str(), fissure->position.pair());
    label("spawn", world_.spawn);
    // Larger y is lower in the picture, so adding the radius starts the text at the circle's lower
    // edge instead of its middle.
    label("navigation_fix", world_.navigation_fix_position + Vec2{0, world_.navigation_fix_radius});
    label("return_to_base", world_.return_position + Vec2{0, world_.return_radius});
    text(name, 8, 6);
  }

 private:
  // Whole pixels for lines, rectangles and text; circles and ellipses take the unrounded product
  // instead.
  int px(double metres) const { return static_cast<int>(std::lround(metres * scale_)); }

  // Calls `visit` for every pixel whose centre lies in the world box.
  template <class Visit>
  void for_pixels(double x0, double y0, double x1, double y1, Visit visit) {
    // The range is widened outward to whole pixels, so `visit` may also get centres just outside
    // the box and must do its own exact test. At 8 pixels per metre, x from 1.1 to 2.1 visits
    // columns 8 to 17. A box wholly off the surface gives an empty loop.
    const int left = std::max(0, static_cast<int>(std::floor(x0 * scale_)));
    const int top = std::max(0, static_cast<int>(std::floor(y0 * scale_)));
    const int right = std::min(surface_.width(), static_cast<int>(std::ceil(x1 * scale_)) + 1);
    const int bottom = std::min(surface_.height(), static_cast<int>(std::ceil(y1 * scale_)) + 1);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) visit(x, y, Vec2{(x + 0.5) / scale_, (y + 0.5) / scale_});
  }

  void disk(Vec2 centre, double radius, Color color) {
    const double r = std::max(radius * scale_, MIN_MARK_PIXELS);
    surface_.fill_circle(centre.x * scale_, centre.y * scale_, r, color);
    surface_.circle_outline(centre.x * scale_, centre.y * scale_, r, 1.0, OUTLINE);
  }

  void collision_disk(const levels::RuntimeObject& object, Color color) {
    disk(object.position + object.collision_offset, object.collision_radius, color);
  }

  // The blocked area read from the artwork, or the collision disk when the
  // outline could not be read.
  void footprint(const levels::RuntimeObject& object, Color color) {
    const auto& shape = object.hill_shape ? object.hill_shape : object.debris_shape;
    if (!shape) return collision_disk(object, color);
    // Half the side of the square that is searched. Pixels beyond it are not tested, so a reach
    // that is too short would cut the footprint off. Radius 2, collision radius 1.5 and a back
    // height of 1 give 5.5 m. Outline measures that are not set add nothing.
    double reach = 2.0 * object.radius + object.collision_radius;
    const levels::HillOutline& outline = object.hill_collision;
    for (const auto& value : {outline.front_width, outline.back_radius, outline.back_height, outline.front_depth_gain})
      if (value) reach += *value;
    const Vec2 p = object.position + object.collision_offset;
    for_pixels(p.x - reach, p.y - reach, p.x + reach, p.y + reach, [&](int x, int y, Vec2 at) {
      if (shape->hits_disk(at, 0.0)) blend_pixel(surface_, x, y, color);
    });
  }

  void label(const std::string& text_line, Vec2 at) { text(text_line, px(at.x) + 4, px(at.y) + 2); }

  void text(const std::string& line, int x, int y) {
    if (line.empty()) return;
    const Surface shadow = font_->render(line, LABEL_SHADOW);
    const Surface lit = font_->render(line, LABEL);
    // A label near the right or bottom edge is moved in, never cut.
    x = std::max(0, std::min(x, surface_.width() - lit.width() - 1));
    // The extra pixel leaves room for the shadow. On a surface 720 high, a text 20 high stops at y
    // 699, and its shadow fills rows 700 to 719. Text larger than the surface starts at 0.
    y = std::max(0, std::min(y, surface_.height() - lit.height() - 1));
    surface_.blit(shadow, x + 1, y + 1);
    surface_.blit(lit, x, y);
  }

  // Held by reference, so the world must outlive the Preview.
  const levels::LevelWorld& world_;
  double scale_;  // pixels per metre
  Surface surface_;
  ui::FontHandle font_;
};

}  // namespace

platform::Surface draw_level_preview(const levels::LevelWorld& world, const levels::PreparedLevel& prepared,
                                     int max_side) {
  Preview preview(world, max_side);
  preview.ground();
  preview.craters();
  preview.fissures(prepared);
  preview.objects();
  preview.reference_points();
  preview.labels(world.level.name.str());
  return preview.take();
}

}  // namespace rendering
