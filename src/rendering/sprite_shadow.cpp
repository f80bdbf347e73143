/*
 * Draws a figure's shadow by laying its silhouette on the ground and projecting it through the
 * camera. The silhouette's runs become quads whose corners are placed on the ground, raised to the
 * terrain height, cut at the near plane and projected. Their pixel coverage is summed in a buffer,
 * turned into one flat colour with varying alpha in a private layer, masked by the caller's
 * occluder and blended onto the surface. Silhouettes are cached between draws, while the corner,
 * point and coverage buffers are reused only to save allocations.
 */
#include "rendering/sprite_shadow.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/settings.hpp"
#include "platform/scaled_draw.hpp"
#include "rendering/layer_blend.hpp"

namespace rendering {

namespace {

// Lifts the shadow off the ground so the terrain mask never eats it.
constexpr double SHADOW_LIFT = 0.002;
// A quad cut at the near plane keeps at most this many points.
constexpr std::size_t MAX_QUAD_POINTS = 8;

// Sub-rows per pixel row of the shadow's coverage: with each sub-row's
// span measured exactly across, a shallow edge fades over its whole run
// instead of stepping several pixels at a time.
constexpr int SUB_ROWS = 4;

// Adds the share of each pixel of `box` a small polygon covers (even-odd
// rule) to `coverage`, one value per pixel of the box, row by row; the
// crossings stay on the stack, as a shadow adds a few hundred of these.
void add_coverage(std::vector<float>& coverage, const platform::Rect& box, const Vec2* points, std::size_t n) {
  double top = points[0].y, bottom = points[0].y;
  for (std::size_t i = 1; i < n; ++i) top = std::min(top, points[i].y), bottom = std::max(bottom, points[i].y);
  const int y0 = std::max(box.y, static_cast<int>(std::floor(top)));
  const int y1 = std::min(box.y + box.h, static_cast<int>(std::ceil(bottom)) + 1);
  const double left = box.x, right = box.x + box.w;
  constexpr float SHARE = 1.0f / SUB_ROWS;
  // An edge adds at most one crossing per sub-row, and a quad cut at the near plane has at most
  // two points per original edge, so eight places are enough.
  double crossings[MAX_QUAD_POINTS];
  for (int y = y0; y < y1; ++y) {
    // Shifted back by box.x so the row can be indexed with screen columns directly.
    float* row = coverage.data() + static_cast<std::size_t>(y - box.y) * static_cast<std::size_t>(box.w) - box.x;
    for (int sub = 0; sub < SUB_ROWS; ++sub) {
      const double yc = y + (sub + 0.5) / SUB_ROWS;
      std::size_t count = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i], b = points[(i + 1) % n];
        if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
          crossings[count++] = a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y);
      }
      for (std::size_t i = 1; i < count; ++i)  // a handful at most: insertion sort
        for (std::size_t j = i; j > 0 && crossings[j] < crossings[j - 1]; --j) std::swap(crossings[j], crossings[j - 1]);
      for (std::size_t i = 0; i + 1 < count; i += 2) {
        const double l = std::max(left, crossings[i]), r = std::min(right, crossings[i + 1]);
        if (!(r > l)) continue;
        // A span from 2.25 to 4.5 gives pixel 2 a share of 0.75, pixel 3 a whole one and pixel 4 a
        // half, each then scaled by the sub-row's quarter.
        const int first = static_cast<int>(std::floor(l)), last = static_cast<int>(std::floor(r));
        if (first == last) {
          row[first] += static_cast<float>(r - l) * SHARE;
          continue;
        }
        row[first] += static_cast<float>(first + 1 - l) * SHARE;
        for (int x = first + 1; x < last; ++x) row[x] += SHARE;
        // A span ending exactly on the box's right edge has `last` one past the row; its share
        // there is zero, and the test prevents a write outside the row.
        if (last < box.x + box.w) row[last] += static_cast<float>(r - last) * SHARE;
      }
    }
  }
}

}  // namespace

Silhouette silhouette_of(const platform::Image& frame, int mask_height, int threshold) {
  Silhouette s;
  if (frame.empty()) return s;
  const int fw = frame.width(), fh = frame.height();
  // The frame is only ever scaled down: a 200 by 256 frame with a mask height of 128 becomes 100
  // by 128, while one shorter than the limit keeps its size.
  s.height = std::min(fh, mask_height);
  s.width = std::max(1, static_cast<int>(std::lround(fw * static_cast<double>(s.height) / fh)));
  for (int r = 0; r < s.height; ++r) {
    const int sy = std::min(fh - 1, static_cast<int>(static_cast<long long>(r) * fh / s.height));
    int start = -1;
    // Goes one column past the end, where nothing counts as marked, so a run touching the right
    // edge is closed too.
    for (int c = 0; c <= s.width; ++c) {
      const bool marked =
          c < s.width && frame.alpha(std::min(fw - 1, static_cast<int>(static_cast<long long>(c) * fw / s.width)), sy) > threshold;
      if (marked && start < 0) start = c;
      if (!marked && start >= 0) {
        s.runs.push_back({r, start, c});
        start = -1;
      }
    }
  }
  return s;
}

ShadowOptions ShadowOptions::play() {
  ShadowOptions o;
  o.direction = {settings::PLAYER_SHADOW_DIRECTION[0], settings::PLAYER_SHADOW_DIRECTION[1]};
  o.length_factor = settings::PLAYER_SHADOW_LENGTH;
  o.width_factor = settings::PLAYER_SHADOW_WIDTH;
  o.alpha = settings::PLAYER_SHADOW_ALPHA;
  const auto c = settings::PLAYER_SHADOW_COLOR;
  o.color = {c[0], c[1], c[2], 255};
  o.mask_height = settings::PLAYER_SHADOW_MASK_HEIGHT;
  return o;
}

SpriteShadow::SpriteShadow(const ShadowOptions& options) : options_(options) {
  const double length = std::hypot(options.direction.x, options.direction.y);
  // Written as a negated comparison so that a NaN length is refused along with zero.
  if (!(length > 0) || !std::isfinite(length))
    throw std::invalid_argument("Shadow direction must be a nonzero world-space vector");
  direction_ = {options.direction.x / length, options.direction.y / length};
  options_.length_factor = std::max(0.0, options_.length_factor);
  options_.width_factor = std::max(0.01, options_.width_factor);
  options_.alpha = std::clamp(options_.alpha, 0, 255);
  options_.mask_height = std::max(8, options_.mask_height);
  // The limit of 254 lets fully opaque pixels pass the strict comparison whatever threshold was
  // asked for.
  options_.alpha_threshold = std::clamp(options_.alpha_threshold, 0, 254);
}

Vec2 SpriteShadow::ground_point(double column, double row, int w, int h, double aspect, Vec2 player,
                                double world_height, Vec2 anchor) const {
  const double u = column / w, v = row / h;
  const double across = (u - anchor.x) * world_height * aspect * options_.width_factor;
  // Distance along the shadow grows with height above the anchor; rows below it are held at zero,
  // so nothing stretches toward the sun. With anchor (0.5, 1), world height 2, aspect 0.5, length
  // factor 1.2, width factor 1 and direction (1, 0), the top right corner gets along = 2.4 and
  // across = 0.5, landing at the player plus (2.4, 0.5).
  const double along = std::max(0.0, anchor.y - v) * world_height * options_.length_factor;
  const double dx = direction_.x, dy = direction_.y;
  return {player.x + dx * along - dy * across, player.y + dy * along + dx * across};
}

const Silhouette& SpriteShadow::silhouette(const platform::Image& frame) {
  // Keyed by the frame's address, not its pixels, so a frame must stay in place and unchanged
  // while this object uses it.
  const auto key = std::make_tuple(&frame, options_.mask_height, options_.alpha_threshold);
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.emplace(key, silhouette_of(frame, options_.mask_height, options_.alpha_threshold)).first;
  return it->second;
}

void SpriteShadow::draw(platform::Surface& surface, const PerspectiveCamera& camera, const platform::Image& frame,
                        Vec2 player, double world_height, Vec2 anchor, const HeightAt& height_at,
                        const Occlude& occlude) {
  // Cleared before the early returns, so a draw that shows nothing reports an empty box.
  box_ = {0, 0, 0, 0};
  if (options_.alpha == 0 || options_.length_factor == 0 || frame.empty()) return;
  const Silhouette& s = silhouette(frame);
  if (s.runs.empty()) return;
  if (layer_.width() != surface.width() || layer_.height() != surface.height())
    layer_ = platform::Surface(surface.width(), surface.height());

  // Camera-space corners, each worked out once per draw.
  const int cw = s.width + 1;
  const std::size_t count = static_cast<std::size_t>(cw) * static_cast<std::size_t>(s.height + 1);
  if (corners_.size() < count) corners_.resize(count);
  // Raising the stamp makes all earlier corners stale without clearing them. Zero marks a corner
  // never filled, so when the counter wraps the old stamps are wiped and counting restarts at 1.
  if (++stamp_ == 0) {
    for (Corner& c : corners_) c.stamp = 0;
    stamp_ = 1;
  }
  const double aspect = static_cast<double>(frame.width()) / frame.height();
  auto corner = [&](int column, int row) -> const Corner& {
    Corner& c = corners_[static_cast<std::size_t>(row) * cw + column];
    // Neighbouring runs share corners, so the terrain height is looked up once per corner and
    // touching quads get identical points.
    if (c.stamp != stamp_) {
      const Vec2 g = ground_point(column, row, s.width, s.height, aspect, player, world_height, anchor);
      c = {g.x - camera.position.x, camera.depth_of(g.y), height_at(g) + SHADOW_LIFT, stamp_};
    }
    return c;
  };

  // Project every run's quad, cut at the near plane, and find their box.
  points_.clear();
  quad_ends_.clear();
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  const double near = camera.near_distance;
  for (const SilhouetteRun& run : s.runs) {
    const Corner* q[4] = {&corner(run.begin, run.row), &corner(run.end, run.row), &corner(run.end, run.row + 1),
                          &corner(run.begin, run.row + 1)};
    const std::size_t start = points_.size();
    for (int i = 0; i < 4; ++i) {
      const Corner& a = *q[i];
      const Corner& b = *q[(i + 1) % 4];
      const bool a_in = a.depth >= near, b_in = b.depth >= near;
      auto emit = [&](double x, double depth, double z) {
        // Depth divides both coordinates, which is why cutting at the near plane comes first; a
        // larger z moves the point up the screen.
        const Vec2 p{camera.screen_width / 2.0 + camera.focal_length * x / depth,
                     camera.horizon_y + camera.focal_length * (camera.height - z) / depth};
        points_.push_back(p);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      };
      if (a_in) emit(a.x, a.depth, a.z);
      if (a_in != b_in) {
        // With near = 1, an edge from depth 3 to 0.5 gives t = 0.8, and x and z are taken at that
        // same fraction. An edge is cut whichever way it crosses the plane.
        const double t = (near - a.depth) / (b.depth - a.depth);
        emit(a.x + (b.x - a.x) * t, near, a.z + (b.z - a.z) * t);
      }
    }
    // A quad wholly in front of the near distance leaves no points; its start is restored so the
    // next quad still begins where the last kept one ended.
    if (points_.size() - start < 3) {
      points_.resize(start);
      continue;
    }
    quad_ends_.push_back(points_.size());
  }
  if (quad_ends_.empty()) return;
  const double big = 1e7;
  // Corners close to the camera can project far off screen, so the left and top are held to at
  // least -1e7 before conversion, and the right and bottom to at most 1e7.
  const int bx = static_cast<int>(std::floor(std::max(-big, x0))), by = static_cast<int>(std::floor(std::max(-big, y0)));
  const platform::Rect box = platform::intersect(
      surface.clip_rect(), {bx, by, static_cast<int>(std::ceil(std::min(big, x1))) - bx + 1,
                            static_cast<int>(std::ceil(std::min(big, y1))) - by + 1});
  if (box.w <= 0 || box.h <= 0) return;
  box_ = box;

  // Quads meet edge to edge: their shares of a pixel add up, capped at a
  // whole pixel, so neither their seams nor their overlaps show.
  coverage_.assign(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h), 0.0f);
  std::size_t begin = 0;
  for (const std::size_t end : quad_ends_) {
    add_coverage(coverage_, box, points_.data() + begin, end - begin);
    begin = end;
  }
  const platform::Color c = options_.color;
  const std::uint32_t colour = platform::Surface::pack({c.r, c.g, c.b, 0});
  const float alpha = static_cast<float>(options_.alpha);
  for (int y = 0; y < box.h; ++y) {
    const float* shares = coverage_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(box.w);
    std::uint32_t* out = layer_.row(box.y + y) + box.x;
    for (int x = 0; x < box.w; ++x) {
      // Half coverage at alpha 245 gives 122.5, rounded to 123. Colour is packed with zero alpha
      // above, so this value can simply be placed in the top byte.
      const auto a = static_cast<std::uint32_t>(std::min(1.0f, shares[x]) * alpha + 0.5f);
      // Zeros are written too, since the layer is kept between draws and would otherwise show an
      // older shadow inside the box.
      out[x] = a == 0 ? 0 : colour | (a << 24);
    }
  }
  // Masking comes before blending because hidden pixels could not be taken back off the surface.
  if (occlude) occlude(layer_, box);
  blend_layer_rect(surface, layer_, box);
}

}  // namespace rendering
