// Properties of the generated interface artwork that the drawing code relies
// on: where each picture is, its size and alpha, the vitals bars' fill
// geometry, the closing bars' clear middle, the plain dark areas text is
// drawn on, and the highlighted tab of each instrument frame.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "art/art_pictures.hpp"
#include "core/asset_paths.hpp"

namespace {

namespace fs = std::filesystem;

using Image = art_test::Picture;

Image load_art(const fs::path& path) { return art_test::load_picture(path); }

const asset_paths::Catalogue& cat() { return asset_paths::catalogue(); }
fs::path windows(const char* name) { return cat().WINDOWS_DIR / name; }
fs::path loading(const char* name) { return cat().LOADING_DIR / name; }
fs::path ui(const char* name) { return cat().UI_ASSETS_DIR / name; }
fs::path portrait(const char* name) { return cat().PORTRAITS_DIR / name; }

struct Rect {
  int x, y, w, h;
};

TEST(InterfaceArt, EveryPictureIsPresentWithItsSizeAndAlpha) {
  enum Alpha { Opaque, WithClear, Any };
  struct Case {
    fs::path path;
    int min_w, max_w, min_h, max_h;
    Alpha alpha;
  };
  const Case cases[] = {
      // Loaded without alpha or as the backmost layer: must be opaque.
      {loading("space.png"), 1280, 1280, 720, 720, Opaque},
      {cat().PAUSE_SCREEN_IMG, 1280, 1280, 720, 720, Opaque},
      {cat().GAME_OVER_SCREEN_IMG, 1280, 1280, 720, 720, Opaque},
      {cat().IMAGES_DIR / "ending_stay.png", 1280, 1280, 720, 720, Opaque},
      {cat().IMAGES_DIR / "ending_departure.png", 1280, 1280, 720, 720, Opaque},
      // Layers over the space picture.
      {loading("earth.png"), 1280, 1280, 720, 720, WithClear},
      {loading("moon.png"), 1280, 1280, 720, 720, WithClear},
      {loading("top_bar.png"), 1280, 1280, 720, 720, WithClear},
      {loading("bottom_bar.png"), 1280, 1280, 720, 720, WithClear},
      {cat().MENU_BUTTON_IMG, 368, 368, 52, 52, Any},
      // Vitals bars: scaled by min(0.48, (W - 36) / 1090).
      {windows("rover_durability_empty.png"), 1040, 1140, 100, 150, WithClear},
      {windows("rover_durability_full.png"), 1040, 1140, 100, 150, WithClear},
      {windows("oxygen_bar_empty.png"), 1040, 1140, 100, 150, WithClear},
      {windows("oxygen_bar_full.png"), 1040, 1140, 100, 150, WithClear},
      {windows("dialogue_background.png"), 1232, 1232, 300, 300, Any},
      {windows("dialogue_choice_top_left_active.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_top_left_inactive.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_top_right_active.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_top_right_inactive.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_bottom_left_active.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_bottom_left_inactive.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_bottom_right_active.png"), 492, 492, 60, 60, Any},
      {windows("dialogue_choice_bottom_right_inactive.png"), 492, 492, 60, 60, Any},
      {windows("OknoMessage.png"), 880, 880, 460, 460, Any},
      {ui("magnetic_frame.png"), 480, 480, 500, 500, Any},
      {ui("navigation_frame.png"), 480, 480, 500, 500, Any},
      {ui("manual_map_frame.png"), 480, 480, 500, 500, Any},
      {ui("manual_base_symbol.png"), 38, 76, 10, 100, WithClear},
      // Portraits are cropped to their visible pixels, then fitted to 358 x 360.
      {portrait("captain.png"), 300, 800, 300, 800, WithClear},
      {portrait("engineer.png"), 300, 800, 300, 800, WithClear},
      {portrait("researcher.png"), 300, 800, 300, 800, WithClear},
      {portrait("controller.png"), 300, 800, 300, 800, WithClear},
      {portrait("dore.png"), 300, 800, 300, 800, WithClear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    ASSERT_TRUE(fs::exists(c.path));
    Image img = load_art(c.path);
    ASSERT_GT(img.w, 0);
    art_test::expect_size_within(img, c.min_w, c.max_w, c.min_h, c.max_h);
    int opaque = 0, clear = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) opaque += img.alpha(x, y) == 255, clear += img.alpha(x, y) == 0;
    EXPECT_GT(opaque, 0) << "nothing solid";
    if (c.alpha == Opaque) {
      EXPECT_EQ(opaque, img.w * img.h);
    }
    if (c.alpha == WithClear) {
      EXPECT_GT(clear, 0);
    }
  }
}

TEST(InterfaceArt, VitalsBarsFillFromTheirStartColumnToTheRightEdge) {
  struct Case {
    const char *empty, *full;
    int fill_start;
  };
  const Case cases[] = {{"rover_durability_empty.png", "rover_durability_full.png", 154},
                        {"oxygen_bar_empty.png", "oxygen_bar_full.png", 118}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    Image empty = load_art(windows(c.empty)), full = load_art(windows(c.full));
    ASSERT_GT(empty.w, c.fill_start);
    // The full picture is scaled to the empty one's size: same canvas.
    ASSERT_EQ(empty.w, full.w);
    ASSERT_EQ(empty.h, full.h);
    // Left of the fill start (label and icon) only the empty picture shows,
    // so the two must agree there; from it to the last column the channel
    // lights up, and every column of it must change.
    for (int x = 0; x < empty.w; ++x) {
      int differing = 0;
      double gain = 0;
      for (int y = 0; y < empty.h; ++y) {
        differing += !empty.same(full, x, y);
        gain += full.luma(x, y) * full.alpha(x, y) - empty.luma(x, y) * empty.alpha(x, y);
      }
      if (x < c.fill_start) {
        ASSERT_EQ(differing, 0) << "column " << x;
      } else {
        ASSERT_GT(differing, 0) << "column " << x;
        ASSERT_GT(gain, 0) << "column " << x << " is not lit in the full picture";
      }
    }
  }
}

TEST(InterfaceArt, TitleMenuAreasStayClearOfTheLoadingLayers) {
  // With the bars closed both bar pictures cover the whole screen under the
  // title menu; the front Moon layer must not sit under the buttons either.
  struct Case {
    fs::path path;
    Rect clear;
  };
  const Rect middle{0, 100, 1280, 552};  // title, buttons, status line and volume track
  const Rect buttons{506, 381, 320, 174};
  const Case cases[] = {{loading("top_bar.png"), middle}, {loading("bottom_bar.png"), middle}, {loading("moon.png"), buttons}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    Image img = load_art(c.path);
    ASSERT_EQ(img.w, 1280);
    for (int y = c.clear.y; y < c.clear.y + c.clear.h; ++y)
      for (int x = c.clear.x; x < c.clear.x + c.clear.w; ++x) ASSERT_EQ(img.alpha(x, y), 0) << x << "," << y;
  }
  // Each bar has its band along its own edge.
  Image top = load_art(loading("top_bar.png")), bottom = load_art(loading("bottom_bar.png"));
  for (int x = 0; x < 1280; ++x) {
    ASSERT_EQ(top.alpha(x, 10), 255) << x;
    ASSERT_EQ(bottom.alpha(x, 710), 255) << x;
  }
  // The Earth bobs by up to 15 px: its layer needs a clear margin.
  Image earth = load_art(loading("earth.png"));
  for (int y : {0, 1, 14, 15, 704, 705, 719})
    for (int x = 0; x < earth.w; ++x) ASSERT_EQ(earth.alpha(x, y), 0) << x << "," << y;
}

TEST(InterfaceArt, TextAreasAreDarkAndPlain) {
  // Light text and buttons are drawn over these areas; bright or busy
  // artwork there would make them unreadable.
  struct Case {
    fs::path path;
    Rect area;
  };
  const Case cases[] = {
      {cat().PAUSE_SCREEN_IMG, {124, 218, 368, 446}},
      {windows("dialogue_background.png"), {99, 118, 998, 164}},
      {windows("OknoMessage.png"), {106, 83, 668, 312}},
      {windows("dialogue_choice_top_left_inactive.png"), {24, 16, 444, 28}},
      {windows("dialogue_choice_bottom_right_active.png"), {24, 16, 444, 28}},
      {cat().MENU_BUTTON_IMG, {30, 12, 308, 28}},
      {ui("magnetic_frame.png"), {40, 102, 402, 370}},
      {ui("navigation_frame.png"), {40, 106, 402, 367}},
      {ui("manual_map_frame.png"), {40, 104, 402, 370}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    Image img = load_art(c.path);
    ASSERT_GE(img.w, c.area.x + c.area.w);
    ASSERT_GE(img.h, c.area.y + c.area.h);
    double lo = 1, hi = 0;
    for (int y = c.area.y; y < c.area.y + c.area.h; ++y)
      for (int x = c.area.x; x < c.area.x + c.area.w; ++x) {
        ASSERT_GE(img.alpha(x, y), 200) << x << "," << y;
        lo = std::min(lo, img.luma(x, y)), hi = std::max(hi, img.luma(x, y));
      }
    EXPECT_LT(hi, 0.3);
    EXPECT_LT(hi - lo, 0.25);
  }
}

TEST(InterfaceArt, EachInstrumentFrameHighlightsItsOwnTab) {
  // Clicks at y 5-40 pick a tab by x: 36-84, 84-112, 112-145.
  const int edges[4] = {36, 84, 112, 145};
  const char* frames[3] = {"magnetic_frame.png", "navigation_frame.png", "manual_map_frame.png"};
  for (int active = 0; active < 3; ++active) {
    SCOPED_TRACE(frames[active]);
    Image img = load_art(ui(frames[active]));
    ASSERT_EQ(img.w, 480);
    double mean[3];
    for (int t = 0; t < 3; ++t) {
      double sum = 0;
      int n = 0;
      for (int y = 5; y < 40; ++y)
        for (int x = edges[t] + 2; x < edges[t + 1] - 2; ++x) sum += img.luma(x, y), ++n;
      mean[t] = sum / n;
    }
    for (int t = 0; t < 3; ++t)
      if (t != active) {
        EXPECT_GT(mean[active], mean[t] + 0.05) << "tab " << t;
      }
  }
}

TEST(InterfaceArt, PortraitsAreBustsCutOffAtTheBottom) {
  // The box frame hides the portrait's lower part, so the bust runs out of
  // the bottom edge; the background around the head is clear.
  for (const char* name : {"captain.png", "engineer.png", "researcher.png", "controller.png", "dore.png"}) {
    SCOPED_TRACE(name);
    Image img = load_art(portrait(name));
    ASSERT_GT(img.w, 0);
    int solid_bottom = 0;
    for (int x = 0; x < img.w; ++x) solid_bottom += img.alpha(x, img.h - 1) == 255;
    EXPECT_GT(solid_bottom, img.w / 3);
    EXPECT_EQ(img.alpha(0, 0), 0);
    EXPECT_EQ(img.alpha(img.w - 1, 0), 0);
  }
}

}  // namespace
