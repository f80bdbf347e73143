/*
 * Estimates the height of rocks at a ground point from their pictures. build_rock_profiles splits
 * a picture's solid pixels into connected blobs and keeps a smoothed height for each column;
 * height_at lays those profiles at each rock's place and returns the highest bump there. Profiles
 * are cached by kind_name, so rocks with the same picture share them, and preload fills that cache
 * ahead of the queries. The constructor copies the placements, so later changes to the world's
 * objects are not followed.
 */
#include "levels/rock_surfaces.hpp"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

constexpr int SMOOTHING_REACH = 2;  // a centred average over up to five columns

std::vector<double> smoothed(const std::vector<int>& values) {
  const int n = static_cast<int>(values.size());
  std::vector<double> out(values.size());
  for (int i = 0; i < n; ++i) {
    // The window shrinks at the ends and the divisor with it: for 1, 2, 3, 4, 5 the first result
    // is (1 + 2 + 3) / 3 = 2, not a value dragged down by columns that do not exist.
    const int lo = std::max(0, i - SMOOTHING_REACH), hi = std::min(n - 1, i + SMOOTHING_REACH);
    double sum = 0.0;
    for (int j = lo; j <= hi; ++j) sum += values[j];
    out[i] = sum / (hi - lo + 1);
  }
  return out;
}

}  // namespace

RockProfiles build_rock_profiles(const platform::Image& image) {
  RockProfiles out;
  const auto box = image.alpha_bounds(1);
  if (!box) {
    // A picture with no such box keeps its size but has no profiles, and height_at skips it.
    out.width = image.width();
    out.height = image.height();
    return out;
  }
  const platform::Image cropped = image.crop(*box);
  const int w = cropped.width(), h = cropped.height();
  out.width = w;
  out.height = h;

  // 8-connected components of the solid pixels: separate rocks of a cluster
  // picture become separate bumps.
  std::vector<int> label(static_cast<std::size_t>(w) * h, -1);
  auto solid = [&](int x, int y) { return cropped.alpha(x, y) > RockSurfaces::ALPHA_THRESHOLD; };
  std::vector<std::pair<int, int>> pixels, stack;
  int next_label = 0;
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      if (!solid(sx, sy) || label[static_cast<std::size_t>(sy) * w + sx] >= 0) continue;
      pixels.clear();
      stack.assign(1, {sx, sy});
      label[static_cast<std::size_t>(sy) * w + sx] = next_label;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        pixels.emplace_back(x, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            int& l = label[static_cast<std::size_t>(ny) * w + nx];
            if (l >= 0 || !solid(nx, ny)) continue;
            // Labelled when pushed, not when popped, so a pixel enters the stack only once even
            // though several neighbours reach it.
            l = next_label;
            stack.emplace_back(nx, ny);
          }
      }
      ++next_label;
      // Small blobs are dropped only after their pixels are labelled, so the scan does not start
      // on them again.
      if (static_cast<int>(pixels.size()) < RockSurfaces::MIN_COMPONENT_AREA) continue;

      int x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (const auto& [x, y] : pixels) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
      const int cols = x1 - x0 + 1;
      // The starting values lie outside the picture, so the first pixel of a column replaces both.
      std::vector<int> first(cols, h), last(cols, -1);
      for (const auto& [x, y] : pixels) {
        first[x - x0] = std::min(first[x - x0], y);
        last[x - x0] = std::max(last[x - x0], y);
      }
      std::vector<int> heights(cols, 0);
      // The span from top to bottom pixel, holes included: rows 4 to 9 give 6.
      for (int c = 0; c < cols; ++c)
        if (last[c] >= 0) heights[c] = last[c] - first[c] + 1;
      out.profiles.push_back({platform::Rect{x0, y0, cols, y1 - y0 + 1}, smoothed(heights)});
    }
  }
  return out;
}

RockSurfaces::RockSurfaces(const LevelWorld& world, ArtworkPaths paths) : paths_(std::move(paths)) {
  for (const ObjectRef& object : world.objects)
    if (object->kind == ObjectKind::Rock)
      rocks_.push_back({object->kind_name, object->position, object->anchor, object->radius});
}

const RockProfiles& RockSurfaces::profiles_for(const std::string& kind_name) const {
  // Although const, this loads and caches a picture on the first request for a kind; after
  // preload, the rocks held here need only the lookup.
  if (const auto it = cache_.find(kind_name); it != cache_.end()) return it->second;
  const auto path = paths_.find(kind_name);
  if (path == paths_.end()) throw CollisionShapeError("Missing artwork for " + kind_name);
  return cache_.emplace(kind_name, build_rock_profiles(platform::load_image(path->second))).first->second;
}

void RockSurfaces::preload() {
  for (const Placement& rock : rocks_) profiles_for(rock.kind_name);
}

double RockSurfaces::height_at(Vec2 p) const {
  double best = 0.0;
  for (const Placement& placement : rocks_) {
    const Placement* object = &placement;
    const double width = 2.0 * object->radius;
    if (!(width > 0)) continue;
    const RockProfiles& rock = profiles_for(object->kind_name);
    if (rock.profiles.empty()) continue;
    // The cropped picture spans twice the radius: radius 1.5 over 300 pixels gives 0.01 per pixel.
    // Heights use the same scale.
    const double per_pixel = width / rock.width;
    const double image_left = object->position.x - width * object->anchor.x;
    for (const RockProfile& profile : rock.profiles) {
      // The blob stands on an ellipse centred under its bottom middle; seen
      // from above, a rock is shallower than it is wide.
      const double blob_width = profile.rect.w * per_pixel;
      const double rx = blob_width / 2.0;
      const double ry = blob_width * FOOTPRINT_DEPTH_RATIO / 2.0;
      const double cx = image_left + (profile.rect.x + profile.rect.w / 2) * per_pixel;
      // Measured from the blob's bottom edge to the anchor's row. With the anchor at 1.0, a blob
      // reaching the picture's last row stands exactly at the object's y.
      const double cy = object->position.y + (profile.rect.y + profile.rect.h - rock.height * object->anchor.y) * per_pixel;
      const double nx = (p.x - cx) / rx, ny = (p.y - cy) / ry;
      const double q = nx * nx + ny * ny;
      if (!(q < 1.0)) continue;
      const double last = static_cast<double>(profile.heights.size() - 1);
      // Maps nx from -1..1 across the columns: with five columns, nx = 0.25 gives u = 2.5, halfway
      // between columns 2 and 3. A single column gives last = 0, and both indices stay at 0.
      const double u = std::clamp((nx + 1.0) / 2.0 * last, 0.0, last);
      const std::size_t i0 = static_cast<std::size_t>(u);
      const std::size_t i1 = std::min(i0 + 1, profile.heights.size() - 1);
      const double t = u - static_cast<double>(i0);
      const double sample = profile.heights[i0] + (profile.heights[i1] - profile.heights[i0]) * t;
      // Falls from 1 at the centre through 0.5625 at q = 0.25 to 0 at the rim, so the bump meets
      // the ground without a step.
      const double fall_off = (1.0 - q) * (1.0 - q);
      // The maximum, not the sum: overlapping blobs do not pile up, and a point off every rock
      // stays at 0.
      best = std::max(best, sample * per_pixel * HEIGHT_GAIN * fall_off);
    }
  }
  return best;
}

}  // namespace levels
