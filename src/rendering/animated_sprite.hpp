#pragma once
// The astronaut's figure: four views, a two-step walk cycle advanced by the
// distance actually walked (so the feet never slide, whatever the frame
// rate), with the standing pose shown briefly at the end of each step.
// Crater occlusion reads the same frames, so figure and mask always agree.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "platform/image.hpp"
#include "platform/picture.hpp"
#include "platform/surface.hpp"

namespace rendering {

struct SpriteOptions {
  std::filesystem::path idle_left, idle_right;
  std::vector<std::filesystem::path> walk_left, walk_right;
  double world_height = 1.8;
  Vec2 anchor{0.5, 1.0};
  double frame_distance = 0.35;
  bool smooth = false;
  // Back views; paths left empty come from the idle frames' folders.
  std::filesystem::path idle_left_back, idle_right_back;
  std::vector<std::filesystem::path> walk_left_back, walk_right_back;
  bool enable_back = true;
  bool insert_idle = true;
  double idle_fraction = 0.2;
  bool strict_canvas = false;

  // The player's figure as configured.
  static SpriteOptions player();
};

class AnimatedDirectionalSprite {
 public:
  explicit AnimatedDirectionalSprite(const SpriteOptions& options);

  void update(double dt, Vec2 direction, Vec2 position);
  void reset(std::optional<Vec2> position = std::nullopt);

  // One of a fixed set of keys: asked every frame, it builds no string.
  const std::string& frame_key() const;
  const std::map<std::string, platform::Image>& frames() const { return frames_; }
  double world_height() const { return world_height_; }
  Vec2 anchor() const { return anchor_; }

  const std::string& facing() const;
  bool is_moving() const { return moving_; }
  int walk_frame() const { return walk_frame_; }
  double phase() const { return phase_; }

  // Size and top-left of the current frame drawn with its anchor at `ground`.
  platform::Rect frame_rect(Vec2 ground, double pixels_per_metre) const;
  // The current frame at that scale, converted once per key and size.
  const platform::Surface& scaled_frame(double pixels_per_metre);
  // The same frame prepared for drawing over an opaque frame: it looks as
  // scaled_frame() blitted.
  const platform::Picture& scaled_picture(double pixels_per_metre);
  // Converts every frame at that scale now, so the first steps of a walk
  // do not each wait for a conversion.
  void prepare(double pixels_per_metre);
  void draw(platform::Surface& surface, Vec2 ground, double pixels_per_metre);

 private:
  struct Scaled {
    int width = 0, height = 0;
    bool smooth = false;
    platform::Surface surface;
    platform::Picture picture;
  };

  Scaled& scaled(const std::string& key, double pixels_per_metre);

  std::map<std::string, platform::Image> frames_;
  std::map<std::string, Scaled> scaled_;
  double world_height_;
  Vec2 anchor_;
  double frame_distance_;
  bool smooth_;
  bool enable_back_, insert_idle_;
  double idle_fraction_;

  // Facing: the side (0 right, 1 left), plus 2 when seen from the back.
  int facing_ = 0;
  int side_ = 0;
  bool moving_ = false;
  int walk_frame_ = 0;
  double phase_ = 0.0;
  std::optional<Vec2> previous_;
};

}  // namespace rendering
