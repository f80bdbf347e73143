/*
 * Draws the player's figure and shadow against crater terrain, and drives the suspension from the
 * ground underfoot. The figure is drawn into a layer of its own and masked by terrain, and the
 * pixels lost decide whether the shadow is dropped. The layer must be prepared before the figure
 * or shadow is drawn in a frame, since both read the state it leaves. Separately, the motion
 * controller turns ground brightness and nearness to craters into the suspension's input and can
 * log the result at intervals.
 */
#include "rendering/player_layer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/settings.hpp"
#include "platform/scaled_draw.hpp"
#include "rendering/layer_blend.hpp"

namespace rendering {

namespace {

// Lowest alpha, out of 255, at which a pixel counts as part of the figure: 8 counts, 7 does not.
constexpr std::uint32_t FIGURE_ALPHA = 8;

}  // namespace

long long count_figure_pixels(const platform::Surface& layer, const platform::Rect& box) {
  // Clipping to the layer keeps the row pointers inside its pixels; a box wholly outside gives a
  // count of 0.
  const platform::Rect r = platform::intersect(box, {0, 0, layer.width(), layer.height()});
  long long count = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const std::uint32_t* row = layer.row(y) + r.x;
    for (int x = 0; x < r.w; ++x) count += (row[x] >> 24) >= FIGURE_ALPHA;
  }
  return count;
}

bool shadow_hidden_by(long long hidden, bool hide_when_occluded, int threshold) {
  // The comparison is strict: with a threshold of 40, 40 hidden pixels keep the shadow and 41 drop
  // it. A negative threshold acts as 0, so at least one pixel must be hidden.
  return hide_when_occluded && hidden > std::max(0, threshold);
}

// ---------------------------------------------------------------- player layer

void PlayerLayerRenderer::mask(const Scene& scene, platform::Surface& layer, const platform::Rect& box) const {
  // One depth, taken from the feet's y position, serves the whole box, so figure and shadow are
  // masked as if upright at that distance. Nearer than the near plane, or where the mask can hide
  // nothing in the box, the layer is left as it was.
  const double depth = scene.camera.depth_of(scene.position.y);
  if (depth < scene.camera.near_distance || !scene.mask.may_hide(box, depth, scene.bias)) return;
  scene.mask.apply(layer, depth, scene.bias, box);
}

void PlayerLayerRenderer::prepare_player_layer(const Scene& scene, int screen_width, int screen_height) {
  // All results are reset before the first early return, so a player who cannot be projected
  // leaves no figure from the last frame and no stale order to hide the shadow.
  has_layer_ = false;
  hidden_ = 0;
  hide_shadow_ = false;
  box_ = {0, 0, 0, 0};
  const Vec2 p = scene.position;
  const auto feet = scene.camera.project_point(p.x, p.y, scene.feet_height);
  const auto scale = scene.camera.scale_at(p.x, p.y, scene.feet_height);
  if (!feet || !scale) return;
  // The layer matches the screen's size so that both share coordinates; it is reallocated only
  // when that size changes.
  if (layer_.width() != screen_width || layer_.height() != screen_height)
    layer_ = platform::Surface(screen_width, screen_height);
  const platform::Surface& frame = scene.sprite.scaled_frame(*scale);
  const platform::Rect rect = scene.sprite.frame_rect(*feet, *scale);
  has_layer_ = true;
  // Only the figure's box is cleared, drawn, counted and masked.
  box_ = platform::intersect(layer_.clip_rect(), rect);
  if (box_.w <= 0 || box_.h <= 0) return;
  // The layer still holds the last frame's pixels. Those outside the box may stay, because only
  // the box is later blended to the screen.
  platform::clear_rect(layer_, box_);
  platform::draw_scaled_nearest(layer_, frame, rect, platform::ScaledDraw::Replace, box_);
  // The count must be taken after drawing and before masking, as the difference is what terrain
  // hid: 900 before and 850 after make 50 hidden pixels.
  const long long before = count_figure_pixels(layer_, box_);
  mask(scene, layer_, box_);
  const long long after = count_figure_pixels(layer_, box_);
  hidden_ = std::max(0LL, before - after);
  hide_shadow_ = shadow_hidden_by(hidden_, settings::PLAYER_SHADOW_HIDE_WHEN_OCCLUDED,
                                  settings::PLAYER_SHADOW_HIDE_PIXEL_THRESHOLD);
}

void PlayerLayerRenderer::draw_player(platform::Surface& screen) const {
  if (!has_layer_ || box_.w <= 0 || box_.h <= 0) return;
  // Layer pixels are blended at the same coordinates on the screen, so a layer prepared for
  // another size is not drawn.
  if (screen.width() != layer_.width() || screen.height() != layer_.height()) return;
  blend_layer_rect(screen, layer_, platform::intersect(box_, screen.clip_rect()));
}

void PlayerLayerRenderer::draw_player_shadow(platform::Surface& screen, const Scene& scene,
                                             const SpriteShadow::HeightAt& height_at) {
  if (hide_shadow_ || !settings::PLAYER_SHADOW_ENABLED) return;
  // The shadow renderer is built on first use and kept for later frames.
  if (!shadow_) shadow_ = std::make_unique<SpriteShadow>(ShadowOptions::play());
  const auto& frames = scene.sprite.frames();
  const auto frame = frames.find(scene.sprite.frame_key());
  if (frame == frames.end()) return;
  // The callback masks the shadow's layer with the same depth and bias as the figure, so terrain
  // cuts both alike.
  shadow_->draw(screen, scene.camera, frame->second, scene.position, scene.sprite.world_height(), scene.sprite.anchor(),
                height_at, [&](platform::Surface& layer, const platform::Rect& box) { mask(scene, layer, box); });
}

// ---------------------------------------------------------------- ground motion

double ground_roughness_strength(const std::vector<CraterPlace>& craters, Vec2 position) {
  // Strength is 1 outside every crater, 0 within a rim, and rises smoothly between rim and outer
  // ellipse. Where craters overlap, the lowest value wins.
  double strength = 1.0;
  for (const CraterPlace& crater : craters) {
    const double qx = position.x - crater.origin.x, qy = position.y - crater.origin.y;
    const levels::Ellipse& rim = crater.terrain.rim();
    const levels::Ellipse& outer = crater.terrain.outer();
    // Nothing can go below 0, so the first rim that holds the point settles the answer.
    if (rim.norm(qx, qy) <= 1) return 0.0;
    if (outer.norm(qx, qy) > 1) continue;
    // Here a is the distance out from the rim and b the distance left to the outer ellipse. With a
    // = 1 and b = 3, t is 0.25 and the eased strength 0.0625 * 2.5, about 0.156. The test on a + b
    // avoids dividing by zero.
    const double a = std::max(0.0, rim.distance(qx, qy)), b = std::max(0.0, -outer.distance(qx, qy));
    const double t = a + b > 0 ? std::clamp(a / (a + b), 0.0, 1.0) : 0.0;
    strength = std::min(strength, t * t * (3 - 2 * t));
  }
  return strength;
}

GroundMotionController::GroundMotionController(const GroundArtwork& ground, Vec2 world_centre, Vec2 world_size,
                                               const std::vector<CraterPlace>& craters, std::ostream& log)
    : ground_(ground), centre_(world_centre), size_(world_size), craters_(craters), log_(log) {}

SurfaceSuspension& GroundMotionController::get_surface_suspension() {
  // Created on first need, so the creation line is logged once, whichever of update, reset or
  // logging comes first.
  if (!suspension_) {
    suspension_ = std::make_unique<SurfaceSuspension>(SuspensionParameters::play());
    log_ << suspension_->created_line() << std::endl;
  }
  return *suspension_;
}

std::optional<double> GroundMotionController::brightness(Vec2 position) const {
  return ground_.sample_brightness(position, centre_, size_, SAMPLE_RADIUS);
}

void GroundMotionController::update(double dt, Vec2 position) {
  get_surface_suspension().update(dt, brightness(position), get_ground_roughness_strength(position));
}

void GroundMotionController::reset(Vec2 position) {
  SurfaceSuspension& s = get_surface_suspension();
  // Settles on the target for the new position instead of stepping towards it over time as an
  // update does.
  s.settle(s.target_for(brightness(position), get_ground_roughness_strength(position)));
  since_log_ = 0;
}

bool GroundMotionController::toggle_logging() {
  logging_ = !logging_;
  // Restarting the timer makes the first line wait a full interval after logging is switched on.
  since_log_ = 0;
  log_ << "[SUSP LOG] " << (logging_ ? "ON" : "OFF") << std::endl;
  return logging_;
}

void GroundMotionController::log_surface_suspension(double dt, Vec2 position, const PerspectiveCamera* camera,
                                                    double ground_height) {
  if (!logging_) return;
  if (dt > 0) since_log_ += dt;
  if (since_log_ < LOG_INTERVAL) return;
  // Set to zero rather than reduced by the interval, so one long step yields a single line and not
  // a burst.
  since_log_ = 0;
  SurfaceSuspension& s = get_surface_suspension();
  // The buffer is reused by every call, and each result is copied into its own string, so many can
  // be joined in one line of output.
  char buffer[160];
  auto fixed = [&](const char* format, double value) {
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer);
  };
  auto maybe = [&](const char* format, std::optional<double> value) {
    return value ? fixed(format, *value) : std::string("None");
  };
  // The ground picture's pixel straight under the feet.
  std::string pixel = "None", rgba = "None";
  std::optional<double> b_center;
  const platform::Image& picture = ground_.picture();
  // Position as a fraction of the world, 0 at the left or top edge. In a world 100 m wide centred
  // on x = 50, x = 75 gives 0.75, which is column 1536 of a 2048 pixel picture.
  const double u = (position.x - (centre_.x - size_.x / 2)) / size_.x;
  const double v = (position.y - (centre_.y - size_.y / 2)) / size_.y;
  if (u >= 0 && u <= 1 && v >= 0 && v <= 1 && !picture.empty()) {
    // At the far edge u is exactly 1 and would index one past the last column; the minimum brings
    // it back. The row below is treated likewise.
    const int px = std::min(picture.width() - 1, static_cast<int>(u * picture.width()));
    const int py = std::min(picture.height() - 1, static_cast<int>(v * picture.height()));
    const std::uint8_t* c = picture.pixel(px, py);
    pixel = "(" + std::to_string(px) + ", " + std::to_string(py) + ")";
    rgba = "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + ")";
    // Rec. 709 luma weights on the stored channel values, scaled so that white gives 1.
    b_center = (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]) / 255.0;
  }
  const auto b_avg = brightness(position);
  std::optional<double> raw;
  if (b_avg) raw = s.raw_for(*b_avg);
  std::optional<double> screen;
  if (camera) {
    const auto ground = camera->project_point(position.x, position.y, ground_height);
    const auto body = camera->project_point(position.x, position.y, ground_height + s.offset());
    // Screen y grows downwards, so a body raised above the ground gives a positive shift. It is
    // printed as a whole number cut towards zero, so 0.8 shows as 0.
    if (ground && body) screen = ground->y - body->y;
  }
  log_ << "[SUSP] pos=(" << fixed("%.2f", position.x) << ", " << fixed("%.2f", position.y) << ") pixel=" << pixel
       << " RGBA=" << rgba << " B_center=" << maybe("%.5f", b_center) << " B_avg=" << maybe("%.5f", b_avg)
       << " raw=" << maybe("%+.5f", raw) << " strength=" << fixed("%.2f", get_ground_roughness_strength(position))
       << " target=" << fixed("%+.5f", s.last_target()) << "m base=" << fixed("%+.5f", s.base_offset())
       << "m vib=" << fixed("%+.5f", s.vibration_offset()) << "m offset=" << fixed("%+.5f", s.offset())
       << "m screen=" << (screen ? std::to_string(static_cast<long long>(*screen)) : std::string("None")) << "px"
       << std::endl;
}

}  // namespace rendering
