/*
 * Checks a sprite that picks its picture from the distance walked and the input direction, then
 * scales it to a height in metres. Each test writes small PNG frames to a temporary folder, builds
 * the sprite from them and feeds it positions step by step, as the distance comes from the change
 * between calls. The results are read back as frame keys, phase, facing, rectangles and pixels.
 * Files must be written before the sprite is constructed, because loading and its errors happen
 * there.
 */
#include "rendering/animated_sprite.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/image_files.hpp"
#include "support/process_runner.hpp"

using rendering::AnimatedDirectionalSprite;
using rendering::SpriteOptions;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// The back walk names have no underscore before the digit, unlike the front ones. options() sets
// none of the back paths.
const char* const FILES[] = {"idle_left.png",        "idle_right.png",        "walk_left_1.png",
                             "walk_left_2.png",      "walk_right_1.png",      "walk_right_2.png",
                             "idle_left_back.png",   "idle_right_back.png",   "walk_left_back1.png",
                             "walk_left_back2.png",  "walk_right_back1.png",  "walk_right_back2.png"};

// Twelve 10×20 frames, each a different grey, in one folder.
class SpriteFrames : public testing::Test {
 protected:
  void SetUp() override {
    // Red runs from 20 to 130 in steps of 10 over the twelve files, so it stays within a byte and
    // no two frames look the same.
    int shade = 20;
    for (const char* name : FILES) {
      fixtures::save_png(fixtures::picture(10, 20, {std::uint8_t(shade), 0, 0, 255}), dir / name);
      shade += 10;
    }
  }

  // Returns a new value at each call, so a test can spoil one field without affecting the next
  // sprite.
  SpriteOptions options() const {
    SpriteOptions o;
    o.idle_left = dir / "idle_left.png";
    o.idle_right = dir / "idle_right.png";
    o.walk_left = {dir / "walk_left_1.png", dir / "walk_left_2.png"};
    o.walk_right = {dir / "walk_right_1.png", dir / "walk_right_2.png"};
    o.world_height = 3.8;
    // One step of the walk; a full cycle has two, so it repeats after 1.5 m.
    o.frame_distance = 0.75;
    return o;
  }

  // gtest makes a new fixture for each test and SetUp writes the twelve frames again, so a test
  // may overwrite them.
  test_support::TempDir dir;
};

// Walks in small steps along `step` and returns the key after each step.
std::vector<std::string> walk(AnimatedDirectionalSprite& sprite, Vec2& at, Vec2 step, int steps) {
  std::vector<std::string> keys;
  // The step must not be zero, or the direction below would be a division by zero. The caller's
  // position is moved along, so successive walks join up without a jump.
  const double len = std::hypot(step.x, step.y);
  for (int i = 0; i < steps; ++i) {
    at = {at.x + step.x, at.y + step.y};
    sprite.update(1.0 / 60, {step.x / len, step.y / len}, at);
    keys.push_back(sprite.frame_key());
  }
  return keys;
}

}  // namespace

TEST_F(SpriteFrames, WalkCycleFollowsDistanceWithStandingPoseAtEachStepEnd) {
  AnimatedDirectionalSprite sprite(options());
  Vec2 at{5, 5};
  sprite.reset(at);
  EXPECT_EQ(sprite.frame_key(), "idle_right");
  // 0.05 m per frame: cycle of 1.5 m = 30 frames.
  const auto keys = walk(sprite, at, {0.05, 0}, 31);
  struct Case {
    int frame;  // keys[frame] is after (frame + 1) · 0.05 m
    const char* key;
  };
  // The standing pose begins between 0.55 and 0.60 m, and again 0.75 m later, between 1.30 and
  // 1.35 m. Frame 30 is at 1.55 m, which is 0.05 m into the second cycle. Frames 14 and 29,
  // exactly on 0.75 and 1.5 m, are not in the table.
  for (const Case& c : {Case{0, "walk_right_0"}, Case{10, "walk_right_0"}, Case{11, "idle_right"},
                        Case{13, "idle_right"}, Case{15, "walk_right_1"}, Case{25, "walk_right_1"},
                        Case{26, "idle_right"}, Case{28, "idle_right"}, Case{30, "walk_right_0"}})
    EXPECT_EQ(keys[c.frame], c.key) << "after " << (c.frame + 1) * 0.05 << " m";
  EXPECT_TRUE(sprite.is_moving());
}

TEST_F(SpriteFrames, WithoutIdleInsertionTheWalkFramesAlternateEveryStep) {
  auto o = options();
  o.insert_idle = false;
  AnimatedDirectionalSprite sprite(o);
  Vec2 at{0, 0};
  sprite.reset(at);
  // Index 13 is at 0.70 m and still shows frame 0; index 14 reaches 0.75 m and switches. Index 29
  // reaches 1.5 m and starts the cycle over.
  const auto keys = walk(sprite, at, {0.05, 0}, 30);
  // 0.05 m per frame: frame 1 from 0.75 m, frame 0 again from 1.5 m.
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(keys[i], i < 14 || i == 29 ? "walk_right_0" : "walk_right_1") << i;
}

TEST_F(SpriteFrames, FacingFollowsInputAndNorthShowsTheBackOfTheLastSide) {
  AnimatedDirectionalSprite sprite(options());
  Vec2 at{5, 5};
  sprite.reset(at);
  // Pressing into a wall: turns, stays idle.
  sprite.update(1.0 / 60, {-1, 0}, at);
  // The position didn't change, so the input turns the sprite but doesn't start the walk.
  EXPECT_EQ(sprite.frame_key(), "idle_left");
  EXPECT_FALSE(sprite.is_moving());

  // North is negative y. Index 12 is at 0.65 m, in the standing part of the first step, and index
  // 20 at 1.05 m, in the second step.
  const auto north = walk(sprite, at, {0, -0.05}, 30);
  EXPECT_EQ(north[0], "walk_left_back_0");
  EXPECT_EQ(north[12], "idle_left_back");
  EXPECT_EQ(north[20], "walk_left_back_1");
  // Walking south brings the front view back but keeps the left side, as the input has no east or
  // west part.
  const auto south = walk(sprite, at, {0, 0.05}, 2);
  EXPECT_EQ(sprite.facing(), "left");
  EXPECT_THAT(south.back(), testing::StartsWith("walk_left_"));
  // A diagonal sets both parts at once: east picks the right side and north picks the back.
  walk(sprite, at, {0.05, -0.05}, 1);
  EXPECT_EQ(sprite.facing(), "right_back");

  auto o = options();
  o.enable_back = false;
  AnimatedDirectionalSprite front_only(o);
  // With back views off, pure north input leaves the facing as it was, here the initial right.
  front_only.update(1.0 / 60, {0, -1}, at);
  EXPECT_EQ(front_only.facing(), "right");
}

TEST_F(SpriteFrames, TeleportsAndZeroTimeStepsRestartTheCycle) {
  AnimatedDirectionalSprite sprite(options());
  Vec2 at{0, 0};
  sprite.reset(at);
  walk(sprite, at, {0.05, 0}, 5);
  ASSERT_TRUE(sprite.is_moving());

  // 6.5 m in one update counts as being placed elsewhere, not walked. The limit therefore lies
  // above the 5.9 m accepted further down and no higher than 6.5 m.
  at = {at.x + 6.5, at.y};
  sprite.update(1.0 / 60, {1, 0}, at);
  EXPECT_FALSE(sprite.is_moving());
  EXPECT_EQ(sprite.frame_key(), "idle_right");
  // The next step counts from the placed position.
  walk(sprite, at, {0.05, 0}, 1);
  // Had the old position been kept, the jump would have been added to the phase; 0.05 shows that
  // only the last step counts.
  EXPECT_NEAR(sprite.phase(), 0.05, 1e-9);

  // This passes a position 0.05 m ahead without changing at. The later update to at.x + 5.95 is
  // therefore 5.9 m from the last position the sprite was given.
  sprite.update(0.0, {1, 0}, {at.x + 0.05, at.y});
  EXPECT_FALSE(sprite.is_moving());
  EXPECT_EQ(sprite.phase(), 0.0);

  // 5.9 m in one frame is still a walk.
  sprite.update(1.0 / 60, {1, 0}, {at.x + 5.95, at.y});
  EXPECT_TRUE(sprite.is_moving());

  // The inner try checks the message and rethrows, so that EXPECT_THROW still sees the exception
  // and checks its type.
  EXPECT_THROW(
      try { sprite.update(NAN, {1, 0}, at); } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Animation dt must be finite");
        throw;
      },
      std::invalid_argument);
}

TEST_F(SpriteFrames, BadConfigurationsAndFramesAreRefusedWithTheirMessages) {
  struct Case {
    const char* name;
    std::function<void(SpriteOptions&)> change;
    // Null where the text contains a path known only at run time; the loop then picks the expected
    // message by the case's name.
    const char* message;
  };
  const fs::path blank = dir / "blank.png";
  // Alpha 7 is not zero, yet the frame must be refused as fully transparent, so very faint pixels
  // don't count as a figure.
  fixtures::save_png(fixtures::picture(10, 20, {255, 255, 255, 7}), blank);
  const fs::path wide = dir / "wide.png";
  fixtures::save_png(fixtures::picture(12, 20, {9, 9, 9, 255}), wide);
  // The file exists but can't be decoded, and it is reported with the same "not found" wording as
  // an absent one. The temporary stream closes at the end of the statement, before the file is
  // read.
  const fs::path garbage = dir / "garbage.png";
  { std::ofstream(garbage) << "not a picture"; }
  const std::string missing_a = (dir / "gone_a.png").string(), missing_b = (dir / "gone_b.png").string();

  const Case cases[] = {
      {"zero height", [](SpriteOptions& o) { o.world_height = 0; }, "world_height and frame_distance must be positive and finite"},
      {"nan distance", [](SpriteOptions& o) { o.frame_distance = NAN; }, "world_height and frame_distance must be positive and finite"},
      {"three walk frames", [](SpriteOptions& o) { o.walk_left.push_back(o.walk_left[0]); }, "Exactly two walk frames per direction are required"},
      {"one back frame", [](SpriteOptions& o) { o.walk_right_back = {o.walk_right[0]}; }, "Exactly two back-walk frames per direction are required"},
      {"idle fraction 1", [](SpriteOptions& o) { o.idle_fraction = 1.0; }, "idle_fraction must be in [0, 1)"},
      {"idle fraction negative", [](SpriteOptions& o) { o.idle_fraction = -0.1; }, "idle_fraction must be in [0, 1)"},
      {"missing files listed together",
       [&](SpriteOptions& o) { o.walk_left = {missing_a, missing_b}; },
       nullptr},
      {"unreadable", [&](SpriteOptions& o) { o.idle_right = garbage; }, nullptr},
      {"transparent", [&](SpriteOptions& o) { o.idle_left = blank; }, nullptr},
      {"strict canvas", [&](SpriteOptions& o) { o.walk_right[1] = wide; o.strict_canvas = true; },
       "All animation frames must have identical canvas dimensions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = options();
    c.change(o);
    // Stays empty if the constructor accepts the options, so a missing refusal fails the
    // comparison below.
    std::string what;
    try {
      AnimatedDirectionalSprite sprite(o);
    } catch (const std::exception& e) {
      what = e.what();
    }
    if (c.message) EXPECT_EQ(what, c.message);
    else if (std::string(c.name) == "missing files listed together")
      EXPECT_EQ(what, "Player frames not found:\n" + missing_a + "\n" + missing_b);
    else if (std::string(c.name) == "unreadable")
      EXPECT_EQ(what, "Player frame not found: " + garbage.string());
    else
      EXPECT_EQ(what, "Player frame is fully transparent: " + blank.string());
  }
  // Differing canvases are fine unless strict.
  auto o = options();
  // The same 12-pixel-wide frame that the strict case refuses among 10-pixel ones.
  o.walk_right[1] = wide;
  EXPECT_NO_THROW(AnimatedDirectionalSprite{o});
}

TEST_F(SpriteFrames, TheWholeCanvasIsScaledToTheWorldHeightWithItsFeetOnTheGroundPoint) {
  // The figure fills only the lower half of this canvas, so it is drawn half as tall.
  platform::Image tall = fixtures::picture(10, 20, {0, 0, 0, 0});
  for (int y = 10; y < 20; ++y)
    for (int x = 0; x < 10; ++x) fixtures::set_pixel(tall, x, y, {200, 100, 50, 255});
  fixtures::save_png(tall, dir / "idle_right.png");
  AnimatedDirectionalSprite sprite(options());
  sprite.reset(Vec2{0, 0});

  // The point is the middle of the bottom edge. The width is 152 · 10/20 = 76, so x is 100 − 38 =
  // 62 and y is 200 − 152 = 48.
  const platform::Rect rect = sprite.frame_rect({100, 200}, 40);
  EXPECT_EQ(rect.h, 152);  // 3.8 m at 40 px/m
  EXPECT_EQ(rect.w, 76);
  EXPECT_EQ(rect.x, 62);
  EXPECT_EQ(rect.y, 48);

  platform::Surface screen(200, 220);
  sprite.draw(screen, {100, 200}, 40);
  // The rectangle's bottom edge, 200, is exclusive, so the last drawn row is 199. The visible half
  // is 76 pixels tall and covers rows 124 to 199, which makes row 123 the first empty one above
  // it.
  EXPECT_EQ(screen.pixel(100, 199).r, 200);  // just above the feet
  EXPECT_EQ(screen.pixel(100, 200).a, 0);    // below the feet
  EXPECT_EQ(screen.pixel(100, 200 - 77).a, 0);  // the empty upper half

  // Tiny scales still give at least 2×2; a repeated size reuses the scaled frame.
  EXPECT_EQ(sprite.frame_rect({0, 0}, 0.01).h, 2);
  // Comparing addresses shows that the second call returns the same surface and not an equal copy.
  const platform::Surface* first = &sprite.scaled_frame(40);
  EXPECT_EQ(&sprite.scaled_frame(40), first);
  EXPECT_EQ(sprite.scaled_frame(20).height(), 76);
}

TEST_F(SpriteFrames, FramesConvertedAheadHaveTheSizeEachStepDraws) {
  // Frames of other shapes than the standing one.
  fixtures::save_png(fixtures::picture(16, 20, {90, 0, 0, 255}), dir / "walk_right_1.png");
  fixtures::save_png(fixtures::picture(7, 20, {95, 0, 0, 255}), dir / "walk_right_2.png");
  AnimatedDirectionalSprite sprite(options());
  sprite.reset(Vec2{0, 0});
  // Prepared at the scale the loop draws with, so the sizes checked there are those of the frames
  // converted ahead.
  sprite.prepare(40);
  Vec2 at{0, 0};
  std::set<int> widths;
  // 120 steps of 0.05 m are 6 m, or four full cycles, so both walking poses and the standing one
  // come up repeatedly.
  for (int i = 0; i < 120; ++i) {
    walk(sprite, at, {0.05, 0}, 1);
    const platform::Rect rect = sprite.frame_rect({0, 0}, 40);
    const platform::Surface& frame = sprite.scaled_frame(40);
    ASSERT_EQ(frame.width(), rect.w) << sprite.frame_key();
    ASSERT_EQ(frame.height(), rect.h) << sprite.frame_key();
    widths.insert(rect.w);
  }
  // Each width follows its own canvas: 152 · 10/20 = 76, 152 · 16/20 = 121.6 rounded to 122, and
  // 152 · 7/20 = 53.2 rounded to 53.
  EXPECT_EQ(widths, (std::set<int>{76, 122, 53}));  // standing, first and second step at 152 px tall
}
