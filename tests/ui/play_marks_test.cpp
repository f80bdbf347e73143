#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/draw.hpp"
#include "ui/play_marks.hpp"
#include "ui/skin.hpp"

namespace play_overlays_test {

// A scene under the prompt with every value in each channel.
platform::Surface busy_scene() {
  platform::Surface s(1280, 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      s.row(y)[x] = platform::Surface::pack({std::uint8_t(x * 7 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y), 255});
  return s;
}

}  // namespace play_overlays_test

// The prompt's text is laid on its box once; the frame must be the one the
// box and the text blitted over it each frame gave, inside a clip too and
// when the text changes.
TEST(InteractionPrompt, LooksAsTheBoxWithTheTextBlittedOverIt) {
  using play_overlays_test::busy_scene;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const auto font = ui::make_font(22);
  for (const char* text : {"E — действие: Маяк 1", "E — говорить", "E — действие: Маяк 1"}) {
    for (const platform::Rect clip : {platform::Rect{0, 0, 1280, 720}, platform::Rect{600, 630, 40, 11}}) {
      platform::Surface actual = busy_scene(), expected = busy_scene();
      platform::ClipScope a(actual, clip), e(expected, clip);
      ui::draw_prompt(actual, *font, text);
      const platform::Surface& rendered = ui::rendered_text(*font, text, ui::PROMPT_TEXT_COLOR);
      const int w = rendered.width(), h = rendered.height();
      const int x = 640 - w / 2, y = 720 - ui::PROMPT_BOTTOM_MARGIN - h;
      platform::fill_rounded_rect(expected, {x - 12, y - 8, w + 24, h + 16}, 6, ui::PROMPT_BOX_COLOR);
      expected.blit(rendered, x, y);
      long long differing = 0;
      for (int py = 0; py < 720; ++py)
        for (int px = 0; px < 1280; ++px) differing += actual.row(py)[px] != expected.row(py)[px];
      EXPECT_EQ(differing, 0) << text << " clip " << clip.x;
    }
  }
}
