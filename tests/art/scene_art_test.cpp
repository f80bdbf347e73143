// Properties of the generated scene artwork that the game relies on: sizes,
// alpha conventions, fissure danger, silhouettes, seamless tiles, and that
// the generator paints the same bytes every time, exactly the files the
// build expects of it.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "art/art_pictures.hpp"
#include "core/asset_paths.hpp"
#include "support/file_tree.hpp"
#include "support/process_runner.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;

using Image = art_test::Picture;

fs::path images_dir() { return asset_paths::catalogue().IMAGES_DIR; }

Image load(const std::string& rel) { return art_test::load_picture(images_dir() / rel); }

struct Bounds {
  int x0, y0, x1, y1;  // inclusive; x1 < x0 when empty
};
Bounds alpha_bounds(const Image& img, int threshold) {
  Bounds b{img.w, img.h, -1, -1};
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (img.alpha(x, y) >= threshold) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  return b;
}

int count_if_alpha(const Image& img, bool (*pred)(int)) {
  int n = 0;
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) n += pred(img.alpha(x, y));
  return n;
}

const char* const kPlayerFrames[] = {
    "player/idle_left.png",         "player/idle_right.png",         "player/walk_left_1.png",
    "player/walk_left_2.png",       "player/walk_right_1.png",       "player/walk_right_2.png",
    "player/idle_left_back.png",    "player/idle_right_back.png",    "player/walk_left_back1.png",
    "player/walk_left_back2.png",   "player/walk_right_back1.png",   "player/walk_right_back2.png"};

TEST(SceneArt, PicturesHaveTheirSizesAndAlphaConventions) {
  struct Case {
    const char* path;
    int min_w, max_w, min_h, max_h;
    bool opaque;        // every pixel alpha 255
    bool transparent;   // has alpha-0 pixels
  };
  const Case cases[] = {
      {"world/surface2.png", 2000, 2000, 1275, 1275, true, false},
      {"world/horizon_sky.png", 1000, 4096, 131, 131, true, false},
      {"world/horizon_mountains.png", 1280, 1280, 150, 400, false, true},
      {"world/horizon_line.png", 256, 4096, 8, 8, false, false},
      {"world_objects/craters/crater_big2.png", 780, 820, 500, 1200, false, true},
      {"world_objects/craters/crater_ice.png", 780, 820, 500, 1200, false, true},
      {"world_objects/craters/crater_test.png", 700, 820, 300, 900, false, true},
      {"world_objects/craters/crater_mini2.png", 340, 420, 150, 450, false, true},
      {"world_objects/fissuries/fissure.png", 1900, 2100, 250, 420, false, true},
      {"world_objects/fissuries/fissure2.png", 1900, 2100, 250, 420, false, true},
      {"world_objects/fissuries/fissure3.png", 1900, 2100, 250, 420, false, true},
      {"world_objects/rocks/rock1.png", 110, 200, 40, 200, false, true},
      {"world_objects/rocks/rock3.png", 110, 200, 40, 200, false, true},
      {"world_objects/rocks/rock4.png", 110, 200, 40, 200, false, true},
      {"world_objects/rocks/rock_flat.png", 110, 200, 30, 200, false, true},
      {"world_objects/rocks/rocks.png", 110, 200, 30, 200, false, true},
      {"world_objects/hills/hill1.png", 200, 300, 80, 300, false, true},
      {"world_objects/hills/hill2.png", 400, 520, 120, 500, false, true},
      {"world_objects/Base1.png", 1440, 1440, 600, 1200, false, true},
      {"world_objects/Base2.png", 1440, 1440, 600, 1200, false, true},
      {"world_objects/station.png", 320, 320, 200, 400, false, true},
      {"world_objects/beacons/waypoint_beacon_with_sh_on.png", 160, 160, 120, 240, false, true},
      {"world_objects/beacons/waypoint_beacon_with_sh_off.png", 160, 160, 120, 240, false, true},
      {"world_objects/debris.png", 180, 256, 100, 256, false, true},
      {"player/rover_right.png", 358, 358, 360, 360, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Image img = load(c.path);
    ASSERT_GT(img.w, 0);
    art_test::expect_size_within(img, c.min_w, c.max_w, c.min_h, c.max_h);
    int opaque = count_if_alpha(img, [](int a) { return a == 255; });
    int clear = count_if_alpha(img, [](int a) { return a == 0; });
    EXPECT_GT(opaque, 0) << "nothing solid";
    if (c.opaque) {
      EXPECT_EQ(opaque, img.w * img.h);
    }
    if (c.transparent) {
      EXPECT_GT(clear, 0);
    }
  }
}

TEST(SceneArt, CroppedPicturesFillTheirCropBox) {
  // The game crops these to their visible pixels; the painted anchor and
  // scale only hold if nothing is cropped away.
  struct Case {
    const char* path;
    int threshold;
  };
  const Case cases[] = {{"world_objects/craters/crater_big2.png", 8}, {"world_objects/craters/crater_ice.png", 8},
                        {"world_objects/fissuries/fissure.png", 8},  {"world_objects/fissuries/fissure2.png", 8},
                        {"world_objects/fissuries/fissure3.png", 8}, {"world/horizon_line.png", 8},
                        {"world/horizon_mountains.png", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Image img = load(c.path);
    Bounds b = alpha_bounds(img, c.threshold);
    EXPECT_LE(b.x0, 1);
    EXPECT_GE(b.x1, img.w - 2);
    EXPECT_GE(b.y1, img.h - 2);
    if (std::string(c.path).find("mountains") == std::string::npos) {
      EXPECT_LE(b.y0, 1);
    }
  }
  // The walkable craters' centre (50 % across, 35 % down) lies in the solid bowl.
  for (const char* path : {"world_objects/craters/crater_big2.png", "world_objects/craters/crater_ice.png"}) {
    Image img = load(path);
    EXPECT_EQ(img.alpha(img.w / 2, static_cast<int>(img.h * 0.35)), 255) << path;
  }
  // The mountains are opaque from their foot to the bottom edge.
  Image m = load("world/horizon_mountains.png");
  for (int y = m.h - 90; y < m.h; ++y)
    for (int x = 0; x < m.w; x += 7) ASSERT_EQ(m.alpha(x, y), 255) << x << "," << y;
}

TEST(SceneArt, FissuresHaveDeadlyInteriorsInsideSafeRims) {
  for (const char* path : {"world_objects/fissuries/fissure.png", "world_objects/fissuries/fissure2.png",
                           "world_objects/fissuries/fissure3.png"}) {
    SCOPED_TRACE(path);
    Image img = load(path);
    auto dangerous = [&](int x, int y) { return img.max_rgb(x, y) <= 48 && img.alpha(x, y) >= 32; };
    int danger = 0, exposed = 0, on_border = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        if (!dangerous(x, y)) continue;
        ++danger;
        if (x == 0 || y == 0 || x == img.w - 1 || y == img.h - 1) ++on_border;
        // Whatever borders the crack is a visible, lighter rim.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h || dangerous(nx, ny)) continue;
            if (img.alpha(nx, ny) < 32 || img.max_rgb(nx, ny) <= 48) ++exposed;
          }
      }
    EXPECT_GT(danger, 2000);
    EXPECT_EQ(exposed, 0);
    // The crack runs to the picture's ends but its sides stay inside.
    int top_bottom = 0;
    for (int x = 0; x < img.w; ++x) top_bottom += dangerous(x, 0) + dangerous(x, img.h - 1);
    EXPECT_EQ(top_bottom, 0);
    EXPECT_LE(on_border, img.h);
    double aspect = static_cast<double>(img.w) / img.h;
    EXPECT_NEAR(aspect, 90.0 / 16.0, 0.25);
    EXPECT_GT(count_if_alpha(img, [](int a) { return a == 0; }), img.w * img.h / 5);
  }
}

TEST(SceneArt, StandingObjectsEndAtTheirFoot) {
  for (const char* path : {"world_objects/hills/hill1.png", "world_objects/hills/hill2.png",
                           "world_objects/craters/crater_test.png", "world_objects/craters/crater_mini2.png",
                           "world_objects/rocks/rock1.png", "world_objects/rocks/rock3.png",
                           "world_objects/rocks/rock4.png", "world_objects/rocks/rock_flat.png",
                           "world_objects/rocks/rocks.png"}) {
    SCOPED_TRACE(path);
    Image img = load(path);
    int columns = 0, lowest = -1, faint_below = 0;
    for (int x = 0; x < img.w; ++x) {
      int foot = -1;
      for (int y = img.h - 1; y >= 0 && foot < 0; --y)
        if (img.alpha(x, y) > 127) foot = y;
      if (foot < 0) continue;
      ++columns;
      lowest = std::max(lowest, foot);
      // At most one anti-aliased pixel under each column's foot.
      for (int y = foot + 2; y < img.h; ++y) faint_below += img.alpha(x, y) > 0;
    }
    EXPECT_GE(columns, 2);
    EXPECT_EQ(faint_below, 0);
    EXPECT_EQ(lowest, img.h - 1) << "the foot is the bottom row";
    // Nothing below the lowest solid row, and no empty margins to crop.
    Bounds b = alpha_bounds(img, 1);
    EXPECT_EQ(b.y1, lowest);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.y0, 0);
    EXPECT_EQ(b.x1, img.w - 1);
  }
}

int solid_components(const Image& img, int min_area) {
  std::vector<int> seen(static_cast<size_t>(img.w) * img.h, 0);
  int kept = 0;
  for (int sy = 0; sy < img.h; ++sy)
    for (int sx = 0; sx < img.w; ++sx) {
      if (img.alpha(sx, sy) <= 127 || seen[static_cast<size_t>(sy) * img.w + sx]) continue;
      std::vector<std::pair<int, int>> stack{{sx, sy}};
      seen[static_cast<size_t>(sy) * img.w + sx] = 1;
      int area = 0;
      while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        ++area;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= img.w || ny >= img.h) continue;
            size_t i = static_cast<size_t>(ny) * img.w + nx;
            if (seen[i] || img.alpha(nx, ny) <= 127) continue;
            seen[i] = 1;
            stack.push_back({nx, ny});
          }
      }
      kept += area >= min_area;
    }
  return kept;
}

TEST(SceneArt, RockClusterIsSeparateRocksAndSingleRocksAreOne) {
  EXPECT_GE(solid_components(load("world_objects/rocks/rocks.png"), 24), 3);
  for (const char* path : {"world_objects/rocks/rock1.png", "world_objects/rocks/rock3.png", "world_objects/rocks/rock4.png",
                           "world_objects/rocks/rock_flat.png"})
    EXPECT_EQ(solid_components(load(path), 24), 1) << path;
}

TEST(SceneArt, DebrisHasClearBackgroundAndSolidMetalOnly) {
  Image img = load("world_objects/debris.png");
  ASSERT_GT(img.w, 0);
  int border_visible = 0;
  for (int x = 0; x < img.w; ++x) border_visible += img.alpha(x, 0) > 0 || img.alpha(x, img.h - 1) > 0;
  for (int y = 0; y < img.h; ++y) border_visible += img.alpha(0, y) > 0 || img.alpha(img.w - 1, y) > 0;
  EXPECT_EQ(border_visible, 0);
  EXPECT_GT(count_if_alpha(img, [](int a) { return a > 127; }), 500);
  // Shadows and dust stay see-through, so the metal alone blocks.
  EXPECT_GT(count_if_alpha(img, [](int a) { return a > 0 && a <= 127; }), 500);
  EXPECT_GE(solid_components(img, 24), 1);
}

TEST(SceneArt, PlayerFramesShareOneCanvasWithFeetAtTheBottomCentre) {
  Image first = load(kPlayerFrames[0]);
  ASSERT_GT(first.w, 0);
  EXPECT_EQ(first.h, 152);
  for (const char* path : kPlayerFrames) {
    SCOPED_TRACE(path);
    Image img = load(path);
    EXPECT_EQ(img.w, first.w);
    EXPECT_EQ(img.h, first.h);
    Bounds b = alpha_bounds(img, 128);
    ASSERT_GE(b.x1, b.x0);
    EXPECT_GE(b.y1, img.h - 2) << "feet on the bottom row";
    EXPECT_LE(b.y0, img.h / 8) << "the figure fills the canvas height";
    // The figure stands over the centre: its solid pixels balance around it.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x)
        if (img.alpha(x, y) > 127) sum += x, ++n;
    EXPECT_NEAR(sum / n, img.w / 2.0, img.w / 6.0);
  }
  // Walking frames differ from the idle ones.
  EXPECT_NE(load("player/walk_right_1.png").px, load("player/idle_right.png").px);
  EXPECT_NE(load("player/walk_left_back1.png").px, load("player/walk_left_back2.png").px);
}

// Mean colour difference across the seam versus between neighbouring
// columns (or rows), on 16-pixel block averages so grain does not hide a
// mismatch of the larger features.
double seam_ratio(const Image& img, bool across) {
  const int n = across ? img.w : img.h, len = across ? img.h : img.w, block = 16;
  auto line_blocks = [&](int i) {
    std::vector<double> out;
    for (int s = 0; s + block <= len; s += block) {
      double sum = 0;
      for (int k = s; k < s + block; ++k) {
        const uint8_t* p = across ? img.at(i, k) : img.at(k, i);
        sum += p[0] + p[1] + p[2];
      }
      out.push_back(sum / block);
    }
    return out;
  };
  auto diff = [&](int a, int b) {
    auto la = line_blocks(a), lb = line_blocks(b);
    double d = 0;
    for (size_t k = 0; k < la.size(); ++k) d += std::fabs(la[k] - lb[k]);
    return d / la.size();
  };
  double typical = 0;
  const int samples = 16;
  for (int k = 1; k <= samples; ++k) {
    int i = k * (n - 2) / (samples + 1);
    typical += diff(i, i + 1);
  }
  typical /= samples;
  return diff(n - 1, 0) / std::max(typical, 1e-6);
}

TEST(SceneArt, TilesAreSeamlessAndGroundHasNeutralBrightness) {
  Image ground = load("world/surface2.png");
  ASSERT_GT(ground.w, 0);
  EXPECT_LT(seam_ratio(ground, true), 2.0);
  EXPECT_LT(seam_ratio(ground, false), 2.0);
  EXPECT_LT(seam_ratio(load("world/horizon_sky.png"), true), 2.5);
  // Two columns a third of the picture apart do not match, so the measure can tell.
  Image cut = ground;
  cut.w = ground.w * 2 / 3;
  cut.px.clear();
  for (int y = 0; y < ground.h; ++y)
    for (int x = 0; x < cut.w; ++x) cut.px.insert(cut.px.end(), ground.at(x, y), ground.at(x, y) + 4);
  EXPECT_GT(seam_ratio(cut, true), 2.0);

  double lum = 0;
  for (int y = 0; y < ground.h; ++y)
    for (int x = 0; x < ground.w; ++x) {
      const uint8_t* p = ground.at(x, y);
      lum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
    }
  lum /= static_cast<double>(ground.w) * ground.h;
  EXPECT_NEAR(lum, 0.42, 0.01);
  // The far-ground colour the game samples from the top rows matches the ground.
  double far = 0;
  int count = 0;
  for (int row : {0, ground.h / 128, ground.h / 64, ground.h / 32})
    for (int k = 0; k < 32; ++k) {
      const uint8_t* p = ground.at(k * ground.w / 32, row);
      far += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
      ++count;
    }
  EXPECT_NEAR(far / count, lum, 0.04);

  // Every column of the horizon line has its dark contour where the ground begins.
  Image line = load("world/horizon_line.png");
  for (int x = 0; x < line.w; ++x) {
    bool dark = false;
    for (int y = 0; y < line.h; ++y) dark |= line.alpha(x, y) >= 8 && line.max_rgb(x, y) < 90;
    ASSERT_TRUE(dark) << "column " << x;
  }
}

// The generator is built beside the data root, in <build>/tools/artgen, and
// the build hands it the list of files it writes.
fs::path artgen() { return asset_paths::catalogue().PROJECT_ROOT.parent_path() / "tools" / "artgen" / "artgen"; }
const fs::path kOutputList = HOLLOWMERE_ARTGEN_OUTPUTS;

std::set<std::string> listed_outputs() {
  std::set<std::string> listed;
  std::istringstream list(test_support::read_text(kOutputList));
  for (std::string line; std::getline(list, line);)
    if (!line.empty() && line[0] != '#') listed.insert(line);
  return listed;
}

test_support::ProcessResult run_artgen(const std::vector<std::string>& args) {
  test_support::ProcessOptions options;
  options.environment = test_support::environment_with({});
  options.give_up_after = std::chrono::seconds(900);  // a full run is slow on a busy machine
  return test_support::run_process(artgen(), args, options);
}

TEST(SceneArt, GeneratorPaintsIdenticalBytesEveryRun) {
  ASSERT_TRUE(fs::exists(artgen())) << artgen();
  // The build painted the data root in a run of its own: this second run
  // must give the same bytes.
  test_support::TempDir base;
  const auto run = run_artgen({"--outputs", kOutputList.string(), base.path().string()});
  ASSERT_EQ(run.exit_status, 0) << "artgen (signal " << run.signal << ")";
  const auto first = test_support::read_tree(base.path());

  // Exactly the listed files, the build's outputs.
  std::set<std::string> painted;
  for (const auto& file : first) painted.insert(file.first);
  EXPECT_EQ(painted, listed_outputs());

  for (const auto& [rel, bytes] : first) {
    EXPECT_TRUE(test_support::read_text(asset_paths::catalogue().PROJECT_ROOT / rel) == bytes) << rel;
  }
}

TEST(SceneArt, GeneratorRefusesPicturesMissingFromItsOutputList) {
  // A picture the build does not know about would never be repainted, so it
  // fails the run instead of being written. One small group is enough.
  const std::string rock = "rendering/assets/images/world_objects/rocks/rock1.png";
  test_support::TempDir base;
  std::string shorter;
  for (const std::string& path : listed_outputs())
    if (path != rock) shorter += path + "\n";
  test_support::write_text(base / "shorter.txt", shorter);

  auto run = run_artgen({"--outputs", kOutputList.string(), (base / "full").string(), "rocks"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(fs::exists(base / "full" / rock));

  run = run_artgen({"--outputs", (base / "shorter.txt").string(), (base / "short").string(), "rocks"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_FALSE(fs::exists(base / "short" / rock));
  EXPECT_TRUE(fs::exists(base / "short" / "rendering/assets/images/world_objects/rocks/rock3.png"));
}

}  // namespace
