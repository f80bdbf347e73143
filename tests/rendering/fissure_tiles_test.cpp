// The angled view's fissure tile cache: tiles rebuilt into one picture equal
// a single rasterisation of the whole fissure, the danger tiles sit exactly on
// the dark pixels, drawing switches the red overlay, preparation happens once
// and can be cancelled, and a level whose spawn touches a fissure refuses to
// start.

#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/process_exit.hpp"
#include "core/settings.hpp"
#include "levels/fissure_hazards.hpp"
#include "levels/level_world.hpp"
#include "platform/display.hpp"
#include "platform/image.hpp"
#include "rendering/angled_fissure_renderer.hpp"
#include "rendering/angled_renderer.hpp"
#include "support/game_run.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"
#include "support/log_records.hpp"

namespace {

namespace fs = std::filesystem;
using rendering::AngledFissureRenderer;
using rendering::FissureTile;
using testing::HasSubstr;
using testing::Not;

using Rgba = std::array<std::uint8_t, 4>;

constexpr double SX = settings::PIXELS_PER_METER;                            // 40
constexpr double SY = settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE;  // 34
constexpr int TILE = AngledFissureRenderer::TILE_SIZE;

constexpr Rgba DUST{150, 140, 130, 255};
constexpr Rgba CRACK{20, 20, 30, 255};
constexpr Rgba HAZE{200, 100, 50, 51};  // partly transparent, not dark
constexpr Rgba CLEAR{0, 0, 0, 0};
constexpr Rgba RED{255, 40, 30, 153};  // the danger overlay, straight alpha

Rgba at(const platform::Image& image, int x, int y) {
  const std::uint8_t* p = image.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// A picture of world-anchored pixels starting at (left, top).
struct Canvas {
  int left = 0, top = 0;
  platform::Image image;

  std::optional<Rgba> pixel(int world_x, int world_y) const {
    const int x = world_x - left, y = world_y - top;
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return std::nullopt;
    return at(image, x, y);
  }
};

// Copies every tile into one canvas; a tile reaching past the canvas fails.
// Must run before the tiles are first drawn (a drawn tile is run-length
// encoded and its pixels are no longer readable).
Canvas compose(const std::vector<FissureTile>& tiles, int left, int top, int width, int height) {
  Canvas canvas{left, top, platform::Image(width, height)};
  for (const FissureTile& tile : tiles) {
    const platform::Image pixels = platform::Image::from_surface(tile.image);
    const int x0 = tile.left - left, y0 = tile.top - top;
    if (x0 < 0 || y0 < 0 || x0 + pixels.width() > width || y0 + pixels.height() > height) {
      ADD_FAILURE() << "tile at (" << tile.left << ", " << tile.top << ") size " << pixels.width() << "x"
                    << pixels.height() << " reaches past the fissure's own area";
      continue;
    }
    for (int y = 0; y < pixels.height(); ++y)
      for (int x = 0; x < pixels.width(); ++x) std::copy_n(pixels.pixel(x, y), 4, canvas.image.pixel(x0 + x, y0 + y));
  }
  return canvas;
}

int count_mismatches(const platform::Image& a, const platform::Image& b, std::string& first) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (at(a, x, y) != at(b, x, y) && count++ == 0) first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return count;
}

using fixtures::save_png;

// The fissure used throughout: 16 × 8 texels laid on 32 × 16 m (2 m texels),
// turned by 30° and centred 10 m from the west edge, so its west end is cut
// off by the world. Its middle half is fully transparent; each end is dust
// with a few dark (dangerous) texels and one hazy texel.
constexpr int TEX_W = 16, TEX_H = 8;
constexpr double ROTATION = 30.0;
const Vec2 CENTRE{10.0, 40.0};
const Vec2 GROUND_SIZE{32.0, 16.0};

Rgba texel(int i, int j) {
  if (i >= 4 && i < 12) return CLEAR;
  if (i == 3 && j >= 2 && j < 6) return CRACK;
  if ((i == 13 || i == 14) && (j == 3 || j == 4)) return CRACK;
  if (i == 15 && j == 0) return HAZE;
  return DUST;
}

// World position of a texture point of that fissure.
Vec2 world_of_uv(double u, double v) {
  const double c = std::cos(ROTATION * M_PI / 180.0), s = std::sin(ROTATION * M_PI / 180.0);
  const double x = (u - 0.5) * GROUND_SIZE.x, y = (v - 0.5) * GROUND_SIZE.y;
  return {CENTRE.x + x * c - y * s, CENTRE.y + x * s + y * c};
}

// A data root of its own per test with a catalogue over it, and a
// 100 × 80 m world.
class FissureTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("hollowmere-tiles-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    catalogue = std::make_unique<asset_paths::Catalogue>(root);
    world.width = 100.0;
    world.height = 80.0;
    world.level.fall.mask_dilation_m = levels::Json(0.0);  // danger = the dark texels themselves
  }
  void TearDown() override { fs::remove_all(root); }

  void artwork(const platform::Image& image) { save_png(image, catalogue->FISSURE_ARTWORKS.at("fissure")); }

  void fissure(const std::string& label, Vec2 position, Vec2 size, double rotation) {
    auto record = std::make_shared<levels::FissureObject>();
    record->id = levels::Json("id-" + label);
    record->label = levels::Json(label);
    record->type = levels::Json("fissure");
    record->position = levels::Json::array({position.x, position.y});
    record->size = levels::Json::array({size.x, size.y});
    record->rotation_degrees = levels::Json(rotation);
    world.fissure_records.push_back(record);
  }

  // The standard fissure above, built into a layer.
  void build_standard() {
    platform::Image image(TEX_W, TEX_H);
    for (int j = 0; j < TEX_H; ++j)
      for (int i = 0; i < TEX_W; ++i) {
        const Rgba c = texel(i, j);
        std::copy(c.begin(), c.end(), image.pixel(i, j));
      }
    artwork(image);
    fissure("Rift", CENTRE, GROUND_SIZE, ROTATION);
    build();
  }

  void build() {
    testing::internal::CaptureStdout();
    fissures = std::make_unique<levels::LevelFissures>(world, *catalogue);
    testing::internal::GetCapturedStdout();
  }

  const levels::FissureItem& item() const { return fissures->layer.items.at(0); }

  // The item's vertex box in world-anchored pixels, rounded outward.
  std::array<int, 4> pixel_box() const {
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const auto& v : item().geometry.vertices) {
      min_x = std::min(min_x, v[0]), max_x = std::max(max_x, v[0]);
      min_y = std::min(min_y, v[1]), max_y = std::max(max_y, v[1]);
    }
    const int x0 = int(std::floor(min_x * SX)), y0 = int(std::floor(min_y * SY));
    return {x0, y0, int(std::ceil(max_x * SX)) - x0, int(std::ceil(max_y * SY)) - y0};
  }

  // Prepares quietly, keeping what was printed, and records every progress report.
  std::vector<std::tuple<int, int, long long, bool>> prepare(AngledFissureRenderer& tiles,
                                                             const levels::FissureLayer& layer) {
    std::vector<std::tuple<int, int, long long, bool>> calls;
    testing::internal::CaptureStdout();
    try {
      tiles.prepare(layer, [&](int done, int total, long long bytes, bool forced) {
        calls.emplace_back(done, total, bytes, forced);
      });
    } catch (...) {
      testing::internal::GetCapturedStdout();
      throw;
    }
    printed = testing::internal::GetCapturedStdout();
    return calls;
  }

  std::string printed;
  fs::path root;
  std::unique_ptr<asset_paths::Catalogue> catalogue;
  levels::LevelWorld world;
  std::unique_ptr<levels::LevelFissures> fissures;
};

}  // namespace

// ---------------------------------------------------------------------------
// Tiles against one rasterisation of the whole fissure

TEST_F(FissureTiles, PlainTilesRebuildTheClippedFissureExactlyAndOnlyInsideTheWorld) {
  build_standard();
  AngledFissureRenderer tiles;
  prepare(tiles, fissures->layer);
  const auto [x0, y0, w, h] = pixel_box();
  ASSERT_EQ(x0, 0) << "the fixture's fissure should be cut by the west edge";

  // One big rasterisation of the whole item against the tiles put together.
  platform::Surface whole(w, h);
  rendering::rasterise_item(whole, item().geometry, *item().texture, SX, SY, x0, y0);
  const platform::Image reference = platform::Image::from_surface(whole);
  const Canvas plain = compose(tiles.plain_tiles(), x0, y0, w, h);
  std::string first;
  EXPECT_EQ(count_mismatches(plain.image, reference, first), 0) << "first differing pixel " << first;

  // Independently of the rasteriser: the pixel under each texel's centre
  // shows that texel (straight alpha), as long as it lies in the world.
  int checked = 0;
  for (int j = 0; j < TEX_H; ++j)
    for (int i = 0; i < TEX_W; ++i) {
      const Vec2 p = world_of_uv((i + 0.5) / TEX_W, (j + 0.5) / TEX_H);
      if (p.x < 0.1) continue;
      SCOPED_TRACE(testing::Message() << "texel " << i << ", " << j);
      EXPECT_EQ(plain.pixel(int(std::floor(p.x * SX)), int(std::floor(p.y * SY))), texel(i, j));
      ++checked;
    }
  EXPECT_GT(checked, 80);
  EXPECT_LT(checked, TEX_W * TEX_H);  // some texels are west of the world

  // Every tile is cropped to its visible pixels, lies in one 256-pixel cell
  // and inside the world rectangle; the cells kept are exactly those where
  // the fissure shows anything, so the transparent middle leaves a hole.
  const int world_w = int(std::lround(world.width * SX)), world_h = int(std::lround(world.height * SY));
  std::set<std::pair<int, int>> kept, visible;
  for (const FissureTile& tile : tiles.plain_tiles()) {
    const platform::Image pixels = platform::Image::from_surface(tile.image);
    SCOPED_TRACE(testing::Message() << "tile at " << tile.left << ", " << tile.top);
    EXPECT_GE(tile.left, 0);
    EXPECT_GE(tile.top, 0);
    EXPECT_LE(tile.left + pixels.width(), world_w);
    EXPECT_LE(tile.top + pixels.height(), world_h);
    EXPECT_EQ((tile.left + pixels.width() - 1) / TILE, tile.left / TILE);
    EXPECT_EQ((tile.top + pixels.height() - 1) / TILE, tile.top / TILE);
    const auto box = pixels.alpha_bounds(1);
    ASSERT_TRUE(box);
    EXPECT_EQ(std::make_tuple(box->x, box->y, box->w, box->h), std::make_tuple(0, 0, pixels.width(), pixels.height()));
    EXPECT_TRUE(kept.emplace(tile.left / TILE, tile.top / TILE).second) << "two tiles in one cell";
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (reference.alpha(x, y) > 0) visible.emplace((x0 + x) / TILE, (y0 + y) / TILE);
  EXPECT_EQ(kept, visible);

  // The cell (1, 5) lies wholly inside the fissure's transparent middle.
  const auto& transform = fissures->layer.hazards.at(0).transform();
  for (const Vec2 corner : {Vec2{1.0 * TILE / SX, 5.0 * TILE / SY}, Vec2{2.0 * TILE / SX, 5.0 * TILE / SY},
                            Vec2{1.0 * TILE / SX, 6.0 * TILE / SY}, Vec2{2.0 * TILE / SX, 6.0 * TILE / SY}}) {
    const Vec2 uv = transform.world_to_uv(corner);
    ASSERT_TRUE(uv.x > 4.0 / TEX_W && uv.x < 12.0 / TEX_W && uv.y > 0.0 && uv.y < 1.0) << uv.x << ", " << uv.y;
  }
  EXPECT_EQ(kept.count({1, 5}), 0u);

  long long bytes = 0;
  for (const auto* list : {&tiles.plain_tiles(), &tiles.danger_tiles()})
    for (const FissureTile& tile : *list) bytes += static_cast<long long>(tile.image.sdl_pitch()) * tile.image.height();
  EXPECT_EQ(tiles.stats().normal_tiles, int(tiles.plain_tiles().size()));
  EXPECT_EQ(tiles.stats().danger_tiles, int(tiles.danger_tiles().size()));
  EXPECT_EQ(tiles.stats().cache_bytes, bytes);

  // The preparation's record carries the same figures.
  const platform::Json record = test_support::logged_record(printed, "[ANGLED FISSURE CACHE]");
  EXPECT_EQ(test_support::record_keys(record),
            (std::vector<std::string>{"prepare_seconds", "normal_tiles", "danger_tiles", "cache_bytes"}));
  EXPECT_EQ(record["prepare_seconds"].get<double>(), tiles.stats().prepare_seconds);
  EXPECT_EQ(record["normal_tiles"], tiles.stats().normal_tiles);
  EXPECT_EQ(record["danger_tiles"], tiles.stats().danger_tiles);
  EXPECT_EQ(record["cache_bytes"], bytes);
}

TEST_F(FissureTiles, DangerTilesCoverExactlyTheDarkPixels) {
  build_standard();
  AngledFissureRenderer tiles;
  prepare(tiles, fissures->layer);
  const auto [x0, y0, w, h] = pixel_box();
  const Canvas plain = compose(tiles.plain_tiles(), x0, y0, w, h);
  const Canvas danger = compose(tiles.danger_tiles(), x0, y0, w, h);

  // Red lies exactly where the picture shows a dark texel, and nowhere else.
  int red = 0, wrong = 0;
  std::string first;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba d = at(danger.image, x, y);
      const bool dark = at(plain.image, x, y) == CRACK;
      red += d == RED;
      if (d != (dark ? RED : CLEAR) && wrong++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
    }
  EXPECT_EQ(wrong, 0) << "first wrong danger pixel at " << first;
  EXPECT_GT(red, 1000);
  for (const FissureTile& tile : tiles.danger_tiles()) {
    EXPECT_GE(tile.left, 0);
    EXPECT_GE(tile.top, 0);
  }
  // Both dark patches are inside the world: the one next to the cut west end
  // and the one in the east end.
  for (const Vec2 uv : {Vec2{3.5 / TEX_W, 4.0 / TEX_H}, Vec2{14.0 / TEX_W, 4.0 / TEX_H}}) {
    const Vec2 p = world_of_uv(uv.x, uv.y);
    EXPECT_EQ(danger.pixel(int(std::floor(p.x * SX)), int(std::floor(p.y * SY))), RED);
    EXPECT_TRUE(fissures->hit_disk(p, 0.0));
  }
}

TEST_F(FissureTiles, OverlaySwitchAddsRedOnlyOverDangerousPixels) {
  build_standard();
  AngledFissureRenderer tiles;
  prepare(tiles, fissures->layer);
  const auto [x0, y0, w, h] = pixel_box();
  const Canvas plain = compose(tiles.plain_tiles(), x0, y0, w, h);
  const Canvas danger = compose(tiles.danger_tiles(), x0, y0, w, h);

  // The camera on the fissure's centre puts it on the screen's centre; the
  // fissure reaches past the screen's east, north and south edges.
  constexpr int W = 1280, H = 720;
  const rendering::AngledTopdownCamera camera(W, H, CENTRE);
  const int ox = W / 2 - int(std::lround(CENTRE.x * SX)), oy = H / 2 - int(std::lround(CENTRE.y * SY));
  ASSERT_GT(x0 + w + ox, W);
  ASSERT_LT(y0 + oy, 0);
  ASSERT_GT(y0 + h + oy, H);
  const platform::Color background{10, 60, 200, 255};
  auto frame = [&](bool overlay) {
    platform::Surface screen(W, H);
    screen.fill(background);
    tiles.draw(screen, camera, fissures->layer, overlay);
    return platform::Image::from_surface(screen);
  };
  const platform::Image off = frame(false), on = frame(true);
  auto differs = [](Rgba a, Rgba b) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(int(a[k]) - int(b[k])) > 4) return true;
    return false;
  };
  const Rgba bg{background.r, background.g, background.b, 255};
  int painted = 0, reddened = 0, faults = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const Rgba a = at(off, x, y), b = at(on, x, y);
      const auto picture = plain.pixel(x - ox, y - oy);
      const auto red = danger.pixel(x - ox, y - oy);
      const bool shows = picture && (*picture)[3] > 0;
      const bool dangerous = red && (*red)[3] > 0;
      // Without the overlay: the picture where it is visible, nothing red.
      const bool ok_off = differs(a, bg) == shows && int(a[0]) - int(a[1]) < 40;
      // With it: the same frame except on dangerous pixels, which turn red.
      const bool ok_on = dangerous ? (b[0] > a[0] + 60 && b[1] < a[1] + 30) : b == a;
      painted += shows;
      reddened += dangerous;
      if (!(ok_off && ok_on) && faults++ < 5)
        ADD_FAILURE() << "screen pixel " << x << ", " << y << (shows ? " (picture)" : "")
                      << (dangerous ? " (danger)" : "");
    }
  EXPECT_EQ(faults, 0);
  EXPECT_GT(painted, 10000);
  EXPECT_GT(reddened, 1000);

  // Drawing a layer that was not prepared is a programming error.
  const levels::FissureLayer other = fissures->layer;
  platform::Surface screen(W, H);
  try {
    tiles.draw(screen, camera, other, false);
    ADD_FAILURE() << "drawing an unprepared layer passed";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Call fissure_visual.prepare(screen, fissures.layer) during loading");
  }
}

TEST_F(FissureTiles, PreparationReportsProgressOnceForEachLayer) {
  build_standard();
  AngledFissureRenderer tiles;
  const auto calls = prepare(tiles, fissures->layer);

  // Candidates: every 256-pixel cell of the item's vertex box.
  const auto [x0, y0, w, h] = pixel_box();
  const int columns = (x0 + w + TILE - 1) / TILE - x0 / TILE, rows = (y0 + h + TILE - 1) / TILE - y0 / TILE;
  const int total = columns * rows;
  ASSERT_EQ(int(calls.size()), total + 2);
  EXPECT_EQ(calls.front(), std::make_tuple(0, total, 0LL, true));
  EXPECT_EQ(calls.back(), std::make_tuple(total, total, tiles.stats().cache_bytes, true));
  for (int i = 1; i <= total; ++i) {
    const auto [done, all, bytes, forced] = calls[std::size_t(i)];
    EXPECT_EQ(std::make_tuple(done, all, forced), std::make_tuple(i, total, false));
    EXPECT_GE(bytes, std::get<2>(calls[std::size_t(i - 1)]));
  }

  // The same layer again: nothing is reported and the tiles stay.
  const std::size_t plain = tiles.plain_tiles().size();
  const SDL_Surface* kept = tiles.plain_tiles().front().image.sdl();
  EXPECT_TRUE(prepare(tiles, fissures->layer).empty());
  EXPECT_EQ(tiles.plain_tiles().size(), plain);
  EXPECT_EQ(tiles.plain_tiles().front().image.sdl(), kept);

  // Another layer, even an equal one, is prepared anew.
  const levels::FissureLayer copy = fissures->layer;
  EXPECT_EQ(prepare(tiles, copy).size(), calls.size());
}

TEST_F(FissureTiles, CandidateLimitStopsPreparationBeforeAnyTileIsDrawn) {
  platform::Image image(4, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) std::copy(CRACK.begin(), CRACK.end(), image.pixel(x, y));
  artwork(image);
  world.width = 4000.0;
  world.height = 3000.0;
  struct Case {
    const char* name;
    std::vector<std::pair<Vec2, Vec2>> fissures;  // position, size
  };
  const Case cases[] = {
      // 625 × 399 cells.
      {"one fissure over the whole world", {{{2000.0, 1500.0}, {4000.0, 3000.0}}}},
      // 126 × 107 = 13482 cells each: under the limit alone, over it together.
      {"two fissures together", {{{500.0, 500.0}, {800.0, 800.0}}, {{2500.0, 1500.0}, {800.0, 800.0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.fissure_records.clear();
    for (std::size_t i = 0; i < c.fissures.size(); ++i)
      fissure("Huge" + std::to_string(i), c.fissures[i].first, c.fissures[i].second, 0.0);
    build();
    AngledFissureRenderer tiles;
    int reports = 0;
    try {
      tiles.prepare(fissures->layer, [&](int, int, long long, bool) { ++reports; });
      ADD_FAILURE() << "prepared";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Fissure cache exceeds candidate tile limit");
    }
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(tiles.plain_tiles().empty());
  }
}

// ---------------------------------------------------------------------------
// Wiring into the game

namespace {

// The fixture level with one fissure of the real artwork (90 × 16 m).
fixtures::Json level_with_fissure_at(Vec2 p) {
  return fixtures::level_document(fixtures::Json::array({fixtures::object("fissure", "rift", p.x, p.y)}));
}

// The dangerous point of the real artwork nearest to the fissure's centre
// (on a 0.25 m grid), as an offset from that centre.
std::optional<Vec2> dangerous_offset() {
  const Vec2 centre{50.0, 40.0};
  const levels::LevelWorld world = levels::build_level_world(levels::level_from_dict(level_with_fissure_at(centre)));
  testing::internal::CaptureStdout();
  const levels::LevelFissures probe(world);
  testing::internal::GetCapturedStdout();
  std::optional<Vec2> best;
  for (double dy = -8.0; dy <= 8.0; dy += 0.25)
    for (double dx = -45.0; dx <= 45.0; dx += 0.25)
      if ((!best || std::hypot(dx, dy) < std::hypot(best->x, best->y)) && probe.hit_disk(centre + Vec2{dx, dy}, 0.0))
        best = Vec2{dx, dy};
  return best;
}

}  // namespace

TEST(FissureTilesGame, SpawnOnAFissureRefusesToStart) {
  // The spawn and both other reference points are at (50, 40); the fissure
  // is placed so that one of its dangerous pixels lies under the spawn.
  const auto offset = dangerous_offset();
  ASSERT_TRUE(offset) << "the real fissure artwork has no dangerous pixel";
  const struct {
    const char* name;
    Vec2 fissure;
    int status;
    const char* log_line;
  } cases[] = {
      {"danger under the spawn", Vec2{50.0, 40.0} - *offset, 1, "spawn: overlaps fissure mask"},
      {"fissure well north of the spawn", {50.0, 15.0}, 0, "[LEVEL V3] All four reference disks validated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir app_data, files;
    const fs::path level = files / "rift.level.json";
    test_support::write_text(level, level_with_fissure_at(c.fissure).dump(2));
    const auto run = test_support::run_game(
        {"--headless", "--check", "--renderer", "angled-topdown", "--level", level.string()}, app_data.path());
    EXPECT_EQ(run.process.exit_status, c.status) << run.log;
    EXPECT_THAT(run.log, HasSubstr(c.log_line));
    EXPECT_THAT(run.log, HasSubstr("[ANGLED FISSURE CACHE]"));  // the real artwork was prepared
  }
}
