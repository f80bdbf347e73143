/*
 * Draws the world as a flat map that keeps the player at the middle of the screen. Each frame is
 * painted back to front straight from the shared world and player, with nothing cached between
 * frames: background, ground and grid, playable bounds, landmarks, then the player. Updating moves
 * nothing here and only writes the position to standard output while logging is on.
 */
#include "rendering/plain_renderer.hpp"

#include <cmath>
#include <iostream>

#include "core/settings.hpp"

namespace rendering {

PlainRenderer::PlainRenderer(std::shared_ptr<const levels::LevelWorld> world,
                             std::shared_ptr<const entities::Player> player)
    : world_(std::move(world)), player_(std::move(player)) {}

void PlainRenderer::update(double, Vec2) {
  if (logging_) std::cout << "[PLAIN VIEW] player " << player_->position.x << " " << player_->position.y << std::endl;
}

void PlainRenderer::draw(platform::Surface& screen, bool) {
  using platform::Color;
  const double sx = settings::PIXELS_PER_METER;
  const double sy = settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE;
  const Vec2 p = player_->position;
  // The offsets put the player's own position at the screen centre: on an 800 pixel wide screen,
  // ox + p.x * sx comes to 400 wherever the player stands.
  const double ox = screen.width() / 2.0 - p.x * sx;
  const double oy = screen.height() / 2.0 - p.y * sy;
  auto to_screen = [&](Vec2 w) { return Vec2{ox + w.x * sx, oy + w.y * sy}; };

  const auto bg = settings::BACKGROUND_COLOR;
  // The whole screen is cleared first, because near an edge of the world the ground rectangle
  // leaves part of it uncovered.
  screen.fill({bg[0], bg[1], bg[2], 255});
  // The world rectangle with a ten-metre grid, so movement reads.
  const Vec2 w0 = to_screen({0, 0}), w1 = to_screen({world_->width, world_->height});
  screen.fill_rect({int(w0.x), int(w0.y), int(w1.x - w0.x), int(w1.y - w0.y)}, {92, 94, 98, 255});
  // The bound is inclusive, so a world 100 metres wide gets eleven lines, from 0 to 100.
  for (double gx = 0; gx <= world_->width; gx += 10) {
    const Vec2 a = to_screen({gx, 0});
    screen.fill_rect({int(a.x), int(w0.y), 1, int(w1.y - w0.y)}, {80, 82, 86, 255});
  }
  for (double gy = 0; gy <= world_->height; gy += 10) {
    const Vec2 a = to_screen({0, gy});
    screen.fill_rect({int(w0.x), int(a.y), int(w1.x - w0.x), 1}, {80, 82, 86, 255});
  }
  const auto& b = world_->playable_bounds;
  const Vec2 b0 = to_screen({b.left, b.top}), b1 = to_screen({b.right, b.bottom});
  screen.blend_rect({int(b0.x), int(b0.y), int(b1.x - b0.x), 2}, {200, 200, 200, 120});
  screen.blend_rect({int(b0.x), int(b1.y), int(b1.x - b0.x), 2}, {200, 200, 200, 120});
  screen.blend_rect({int(b0.x), int(b0.y), 2, int(b1.y - b0.y)}, {200, 200, 200, 120});
  screen.blend_rect({int(b1.x), int(b0.y), 2, int(b1.y - b0.y)}, {200, 200, 200, 120});

  for (const auto& object : world_->landmarks) {
    const Vec2 c = to_screen(object->position);
    Color tint{150, 150, 150, 160};
    if (object->kind == "beacon") tint = object->beacon_state == "on" ? Color{240, 200, 80, 220} : Color{120, 110, 90, 220};
    else if (object->kind == "debris") tint = {170, 120, 90, 200};
    else if (object->kind == "base" || object->kind == "station") tint = {200, 205, 215, 160};
    // Discs take three tenths of the object's radius but at least 3 pixels on each axis; at 20
    // pixels a metre, a radius of 0.4 m works out at 2.4 and is drawn as 3.
    screen.fill_ellipse(c.x, c.y, std::max(3.0, object->radius * sx * 0.3), std::max(3.0, object->radius * sy * 0.3), tint);
    if (object->collision_radius > 0) {
      const Vec2 cc = to_screen(object->position + object->collision_offset);
      screen.circle_outline(cc.x, cc.y, object->collision_radius * sx, 2.0, {230, 90, 70, 220});
    }
  }
  // Painted after the landmarks, so the player stays visible when standing on one.
  const Vec2 pc = to_screen(p);
  screen.fill_ellipse(pc.x, pc.y, player_->radius * sx, player_->radius * sy, {245, 245, 250, 255});
  screen.fill_ellipse(pc.x, pc.y - 0.2 * sy, player_->radius * sx * 0.5, player_->radius * sy * 0.35, {214, 168, 60, 255});
}

}  // namespace rendering
