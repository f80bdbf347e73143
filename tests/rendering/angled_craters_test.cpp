// Walkable craters in the angled view: the picture style's checks, the flat
// pictures and their budget, the height under the player, and the depth
// atlases that hide the sprite's pixels behind a rim and nowhere else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "core/asset_paths.hpp"
#include "platform/draw.hpp"
#include "platform/files.hpp"
#include "rendering/angled_craters.hpp"
#include "rendering/angled_renderer.hpp"
#include "support/scene_fixtures.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"
#include "support/log_records.hpp"

using fixtures::Json;
using rendering::AngledCraterHeight;
using rendering::AngledCraterOcclusion;
using rendering::AngledCraterRenderer;
using rendering::AngledTopdownCamera;

namespace {

Json ring(double dx, double dy, double rx, double ry) { return Json{{"dx", dx}, {"dy", dy}, {"rx", rx}, {"ry", ry}}; }

// A walkable crater with circular rings of radii 3, 3.6 and 6 m: a 3 m rim
// over a 2 m deep bowl, its walls far steeper than the view's slant, so its
// near rim hides whoever stands on the floor behind it.
Json steep_crater(const std::string& id, double x, double y, Json extra = Json::object()) {
  Json out = fixtures::object("crater", id, x, y,
                              {{"artwork", "crater_ice"},
                               {"size", 4.0},
                               {"rim_height", 3.0},
                               {"bowl_depth", 2.0},
                               {"rings", {{"inner", ring(0, 0, 3.0, 3.0)}, {"rim", ring(0, 0, 3.6, 3.6)},
                                          {"outer", ring(0, 0, 6.0, 6.0)}}}});
  for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
  return out;
}

levels::LevelWorld world_of(Json objects) { return levels::build_level_world(fixtures::make_level(std::move(objects))); }

std::string visual_error(const Json& crater) {
  try {
    const auto world = world_of(Json::array({crater}));
    rendering::make_crater_visual(*world.crater_records.at(0));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Points the asset catalogue at another data root for one test.
class DataRoot {
 public:
  explicit DataRoot(const std::filesystem::path& root) { asset_paths::set_project_root(root); }
  ~DataRoot() { asset_paths::set_project_root(platform::executable_dir()); }
};

// An opaque white figure 3.8 m tall, as the sprite hands it over.
platform::Surface figure() {
  platform::Surface s(20, 152);
  s.fill({255, 255, 255, 255});
  return s;
}

constexpr platform::Color GROUND{0, 0, 0, 255};

bool white(const platform::Surface& s, int x, int y) { return s.pixel(x, y).r == 255; }

}  // namespace

TEST(CraterStyle, RenderOptionsAreCheckedWithTheirMessages) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Json render;
    std::string message;
  } cases[] = {
      {"no options", Json::object(), ""},
      {"every option valid",
       {{"anchor", {1.0, 0.5}},
        {"anchor_height", -1.0},
        {"height_scale", 0.5},
        {"depth_factor", 0.0},
        {"splits", {0.0, 1.0}},
        {"reference_depth", 3.0},
        {"reference_height", 0.0},
        {"artwork_width_factor", 1.5}},
       ""},
      {"unknown keys, sorted", {{"zoom", 1}, {"anchor", {0.5, 0.5}}, {"alpha", 2}},
       "Unsupported v3 crater render fields: alpha, zoom"},
      {"non-finite height", {{"anchor_height", nan}}, "Non-finite texture style"},
      {"text for a number", {{"reference_height", "high"}}, "Non-finite texture style"},
      {"non-finite split", {{"splits", {0.0, nan, 1.0}}}, "Non-finite texture style"},
      {"zero height scale", {{"height_scale", 0.0}}, "Invalid texture style dimensions"},
      {"negative reference depth", {{"reference_depth", -12.0}}, "Invalid texture style dimensions"},
      {"negative depth factor", {{"depth_factor", -0.1}}, "Invalid texture style dimensions"},
      {"anchor on the top edge", {{"anchor", {0.5, 0.0}}}, "Invalid texture anchor"},
      {"anchor on the bottom edge", {{"anchor", {0.5, 1.0}}}, "Invalid texture anchor"},
      {"anchor left of the picture", {{"anchor", {-0.1, 0.5}}}, "Invalid texture anchor"},
      {"anchor with one value", {{"anchor", {0.5}}}, "Invalid texture anchor"},
      {"splits not starting at 0", {{"splits", {0.1, 1.0}}}, "Invalid texture splits"},
      {"splits not ending at 1", {{"splits", {0.0, 0.9}}}, "Invalid texture splits"},
      {"splits repeating a value", {{"splits", {0.0, 0.5, 0.5, 1.0}}}, "Invalid texture splits"},
      {"a single split", {{"splits", {0.0}}}, "Invalid texture splits"},
      {"zero artwork width", {{"artwork_width_factor", 0.0}}, "Invalid artwork width"},
      {"infinite artwork width", {{"artwork_width_factor", INFINITY}}, "Invalid artwork width"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visual_error(steep_crater("c", 50, 40, {{"render", c.render}})), c.message);
  }
}

TEST(CraterStyle, StyleIsCheckedBeforeTheRingsAndTheRingsBeforeThePicture) {
  // A level refuses rings that do not nest, so the record is changed after
  // loading: the terrain still proves it on its own.
  const auto world = world_of(Json::array({steep_crater("c", 50, 40)}));
  levels::CraterObject crater = *world.crater_records.at(0);
  Json rings = crater.rings.json();
  rings["inner"] = ring(0, 0, 3.6, 3.6);
  crater.rings = rings;
  crater.render = Json{{"height_scale", 0.0}};
  auto error = [&] {
    try {
      rendering::make_crater_visual(crater);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(error(), "Invalid texture style dimensions");
  crater.render = Json::object();
  EXPECT_EQ(error(), "Дно должно оставаться внутри «Вал» с небольшим зазором");
  EXPECT_EQ(visual_error(steep_crater("c", 50, 40, {{"rings", rings}})),
            "c.inner must lie inside c.rim with a small gap: crater rings must nest (inner inside rim, rim inside outer)");
}

TEST(CraterStyle, MissingOrFullyTransparentPicture) {
  const auto root = std::filesystem::temp_directory_path() / ("hollowmere-craters-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  const auto world = world_of(Json::array({steep_crater("c", 50, 40)}));
  DataRoot data(root);
  const auto path = asset_paths::catalogue().CRATER_ARTWORKS.at("crater_ice");
  auto error = [&] {
    try {
      rendering::make_crater_visual(*world.crater_records.at(0));
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(error(), "Не найден рисунок кратера: " + path.string());
  // Alpha 7 everywhere: below the visibility threshold of 8.
  fixtures::save_png(fixtures::picture(8, 8, {90, 90, 90, 7}), path);
  EXPECT_EQ(error(), "Изображение кратера полностью прозрачное.");
  auto picture = fixtures::picture(8, 8, {90, 90, 90, 7});
  fixtures::set_pixel(picture, 2, 3, {90, 90, 90, 8});
  fixtures::set_pixel(picture, 5, 6, {90, 90, 90, 8});
  fixtures::save_png(picture, path);
  EXPECT_EQ(error(), "");
  const auto visual = rendering::make_crater_visual(*world.crater_records.at(0));
  EXPECT_EQ(visual.image->width(), 4);  // cropped to the pixels of alpha 8 or more
  EXPECT_EQ(visual.image->height(), 4);
  std::filesystem::remove_all(root);
}

TEST(CraterPictures, DrawnWidthFollowsSizeAndFactorAndEntriesGoNorthToSouth) {
  const auto world = world_of(Json::array({
      steep_crater("south", 30, 60),
      steep_crater("b_west", 20, 30, {{"size", 3.0}}),
      steep_crater("a_east", 70, 30, {{"render", {{"artwork_width_factor", 2.0}}}}),
  }));
  testing::internal::CaptureStdout();
  const AngledCraterRenderer craters(world);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_EQ(craters.entries().size(), 3u);
  EXPECT_EQ(craters.entries()[0].id, "a_east");
  EXPECT_EQ(craters.entries()[1].id, "b_west");
  EXPECT_EQ(craters.entries()[2].id, "south");
  const auto& image = *craters.visuals().craters()[0].second->image;
  const struct {
    std::size_t entry;
    int width;
  } sizes[] = {{0, 640}, {1, 600}, {2, 800}};
  for (const auto& s : sizes) {
    const auto& picture = craters.entries()[s.entry].picture.pixels_before_encoding();
    EXPECT_EQ(picture.width(), s.width);
    // Painted at the slant already: the aspect is kept, not compressed again.
    EXPECT_EQ(picture.height(), static_cast<int>(std::nearbyint(s.width * double(image.height()) / image.width())));
  }
  const Json record = test_support::logged_record(log, "[ANGLED CRATER ARTWORK]");
  EXPECT_EQ(test_support::record_keys(record),
            (std::vector<std::string>{"count", "prepare_seconds", "cache_bytes", "mode"}));
  EXPECT_EQ(record["count"], 3);
  EXPECT_GE(record["prepare_seconds"].get<double>(), 0.0);
  long long bytes = 0;
  for (const auto& entry : craters.entries())
    bytes += static_cast<long long>(entry.picture.bytes());
  EXPECT_EQ(record["cache_bytes"], bytes);
  EXPECT_EQ(record["mode"], "flat artwork; no rim occlusion or height displacement");

  // The anchor (0.5, 0.35) sits on the crater's position.
  platform::Surface screen(1280, 720);
  screen.fill({1, 2, 3, 255});
  const AngledTopdownCamera camera(1280, 720, {70.0, 30.0});
  craters.draw(screen, camera);
  const auto& east = craters.entries()[0].picture;  // drawn, so only its size is left to read
  const int left = static_cast<int>(std::nearbyint(640 - 640 * 0.5));
  const int top = static_cast<int>(std::nearbyint(360 - east.height() * 0.35));
  EXPECT_EQ(screen.pixel(left - 1, 360).r, 1);
  EXPECT_EQ(screen.pixel(640, top - 1).r, 1);
  EXPECT_NE(screen.pixel(640, 360).r, 1);
}

TEST(CraterPictures, BudgetIsCheckedBeforeScalingAndAcrossCraters) {
  const struct {
    const char* name;
    Json objects;
  } cases[] = {
      // 5600 × 6118 pixels: over 128 MiB on its own.
      {"one huge crater", Json::array({steep_crater("huge", 50, 40, {{"size", 28.0}})})},
      // 4000 × 4370 pixels each: the second one crosses the budget.
      {"two large craters",
       Json::array({steep_crater("one", 50, 20, {{"size", 20.0}}), steep_crater("two", 50, 60, {{"size", 20.0}})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto world = world_of(c.objects);
    try {
      AngledCraterRenderer craters(world);
      ADD_FAILURE() << "built over the budget";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Flat crater artwork exceeds 128 MiB budget");
    }
  }
}

TEST(CraterHeight, DeepestCraterGivesTheHeightAndLiftsThePlayer) {
  // Two overlapping craters 8 m apart; the point 4 m from both is a tie.
  const auto world = world_of(Json::array({steep_crater("west_b", 40, 40), steep_crater("east_a", 48, 40)}));
  testing::internal::CaptureStdout();
  const AngledCraterRenderer craters(world);
  const AngledCraterHeight height(craters);
  testing::internal::GetCapturedStdout();

  const struct {
    Vec2 at;
    std::optional<std::string> crater;
    double height;
  } cases[] = {
      {{40, 40}, "west_b", -2.0},     // floor of the west crater
      {{43.6, 40}, "west_b", 3.0},    // its eastern crest, 4.4 m into the other crater's slope
      {{44, 40}, "east_a", 2.777778}, // tie between the two: the smaller identifier
      {{40, 46}, std::nullopt, 0.0},  // on the outer ring: outside
      {{20, 20}, std::nullopt, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    const auto [id, h] = height.sample(c.at);
    EXPECT_EQ(id, c.crater);
    EXPECT_NEAR(h, c.height, 1e-4);
  }

  const AngledTopdownCamera camera(1280, 720, {40.0, 40.0});
  const double lift = 40.0 * std::sqrt(1 - 0.85 * 0.85);
  EXPECT_NEAR(height.player_point(camera, {40, 40}).y, 360 + 2.0 * lift, 1e-9);
  EXPECT_NEAR(height.player_point(camera, {43.6, 40}).y, 360 - 3.0 * lift, 1e-6);
  EXPECT_EQ(height.player_point(camera, {20, 20}), camera.project({20, 20}));
}

class CraterOcclusion : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::internal::CaptureStdout();
    craters = std::make_unique<AngledCraterRenderer>(world);
    height = std::make_unique<AngledCraterHeight>(*craters);
    occlusion = std::make_unique<AngledCraterOcclusion>(*craters);
    log = testing::internal::GetCapturedStdout();
  }

  // Draws the figure at `player` (camera on the player) onto black ground;
  // returns the screen and the feet point.
  std::pair<platform::Surface, Vec2> draw_at(Vec2 player) {
    platform::Surface screen(1280, 720);
    screen.fill(GROUND);
    const AngledTopdownCamera camera(1280, 720, player);
    const Vec2 feet = height->player_point(camera, player);
    occlusion->draw_player(screen, camera, player, frame, {0.5, 1.0}, feet);
    return {std::move(screen), feet};
  }

  levels::LevelWorld world = world_of(Json::array({steep_crater("bowl", 50, 40)}));
  std::unique_ptr<AngledCraterRenderer> craters;
  std::unique_ptr<AngledCraterHeight> height;
  std::unique_ptr<AngledCraterOcclusion> occlusion;
  std::string log;
  platform::Surface frame = figure();
};

TEST_F(CraterOcclusion, OneAtlasPreparedAndLogged) {
  ASSERT_EQ(occlusion->atlases().size(), 1u);
  const auto& atlas = occlusion->atlases()[0];
  EXPECT_EQ(occlusion->cache_bytes(), static_cast<long long>(atlas.depth.width) * atlas.depth.height * 4);
  // The outer ring spans 2 × 6 m east to west: 480 pixels and a margin.
  EXPECT_GE(atlas.depth.width, 480);
  EXPECT_LE(atlas.depth.width, 483);
  const Json record = test_support::logged_record(log, "[ANGLED CRATER DEPTH]");
  EXPECT_EQ(test_support::record_keys(record), (std::vector<std::string>{"count", "prepare_seconds", "cache_bytes"}));
  EXPECT_EQ(record["count"], 1);
  EXPECT_GE(record["prepare_seconds"].get<double>(), 0.0);
  EXPECT_EQ(record["cache_bytes"], occlusion->cache_bytes());
}

TEST_F(CraterOcclusion, NearRimHidesTheLowerRowsOfAPlayerOnTheFloorBehindIt) {
  // 2.5 m south of the centre: on the floor, 1.1 m north of the crest.
  const auto [screen, feet] = draw_at({50, 42.5});
  const int x = static_cast<int>(std::nearbyint(feet.x));
  const int bottom = static_cast<int>(std::nearbyint(feet.y)) - 1;
  EXPECT_FALSE(white(screen, x, bottom)) << "feet";
  EXPECT_FALSE(white(screen, x, bottom - 40)) << "a metre up";
  EXPECT_TRUE(white(screen, x, bottom - 150)) << "head";
  // Whole rows go: the figure is hidden across its width.
  EXPECT_FALSE(white(screen, x - 9, bottom));
  EXPECT_FALSE(white(screen, x + 9, bottom));
}

TEST_F(CraterOcclusion, PlayerInFrontOfTheRimOrAwayFromItIsDrawnWhole) {
  const struct {
    const char* name;
    Vec2 player;
  } cases[] = {
      {"on the plain south of the crater", {50, 47}},
      {"on the outer slope south of the rim", {50, 44.5}},
      {"on the crest", {50, 43.6}},
      {"on the floor in the middle of the bowl", {50, 40}},
      {"on the floor near the far (north) wall", {50, 37.5}},
      {"far from any crater", {20, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [screen, feet] = draw_at(c.player);
    const int x = static_cast<int>(std::nearbyint(feet.x)), bottom = static_cast<int>(std::nearbyint(feet.y)) - 1;
    for (int row = 0; row < 152; row += 8) ASSERT_TRUE(white(screen, x, bottom - row)) << "row " << row;
  }
}

TEST_F(CraterOcclusion, TerrainWherePictureIsInvisibleNeverHides) {
  const auto& visual = *craters->visuals().craters()[0].second;
  const auto& flat = *craters->entry("bowl");
  // The same picture with its lower half cut away.
  platform::Surface cut(flat.picture.width(), flat.picture.height());
  const int half = flat.picture.height() / 2;
  for (int row = 0; row < cut.height(); ++row)
    for (int col = 0; col < cut.width(); ++col)
      cut.row(row)[col] = row < half ? flat.picture.pixels_before_encoding().row(row)[col] : 0x08FFFFFFu;  // alpha 8: invisible
  const auto whole = rendering::crater_depth_atlas(visual, flat.picture.pixels_before_encoding(), flat.anchor);
  const auto masked = rendering::crater_depth_atlas(visual, cut, flat.anchor);
  ASSERT_EQ(whole.depth.width, masked.depth.width);
  ASSERT_EQ(whole.depth.height, masked.depth.height);
  // Picture row of an atlas row: the picture's top sits on the ground's
  // pixel grid, its anchor on the crater position rounded to a whole pixel.
  const int picture_top = static_cast<int>(std::nearbyint(40.0 * 40 * 0.85 - flat.picture.height() * flat.anchor.y));
  EXPECT_EQ(picture_top, flat.offset_y);
  int kept = 0, dropped = 0;
  for (int row = 0; row < whole.depth.height; ++row) {
    const int picture_row = whole.top + row - picture_top;
    for (int col = 0; col < whole.depth.width; ++col) {
      if (!std::isfinite(whole.depth.at(col, row))) continue;
      if (picture_row < half) {
        ASSERT_EQ(masked.depth.at(col, row), whole.depth.at(col, row));
        ++kept;
      } else {
        ASSERT_EQ(masked.depth.at(col, row), -INFINITY);
        ++dropped;
      }
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(dropped, 0);
}

TEST(CraterOcclusionPlacement, HiddenPixelsLieUnderTheDrawnPictureWhateverTheCamerasFraction) {
  // A crater picture of visible and invisible pixels in a checkerboard,
  // squares of about 12 pixels once scaled: the rim hides the figure only
  // where the picture, as drawn, shows a pixel.
  const auto root = std::filesystem::temp_directory_path() / ("hollowmere-checker-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  auto checker = fixtures::picture(64, 64, {0, 0, 0, 0});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x + y) % 2 == 0) fixtures::set_pixel(checker, x, y, {255, 255, 255, 255});
  // Placed between pixels, so the picture's offset from the ground's origin
  // has a fraction that rounds apart from the camera's.
  const auto world = world_of(Json::array({steep_crater("bowl", 50.0113, 40.0133)}));
  DataRoot data(root);
  fixtures::save_png(checker, asset_paths::catalogue().CRATER_ARTWORKS.at("crater_ice"));
  testing::internal::CaptureStdout();
  const AngledCraterRenderer craters(world);
  const AngledCraterHeight height(craters);
  AngledCraterOcclusion occlusion(craters);
  testing::internal::GetCapturedStdout();
  std::filesystem::remove_all(root);

  const platform::Surface frame = figure();
  long long hidden_total = 0;
  // Behind the near rim, stepping the camera through fractions of a pixel.
  for (int step = 0; step < 8; ++step) {
    const Vec2 player{50.0 + step * 0.0031, 42.5 + step * 0.0037};
    SCOPED_TRACE(step);
    const AngledTopdownCamera camera(1280, 720, player);
    platform::Surface picture(1280, 720), scene(1280, 720);
    picture.fill(GROUND);
    scene.fill(GROUND);
    craters.draw(picture, camera);
    const Vec2 feet = height.player_point(camera, player);
    occlusion.draw_player(scene, camera, player, frame, {0.5, 1.0}, feet);
    const int left = static_cast<int>(std::nearbyint(feet.x - 10)), top = static_cast<int>(std::nearbyint(feet.y - 152));
    for (int y = top; y < top + 152; ++y)
      for (int x = left; x < left + 20; ++x)
        if (!white(scene, x, y)) {
          ++hidden_total;
          ASSERT_TRUE(white(picture, x, y)) << "hidden at " << x << "," << y << " where the picture shows nothing";
        }
  }
  EXPECT_GT(hidden_total, 100);
}

TEST_F(CraterOcclusion, AtlasOverTheRemainingBudgetIsRefused) {
  const auto& visual = *craters->visuals().craters()[0].second;
  const auto& flat = *craters->entry("bowl");
  const long long size = occlusion->cache_bytes();
  EXPECT_NO_THROW(rendering::crater_depth_atlas(visual, flat.picture.pixels_before_encoding(), flat.anchor, size));
  try {
    rendering::crater_depth_atlas(visual, flat.picture.pixels_before_encoding(), flat.anchor, size - 1);
    ADD_FAILURE() << "built over the budget";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Crater depth cache exceeds 128 MiB");
  }
}

TEST(CraterOcclusionProgress, ReportedBeforeEachCraterAndCancelStopsPreparation) {
  const auto world = world_of(Json::array({steep_crater("a", 30, 30), steep_crater("b", 70, 50)}));
  testing::internal::CaptureStdout();
  const AngledCraterRenderer craters(world);
  std::vector<std::pair<int, int>> calls;
  const AngledCraterOcclusion occlusion(craters, [&](int done, int total, long long, bool) {
    calls.emplace_back(done, total);
  });
  struct Cancelled {};
  bool cancelled = false;
  try {
    AngledCraterOcclusion stopped(craters, [&](int done, int, long long, bool) {
      if (done == 1) throw Cancelled{};
    });
  } catch (const Cancelled&) {
    cancelled = true;
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(occlusion.atlases().size(), 2u);
  EXPECT_TRUE(cancelled);
  // Only the completed preparation logged its record.
  EXPECT_EQ(log.find("[ANGLED CRATER DEPTH]"), log.rfind("[ANGLED CRATER DEPTH]"));
}

TEST(CraterVisuals, CampaignCratersBuildAndShareTheirPicture) {
  const auto world = levels::build_level_world(levels::load_level("maps/campaign.level.json"));
  const rendering::LevelVisuals visuals(world);
  ASSERT_EQ(visuals.craters().size(), world.crater_records.size());
  std::map<std::string, const platform::Image*> pictures;
  for (const auto& [object, visual] : visuals.craters()) {
    EXPECT_EQ(object->kind, levels::ObjectKind::Crater);
    const auto [it, fresh] = pictures.emplace(object->artwork, visual->image.get());
    EXPECT_EQ(it->second, visual->image.get()) << "loaded twice: " << object->artwork;
  }
}

TEST(CraterScene, AngledRendererLowersTheAstronautIntoTheBowlAndHidesItsLegsBehindTheNearRim) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto world = std::make_shared<levels::LevelWorld>(world_of(Json::array({steep_crater("bowl", 50, 40)})));
  const struct {
    const char* name;
    Vec2 at;
    bool legs_hidden;
  } cases[] = {
      {"on the floor behind the near rim", {50, 42.5}, true},
      {"in the middle of the bowl", {50, 40}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto player = std::make_shared<entities::LevelPlayer>(c.at, 3.0, 0.45);
    platform::Surface screen(1280, 720);
    testing::internal::CaptureStdout();
    auto renderer_ptr = fixtures::angled_renderer(screen, world, player);
    auto& renderer = *renderer_ptr;
    renderer.draw(screen, {});
    // The crater alone, as the scene shows it where the figure is not.
    platform::Surface bare(1280, 720);
    bare.fill(GROUND);
    const AngledCraterRenderer craters(*world);
    craters.draw(bare, renderer.angled_camera());
    const Vec2 feet = AngledCraterHeight(craters).player_point(renderer.angled_camera(), c.at);
    testing::internal::GetCapturedStdout();
    // The picture is opaque around the figure, so ground never shows through.
    int figure_pixels = 0;
    const int fx = static_cast<int>(std::nearbyint(feet.x)), fy = static_cast<int>(std::nearbyint(feet.y));
    for (int y = fy - 40; y < fy; ++y)
      for (int x = fx - 40; x < fx + 40; ++x) {
        const auto a = screen.pixel(x, y), b = bare.pixel(x, y);
        figure_pixels += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    if (c.legs_hidden)
      EXPECT_EQ(figure_pixels, 0);
    else
      EXPECT_GT(figure_pixels, 100);
  }
}

TEST(CraterPictures, SettledOnTheGroundTheyLookAsIfBlendedOverItEachFrame) {
  // Two overlapping craters, so the later one must carry the earlier one inside it.
  const auto world = world_of(Json::array({steep_crater("a", 40, 30), steep_crater("b", 47, 33)}));
  AngledCraterRenderer blended(world);
  AngledCraterRenderer settled(world);
  // A ground with a pattern in both directions, smaller than the screen, so
  // it tiles and any misplacement of the baked ground shows.
  platform::Surface ground(97, 61);
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x)
      ground.row(y)[x] = platform::Surface::pack({std::uint8_t(x * 2), std::uint8_t(y * 4), std::uint8_t(x ^ y), 255});
  ground.set_opaque_copy();
  settled.settle_on_ground(ground);
  ASSERT_TRUE(settled.entries()[0].on_ground.valid());
  ASSERT_TRUE(settled.entries()[1].on_ground.valid());

  // Camera places on whole pixels, and between them where rounding the
  // origin and the picture's offset apart differs from rounding their sum.
  for (Vec2 at : {Vec2{43.0, 31.0}, Vec2{44.2075, 32.0}, Vec2{43.0137, 31.0161}, Vec2{44.2, 32.0149}}) {
    const AngledTopdownCamera camera(1280, 720, at);
    auto paint = [&](const AngledCraterRenderer& craters) {
      platform::Surface screen(1280, 720);
      const Vec2 origin = camera.project({0, 0});
      for (auto [x, y] : rendering::ground_tile_origins(static_cast<int>(std::nearbyint(origin.x)),
                                                        static_cast<int>(std::nearbyint(origin.y)), 97, 61,
                                                        screen.clip_rect()))
        screen.blit(ground, x, y);
      craters.draw(screen, camera);
      return platform::Image::from_surface(screen);
    };
    const platform::Image a = paint(blended), b = paint(settled);
    long long differing = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (std::memcmp(a.pixel(x, y), b.pixel(x, y), 3) != 0) ++differing;
    EXPECT_EQ(differing, 0) << at.x << ", " << at.y;

    // Copied in one pass, row by row, the frame is the same to the byte as
    // the tiles and the settled craters drawn one over the other, inside a
    // clip rectangle too; craters not settled are blended over the ground.
    for (const platform::Rect clip : {platform::Rect{0, 0, 1280, 720}, platform::Rect{517, 203, 389, 301}}) {
      for (const AngledCraterRenderer* craters : {&settled, &blended}) {
        platform::Surface expected(1280, 720), actual(1280, 720);
        expected.fill({1, 2, 3, 4});
        actual.fill({1, 2, 3, 4});
        {
          platform::ClipScope e(expected, clip), g(actual, clip);
          const Vec2 origin = camera.project({0, 0});
          for (auto [x, y] : rendering::ground_tile_origins(static_cast<int>(std::nearbyint(origin.x)),
                                                            static_cast<int>(std::nearbyint(origin.y)), 97, 61, clip))
            expected.blit(ground, x, y);
          craters->draw(expected, camera);
          craters->draw_with_ground(actual, camera, ground);
        }
        long long changed = 0;
        for (int y = 0; y < 720; ++y)
          for (int x = 0; x < 1280; ++x) changed += actual.row(y)[x] != expected.row(y)[x];
        EXPECT_EQ(changed, 0) << at.x << ", " << at.y << (craters == &settled ? " settled" : " blended")
                              << " clip " << clip.x;
      }
    }
  }
}
