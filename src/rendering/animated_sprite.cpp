/*
 * Chooses, scales and draws the player's picture. The constructor loads and checks the whole frame
 * set or throws. update() turns input and travelled distance into a facing, a moving flag and a
 * walk phase, and frame_key() turns those into the name of one frame, which the size, scaling and
 * drawing methods share. Steps follow distance, not time, so the legs keep pace with the ground
 * covered. Scaled copies are kept per frame and redone when size or smoothing changes.
 */
#include "rendering/animated_sprite.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/numbers.hpp"
#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "platform/image_ops.hpp"

namespace rendering {

namespace fs = std::filesystem;

namespace {

using numbers::round_px;

// Input components up to this size count as zero.
constexpr double EPS = 1e-6;

// Facings and their frames' keys, by facing index.
const std::string FACINGS[4] = {"right", "left", "right_back", "left_back"};
// The index is the side, 0 for right and 1 for left, plus 2 for the view from behind, as update()
// computes it. The names must match those the constructor loads, or the lookup in frames_ throws.
const std::string IDLE_KEYS[4] = {"idle_right", "idle_left", "idle_right_back", "idle_left_back"};
const std::string WALK_KEYS[4][2] = {{"walk_right_0", "walk_right_1"},
                                     {"walk_left_0", "walk_left_1"},
                                     {"walk_right_back_0", "walk_right_back_1"},
                                     {"walk_left_back_0", "walk_left_back_1"}};


// NaN fails both tests; infinity passes the second, so the first is needed.
bool finite_positive(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

SpriteOptions SpriteOptions::player() {
  const auto& c = asset_paths::catalogue();
  SpriteOptions o;
  o.idle_left = c.PLAYER_IDLE_LEFT_PATH;
  o.idle_right = c.PLAYER_IDLE_RIGHT_PATH;
  o.walk_left = c.PLAYER_WALK_LEFT_PATHS;
  o.walk_right = c.PLAYER_WALK_RIGHT_PATHS;
  o.world_height = settings::PLAYER_SPRITE_WORLD_HEIGHT;
  o.anchor = {settings::PLAYER_SPRITE_ANCHOR[0], settings::PLAYER_SPRITE_ANCHOR[1]};
  o.frame_distance = settings::PLAYER_WALK_FRAME_DISTANCE;
  o.smooth = settings::PLAYER_SPRITE_SMOOTH;
  o.enable_back = settings::PLAYER_BACK_VIEWS_ENABLED;
  o.insert_idle = settings::PLAYER_WALK_INSERT_IDLE;
  o.idle_fraction = settings::PLAYER_WALK_IDLE_FRACTION;
  o.strict_canvas = settings::PLAYER_ANIMATION_STRICT_CANVAS;
  return o;
}

// Bad options raise invalid_argument and bad files raise runtime_error.
AnimatedDirectionalSprite::AnimatedDirectionalSprite(const SpriteOptions& o)
    : world_height_(o.world_height),
      anchor_(o.anchor),
      frame_distance_(o.frame_distance),
      smooth_(o.smooth),
      enable_back_(o.enable_back),
      insert_idle_(o.insert_idle),
      idle_fraction_(o.idle_fraction) {
  if (!finite_positive(o.world_height) || !finite_positive(o.frame_distance))
    throw std::invalid_argument("world_height and frame_distance must be positive and finite");
  // Must come before the list below, which indexes both vectors.
  if (o.walk_left.size() != 2 || o.walk_right.size() != 2)
    throw std::invalid_argument("Exactly two walk frames per direction are required");

  std::vector<std::pair<std::string, fs::path>> wanted = {
      {"idle_left", o.idle_left},           {"idle_right", o.idle_right},
      {"walk_left_0", o.walk_left[0]},     {"walk_left_1", o.walk_left[1]},
      {"walk_right_0", o.walk_right[0]},   {"walk_right_1", o.walk_right[1]},
  };
  if (o.enable_back) {
    const fs::path left_dir = o.idle_left.parent_path(), right_dir = o.idle_right.parent_path();
    auto walk_back = [](const std::vector<fs::path>& given, const fs::path& dir, const std::string& side) {
      // A given list is used as it is, never topped up: a single path fails the size check below.
      // An empty one falls back to file names in the idle picture's folder.
      if (!given.empty()) return given;
      return std::vector<fs::path>{dir / ("walk_" + side + "_back1.png"), dir / ("walk_" + side + "_back2.png")};
    };
    const auto left_walk = walk_back(o.walk_left_back, left_dir, "left");
    const auto right_walk = walk_back(o.walk_right_back, right_dir, "right");
    if (left_walk.size() != 2 || right_walk.size() != 2)
      throw std::invalid_argument("Exactly two back-walk frames per direction are required");
    wanted.push_back({"idle_left_back", o.idle_left_back.empty() ? left_dir / "idle_left_back.png" : o.idle_left_back});
    wanted.push_back(
        {"idle_right_back", o.idle_right_back.empty() ? right_dir / "idle_right_back.png" : o.idle_right_back});
    wanted.push_back({"walk_left_back_0", left_walk[0]});
    wanted.push_back({"walk_left_back_1", left_walk[1]});
    wanted.push_back({"walk_right_back_0", right_walk[0]});
    wanted.push_back({"walk_right_back_1", right_walk[1]});
  }
  // A fraction of 1 would show the idle frame for the whole step and never a walk frame.
  if (!std::isfinite(o.idle_fraction) || o.idle_fraction < 0 || o.idle_fraction >= 1)
    throw std::invalid_argument("idle_fraction must be in [0, 1)");

  // Collects all missing files first, so one error names them together.
  std::string missing;
  for (const auto& [key, path] : wanted) {
    std::error_code ec;
    // With an error code, a path that cannot be examined counts as missing and does not throw.
    if (!fs::is_regular_file(path, ec)) missing += "\n" + path.string();
  }
  if (!missing.empty()) throw std::runtime_error("Player frames not found:" + missing);

  for (const auto& [key, path] : wanted) {
    platform::Image image;
    try {
      image = platform::load_image(path);
    } catch (const platform::ImageError&) {
      throw std::runtime_error("Player frame not found: " + path.string());
    }
    if (!image.alpha_bounds(8)) throw std::runtime_error("Player frame is fully transparent: " + path.string());
    frames_.emplace(key, std::move(image));
  }
  // Frames are scaled by height and placed by an anchor that is a fraction of the canvas, so
  // differing canvases could make the figure shift or change size between steps. Comparing with
  // one frame is enough to show that all are equal.
  if (o.strict_canvas) {
    const auto& first = frames_.begin()->second;
    for (const auto& [key, image] : frames_)
      if (image.width() != first.width() || image.height() != first.height())
        throw std::runtime_error("All animation frames must have identical canvas dimensions");
  }
}

// The facing is kept, so a placed player still looks the same way. Without a position, the next
// update() only records one.
void AnimatedDirectionalSprite::reset(std::optional<Vec2> position) {
  moving_ = false;
  walk_frame_ = 0;
  phase_ = 0.0;
  previous_ = position;
}

void AnimatedDirectionalSprite::update(double dt, Vec2 direction, Vec2 position) {
  if (!std::isfinite(dt)) throw std::invalid_argument("Animation dt must be finite");
  // Facing follows the input, even into a wall; pure north-south keeps the side.
  if (std::abs(direction.x) > EPS || std::abs(direction.y) > EPS) {
    if (direction.x < -EPS) side_ = 1;
    else if (direction.x > EPS) side_ = 0;
    // Moving straight up after walking left gives 1 + 2 = 3, the left back view, or stays at 1
    // when back views are off.
    facing_ = side_ + ((enable_back_ && direction.y < -EPS) ? 2 : 0);
  }
  const std::optional<Vec2> previous = previous_;
  // The first update has nothing to measure from. The facing is already set, so turning works even
  // when no time passes.
  if (!previous || dt <= 0) {
    reset(position);
    return;
  }
  previous_ = position;
  const double distance = std::hypot(position.x - previous->x, position.y - previous->y);
  // A jump this long was a placement, not a walk.
  if (distance > std::max(2.0, 8 * frame_distance_)) {
    reset(position);
    return;
  }
  moving_ = distance > 1e-5;
  // Standing still clears the phase, so the next walk starts with its first frame.
  if (!moving_) {
    phase_ = 0.0;
    walk_frame_ = 0;
    return;
  }
  const double cycle = 2 * frame_distance_;
  // One cycle is two steps. At a frame distance of 0.5, phase 0.9 plus a move of 0.3 wraps from
  // 1.2 to 0.2, back in the first step.
  phase_ = std::fmod(phase_ + distance, cycle);
  if (phase_ < 0) phase_ += cycle;
  // The small addition can lift a phase just under the full cycle to a quotient of 2, which the
  // remainder folds back to frame 0.
  walk_frame_ = numbers::saturate_px((phase_ + 1e-10) / frame_distance_) % 2;
}

const std::string& AnimatedDirectionalSprite::facing() const { return FACINGS[facing_]; }

const std::string& AnimatedDirectionalSprite::frame_key() const {
  if (!moving_) return IDLE_KEYS[facing_];
  const double within = std::fmod(phase_ / frame_distance_, 1.0);
  // The last part of each step shows the idle frame between the two strides. With a fraction of
  // 0.25 and a frame distance of 0.5, phase 0.4 is 0.8 of a step and shows idle, while 0.3 is 0.6
  // and shows the walk.
  if (insert_idle_ && idle_fraction_ > 0 && within >= 1 - idle_fraction_ - 1e-10) return IDLE_KEYS[facing_];
  return WALK_KEYS[facing_][walk_frame_ & 1];
}

// The height is fixed by the world height and the width follows the image's shape: a 48 x 64 frame
// drawn 96 high is 72 wide. The anchor point of the rectangle falls on ground.
platform::Rect AnimatedDirectionalSprite::frame_rect(Vec2 ground, double pixels_per_metre) const {
  const auto& image = frames_.at(frame_key());
  const int h = std::max(2, round_px(world_height_ * pixels_per_metre));
  const int w = std::max(2, round_px(static_cast<double>(h) * image.width() / image.height()));
  return {round_px(ground.x - w * anchor_.x), round_px(ground.y - h * anchor_.y), w, h};
}

const platform::Surface& AnimatedDirectionalSprite::scaled_frame(double pixels_per_metre) {
  return scaled(frame_key(), pixels_per_metre).surface;
}

const platform::Picture& AnimatedDirectionalSprite::scaled_picture(double pixels_per_metre) {
  return scaled(frame_key(), pixels_per_metre).picture;
}

// Called only to fill the cache; it helps when drawing later uses the same scale.
void AnimatedDirectionalSprite::prepare(double pixels_per_metre) {
  for (const auto& [key, image] : frames_) scaled(key, pixels_per_metre);
}

// Each frame has one cached size, so asking for another scale overwrites the pixels behind
// references returned earlier.
AnimatedDirectionalSprite::Scaled& AnimatedDirectionalSprite::scaled(const std::string& key, double pixels_per_metre) {
  const auto& image = frames_.at(key);
  // The size frame_rect gives this frame.
  const int h = std::max(2, round_px(world_height_ * pixels_per_metre));
  const int w = std::max(2, round_px(static_cast<double>(h) * image.width() / image.height()));
  Scaled& entry = scaled_[key];
  // A new entry has no valid surface yet and is filled here.
  if (!entry.surface.valid() || entry.width != w || entry.height != h || entry.smooth != smooth_) {
    entry.surface = (smooth_ ? platform::smooth_scale(image, w, h) : platform::nearest_scale(image, w, h)).to_surface();
    entry.picture = platform::Picture(entry.surface, platform::PictureBlend::Plain);
    entry.width = w;
    entry.height = h;
    entry.smooth = smooth_;
  }
  return entry;
}

void AnimatedDirectionalSprite::draw(platform::Surface& surface, Vec2 ground, double pixels_per_metre) {
  const platform::Rect rect = frame_rect(ground, pixels_per_metre);
  if (rect.x >= surface.width() || rect.y >= surface.height() || rect.x + rect.w <= 0 || rect.y + rect.h <= 0) return;
  // scaled() computes the same size as frame_rect(), so the frame is copied without further
  // scaling.
  surface.blit(scaled_frame(pixels_per_metre), rect.x, rect.y);
}

}  // namespace rendering
