#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "ui/campaign_panel.hpp"
#include "ui_fixtures.hpp"

using platform::Color;
using platform::Rect;
using platform::Surface;

namespace {

bool same_rect(const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
using ui_fixtures::same_rgb;
int bottom(const Rect& r) { return r.y + r.h; }

std::shared_ptr<platform::Font> font(int size) { return platform::Font::open(ui_fixtures::dejavu("DejaVu Sans"), size); }

}  // namespace

TEST(CampaignPanel, LayoutOfTheWindowArtwork) {
  // The artwork at its native 880 x 460 on the 1280 x 720 screen: scale 1, centred.
  const auto l = ui::campaign_panel_layout(1280, 720, {880, 460}, 4, 1);
  EXPECT_TRUE(same_rect(l.panel, {200, 130, 880, 460}));
  EXPECT_TRUE(same_rect(l.content, {306, 213, 669, 313}));
  EXPECT_EQ(l.gap, 11);
  EXPECT_EQ(l.button_height, 52);
  ASSERT_EQ(l.buttons.size(), 1u);
  EXPECT_EQ(bottom(l.buttons[0]), bottom(l.content)) << "buttons sit at the bottom of the content box";
  // The rows share what is left above the buttons and one gap.
  ASSERT_EQ(l.rows.size(), 4u);
  EXPECT_EQ(l.rows[0].y, l.content.y);
  EXPECT_EQ(bottom(l.rows[3]) + 4 + l.gap, l.buttons[0].y);

  // A smaller screen scales the window down to fit min(880, w - 48) x min(460, h - 48).
  const auto small = ui::campaign_panel_layout(640, 360, {880, 460}, 1, 0);
  EXPECT_TRUE(same_rect(small.panel, {24, 25, 592, 309}));
  // Artwork of another shape keeps its own proportions.
  const auto tall = ui::campaign_panel_layout(1280, 720, {400, 800}, 1, 0);
  EXPECT_TRUE(same_rect(tall.panel, {525, 130, 230, 460}));
}

TEST(CampaignPanel, ButtonsShareAThirdOfTheContentAtMost52High) {
  const struct {
    std::size_t buttons;
    int height;
  } cases[] = {{1, 52}, {2, 47}, {3, 28}, {6, 8}, {40, 1}};
  for (const auto& c : cases) {
    const auto l = ui::campaign_panel_layout(1280, 720, {880, 460}, 2, c.buttons);
    EXPECT_EQ(l.button_height, c.height) << c.buttons << " buttons";
    ASSERT_EQ(l.buttons.size(), c.buttons);
    for (std::size_t i = 1; i < l.buttons.size(); ++i)
      EXPECT_EQ(l.buttons[i].y, bottom(l.buttons[i - 1]) + l.gap) << c.buttons << " buttons, " << i;
    EXPECT_EQ(l.buttons.front().w, l.content.w);
  }
  // Without buttons the rows take the whole content height.
  const auto rows_only = ui::campaign_panel_layout(1280, 720, {880, 460}, 3, 0);
  EXPECT_TRUE(rows_only.buttons.empty());
  EXPECT_EQ(rows_only.rows.front().y, rows_only.content.y);
  EXPECT_EQ(bottom(rows_only.rows.back()) + 4, bottom(rows_only.content));
}

TEST(CampaignPanel, DrawnButtonsAreTheClickableOnes) {
  Surface screen(1280, 720);
  screen.fill({30, 40, 50, 255});
  const auto text = font(22), title = font(28);
  const std::vector<std::string> rows = {"День 1 — утро на базе", "Добыть лёд у кратера",
                                         "Батареи: 3 | Кислород на базе: 0.25 балл.",
                                         "Спутники: Исследовательница и Мак-о"};
  const std::vector<ui::PanelAction> actions = {{campaign::PanelActionKind::Talk, "Разговор с командой"},
                                                {campaign::PanelActionKind::Start, "Начать вылазку"}};
  const auto layout = ui::campaign_panel_layout(1280, 720, {880, 460}, rows.size(), actions.size());
  const auto drawn = ui::draw_campaign_panel(screen, *text, *title, rows, actions, layout.buttons[1].x + 40,
                                             layout.buttons[1].y + 10);
  ASSERT_EQ(drawn.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(same_rect(drawn[i].rect, layout.buttons[i]));
    EXPECT_EQ(drawn[i].action, actions[i].action);
  }
  // The button under the mouse is lit; the other is not.
  EXPECT_TRUE(same_rgb(screen.pixel(layout.buttons[0].x + 14, layout.buttons[0].y + 6), {82, 58, 23, 255}));
  EXPECT_TRUE(same_rgb(screen.pixel(layout.buttons[1].x + 14, layout.buttons[1].y + 6), {112, 79, 29, 255}));
  // The veil darkens the scene around the window.
  const Color veiled = screen.pixel(5, 5);
  EXPECT_TRUE(veiled.r >= 9 && veiled.r <= 12 && veiled.b >= 16 && veiled.b <= 19) << int(veiled.r) << " " << int(veiled.b);

  const Rect& first = drawn[0].rect;
  EXPECT_EQ(ui::action_at(drawn, first.x, first.y), &drawn[0]);
  EXPECT_EQ(ui::action_at(drawn, first.x + first.w - 1, first.y + first.h - 1), &drawn[0]);
  EXPECT_EQ(ui::action_at(drawn, first.x + first.w, first.y), nullptr);
  EXPECT_EQ(ui::action_at(drawn, first.x, first.y - 1), nullptr);

  // For looking at: where the real-window checks keep their screenshots.
  if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS")) {
    std::filesystem::create_directories(dir);
    EXPECT_EQ(IMG_SavePNG(screen.sdl(), (std::filesystem::path(dir) / "campaign_panel.png").c_str()), 0);
  }
}

TEST(CampaignPanel, ActionButtonLeansWithItsHeight) {
  const auto text = font(22);
  const struct {
    int h;
    int cut;
    bool inner;
  } cases[] = {{52, 7, true}, {30, 5, true}, {12, 2, true}, {10, 2, false}};
  for (const auto& c : cases) {
    Surface s(200, 80);
    s.fill({0, 0, 0, 255});
    const Rect r{20, 10, 150, c.h};
    ui::draw_action(s, r, "x", *text, false);
    // The top edge starts `cut` pixels in; the bottom edge at the left.
    EXPECT_TRUE(same_rgb(s.pixel(r.x + c.cut, r.y), {190, 132, 38, 255})) << c.h;
    EXPECT_TRUE(same_rgb(s.pixel(r.x + c.cut - 1, r.y), {0, 0, 0, 255})) << c.h;
    EXPECT_TRUE(same_rgb(s.pixel(r.x, r.y + r.h), {190, 132, 38, 255})) << c.h;
    // The inner outline, at half the border's brightness, only on roomy buttons.
    const Color inner = s.pixel(r.x + 30, r.y + 3);
    EXPECT_EQ(same_rgb(inner, {95, 66, 19, 255}), c.inner) << c.h;
  }
}
