/*
 * Draws the title, pause and death menus and turns mouse points and menu keys into actions or
 * volume changes. A draw rebuilds the rectangles of the enabled buttons and, where a slider is
 * shown, its track and hit area; clicks, hover and drags are then tested against that last drawn
 * geometry. Static button tables feed both sides: drawing walks them by index, and the key focus
 * uses the same index, with one more place after the last button for the volume when there is
 * music. Volume changes are applied here through the VolumeControl, while button actions are just
 * returned to the caller.
 */
#include "ui/session_menu.hpp"

#include <algorithm>
#include <cmath>

#include "core/asset_paths.hpp"
#include "core/key_hints.hpp"
#include "core/numbers.hpp"
#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "platform/rect_ops.hpp"

namespace ui {

using numbers::round_px;
using platform::Color;
using platform::Rect;

namespace {

// The pause menu is laid out on this design and scaled to the screen.
constexpr int DESIGN_W = 1280, DESIGN_H = 720;

constexpr int TITLE_KNOB_RADIUS = 8;
constexpr int VOLUME_KNOB_RADIUS = 9;

// The label stays untranslated so the table can be constexpr; draw_title passes it through
// text::tr at each draw.
struct TitleButton {
  const char* label;
  MenuAction action;
  double centre_y;  // share of the screen's height
};

// Five buttons 50 px apart at 720 lines, clear of the volume slider below.
constexpr TitleButton TITLE_BUTTONS[] = {
    {"Новая игра", MenuAction::New, 0.56},
    {"Продолжить", MenuAction::Continue, 0.63},
    {"Уровни", MenuAction::Levels, 0.70},
    {"Настройки", MenuAction::Settings, 0.77},
    {"Выход из игры", MenuAction::Quit, 0.84},
};

struct PauseButton {
  const char* label;
  MenuAction action;
  int y;  // on the design
};

// The index in this table is also the focus place, so reordering rows reorders the key navigation.
// The last frame ends at 548 + 52 = 600, the music box runs from 604 to 656 and the hint starts at
// 658, so a moved or added row has to fit that stack.
constexpr PauseButton PAUSE_BUTTONS[] = {
    {"Продолжить игру", MenuAction::Resume, 218},
    {"Сохранить игру", MenuAction::Save, 298},
    {"Загрузить игру", MenuAction::Load, 382},
    {"Сохранить и выйти", MenuAction::SaveAndQuit, 466},
    {"Настройки", MenuAction::Settings, 548},
};

// Below the buttons: the music's box and the line of the keys.
constexpr int PAUSE_VOLUME_Y = 604, PAUSE_VOLUME_H = 52;
constexpr int PAUSE_HINT_Y = 658, PAUSE_HINT_H = 26;
// The title's status line, between the name and the buttons.
constexpr double TITLE_STATUS_Y = 0.475;
// The death screen's two ways back, side by side under the reason.
struct DeathButton {
  MenuAction action;
  int x;  // on the design
};

// With frames 368 wide the pair spans 252 to 620 and 660 to 1028, leaving 252 free on both sides
// of the 1280 design.
constexpr DeathButton DEATH_BUTTONS[] = {{MenuAction::Load, 252}, {MenuAction::RestartDay, 660}};

// Maps a rectangle of the 1280x720 design onto the screen, centred.
struct DesignMap {
  // scale must be declared first: members are initialised in this order, and ox and oy are
  // computed from it.
  double scale, ox, oy;
  // The smaller of the two ratios keeps the whole design visible, and the offsets split what is
  // left over. A 1920x1200 screen gives min(1.5, 1.67) = 1.5, ox = 0 and oy = (1200 - 1080) / 2 =
  // 60.
  explicit DesignMap(const platform::Surface& screen)
      : scale(std::min(static_cast<double>(screen.width()) / DESIGN_W,
                       static_cast<double>(screen.height()) / DESIGN_H)),
        ox((screen.width() - DESIGN_W * scale) / 2),
        oy((screen.height() - DESIGN_H * scale) / 2) {}
  Rect operator()(int x, int y, int w, int h) const {
    return {round_px(ox + x * scale), round_px(oy + y * scale), round_px(w * scale), round_px(h * scale)};
  }
};

// Continue and Load need a save to go back to; the other actions pass whatever can_continue says.
// Drawing and key focus both ask here, so a button cannot look enabled and be skipped by the keys.
bool enabled(MenuAction action, bool can_continue) {
  return can_continue || (action != MenuAction::Continue && action != MenuAction::Load);
}

constexpr int TITLE_FOCUS_MARK_W = 72;

// The pause menu's lit look: a line just inside the frame, thicker for the
// keys' focus, which has no pointer beside it.
void outline_inside(platform::Surface& screen, const Rect& rect, int line) {
  // The inset is 4 screen pixels on each side, hence 8 off the width and height, and it does not
  // grow with the design's scale.
  platform::outline_rounded_rect(screen, {rect.x + 4, rect.y + 4, rect.w - 8, rect.h - 8}, 0, line,
                                 PAUSE_HOVER_OUTLINE);
}

}  // namespace

// music may be null, and is kept as a plain pointer that the menu does not own: the object has to
// outlive the menu.
SessionMenu::SessionMenu(FontHandle font, FontHandle title_font, VolumeControl* music)
    : font_(std::move(font)),
      title_font_(std::move(title_font)),
      music_(music),
      pause_art_(asset_paths::catalogue().PAUSE_SCREEN_IMG),
      death_art_(asset_paths::catalogue().GAME_OVER_SCREEN_IMG) {}

bool SessionMenu::lit(std::size_t i, const Rect& rect, Pointer mouse) const {
  // While the keys lead, the focus alone is lit; the mouse then moves it (hover).
  return focus.index ? focus.is(i) : platform::contains(rect, mouse.x, mouse.y);
}

// alpha is stored before the mode is looked at, so a value given during pause or death still
// applies to the next title; without one the last value stays. Pause and death ignore it and are
// drawn at full strength.
void SessionMenu::draw(platform::Surface& screen, Pointer mouse, std::optional<int> alpha) {
  if (!mode) return;
  if (alpha) alpha_ = std::clamp(*alpha, 0, 255);
  switch (*mode) {
    case MenuMode::Death: draw_death(screen, mouse); return;
    case MenuMode::Pause: draw_pause(screen, mouse); return;
    case MenuMode::Title: break;
  }
  // At full opacity the title goes straight to the screen, which saves the extra layer and its
  // blit.
  if (alpha_ >= 255) {
    draw_title(screen, mouse);
    return;
  }
  // Faded as a whole, so overlapping parts do not show through each other.
  if (layer_.width() != screen.width() || layer_.height() != screen.height())
    layer_ = platform::Surface(screen.width(), screen.height());
  // The layer is reused from frame to frame, so without this the previous title would remain under
  // the new one.
  layer_.fill(CLEAR);
  draw_title(layer_, mouse);
  screen.blit(layer_, 0, 0, static_cast<std::uint8_t>(alpha_));
}

void SessionMenu::draw_title(platform::Surface& screen, Pointer mouse) {
  const int W = screen.width(), H = screen.height();
  // At 720 lines the height is 0.06 * 720 = 43.2, so 43 px, within a row pitch of 0.07 * 720 =
  // 50.4. At 600 lines the share would be 36, and the floor of 38 takes over, still under the
  // pitch of 42.
  const int w = std::min(320, W - 48), h = std::max(38, round_px(0.06 * H));
  const int cx = round_px(0.52 * W);
  action_rects.clear();
  for (std::size_t i = 0; i < std::size(TITLE_BUTTONS); ++i) {
    const TitleButton& button = TITLE_BUTTONS[i];
    const Rect rect{cx - w / 2, round_px(button.centre_y * H) - h / 2, w, h};
    const bool on = enabled(button.action, can_continue);
    Color color = TITLE_DISABLED_COLOR;
    if (on) {
      // Disabled buttons are drawn but not listed, which is what keeps action_at and hover from
      // reaching them.
      action_rects.push_back({rect, button.action});
      color = lit(i, rect, mouse) ? TITLE_HOVER_COLOR : TITLE_LABEL_COLOR;
      // The brighter label alone is too faint a mark from the sofa: the keys' focus is underlined.
      if (focus.is(i))
        platform::fill_rounded_rect(screen, {rect.x + rect.w / 2 - TITLE_FOCUS_MARK_W / 2, rect.y + rect.h - 3,
                                             TITLE_FOCUS_MARK_W, 3},
                                    1, TITLE_HOVER_COLOR);
    }
    fitted_text(screen, *title_font_, text::tr(button.label), rect, color);
  }
  if (!error.empty())
    // Above the buttons, which reach down to the slider.
    fitted_text(screen, *font_, text::tr(error), {round_px(0.16 * W), round_px(TITLE_STATUS_Y * H), round_px(0.72 * W), 32});
  if (music_) draw_title_slider(screen);
}

void SessionMenu::draw_title_slider(platform::Surface& screen) {
  const int W = screen.width(), H = screen.height();
  volume_track = {round_px(0.32 * W), round_px(0.895 * H), round_px(0.4 * W), 5};
  // The track is 5 px high, too thin to grab, so the hit area adds 12 px at both ends and 16 above
  // and below: 37 px in height.
  volume_area = {volume_track.x - 12, volume_track.y - 16, volume_track.w + 24, volume_track.h + 32};
  platform::fill_rounded_rect(screen, volume_track, 2, TITLE_TRACK_COLOR);
  // A volume of 0.5 on a track 512 px wide puts the knob 256 px from its left end.
  const int knob = volume_track.x + round_px(volume_track.w * music_->volume());
  // The wider circle goes first and the knob covers its middle, leaving a 4 px ring as the focus
  // mark.
  if (volume_focused())
    screen.fill_circle(knob, volume_track.y + volume_track.h / 2.0, TITLE_KNOB_RADIUS + 4, TITLE_HOVER_COLOR);
  screen.fill_circle(knob, volume_track.y + volume_track.h / 2.0, TITLE_KNOB_RADIUS, TITLE_KNOB_COLOR);
}

void SessionMenu::draw_pause(platform::Surface& screen, Pointer mouse) {
  pause_art_.draw(screen);
  const DesignMap map(screen);
  action_rects.clear();
  for (std::size_t i = 0; i < std::size(PAUSE_BUTTONS); ++i) {
    const PauseButton& button = PAUSE_BUTTONS[i];
    // The same mapped rectangle is used for the frame, the label and the hit list, so what is
    // clicked matches what is seen at any screen size.
    const Rect rect = map(124, button.y, 368, 52);
    const bool on = enabled(button.action, can_continue);
    draw_frame(screen, rect, asset_paths::catalogue().MENU_BUTTON_IMG);
    if (on) {
      action_rects.push_back({rect, button.action});
      if (lit(i, rect, mouse)) outline_inside(screen, rect, focus.is(i) ? 2 : 1);
    }
    fitted_text(screen, *font_, text::tr(button.label), rect, on ? PAUSE_LABEL_COLOR : PAUSE_DISABLED_COLOR);
  }
  if (music_) {
    const Rect box = map(124, PAUSE_VOLUME_Y, 368, PAUSE_VOLUME_H);
    draw_volume(screen, box);
    if (volume_focused()) outline_inside(screen, box, 2);
  } else {
    // An empty track and area leave no slider geometry from an earlier draw behind.
    volume_track = volume_area = {};
  }
  // The hint and an error share one line; the error wins while it is set.
  fitted_text(screen, *font_,
              error.empty() ? key_hints::with_key(text::tr("{key} — продолжить"), "pause") : text::tr(error),
              map(124, PAUSE_HINT_Y, 368, PAUSE_HINT_H));
}

void SessionMenu::draw_death(platform::Surface& screen, Pointer mouse) {
  volume_track = volume_area = {};
  // Ends a drag begun in another menu. Left set, it would make the next slider drawn follow the
  // mouse with no button held.
  dragging_volume = false;
  action_rects.clear();
  death_art_.draw(screen);
  // The picture alone tells neither why nor what now: the reason and the ways back.
  const int W = screen.width(), H = screen.height();
  if (!error.empty())
    fitted_text(screen, *title_font_, text::tr(error), {round_px(0.16 * W), round_px(0.74 * H), round_px(0.72 * W), 44},
                DEATH_REASON_COLOR);
  const DesignMap map(screen);
  for (std::size_t i = 0; i < std::size(DEATH_BUTTONS); ++i) {
    const DeathButton& button = DEATH_BUTTONS[i];
    const Rect rect = map(button.x, 596, 368, 52);
    const bool on = enabled(button.action, can_continue);
    draw_frame(screen, rect, asset_paths::catalogue().MENU_BUTTON_IMG);
    if (on) {
      action_rects.push_back({rect, button.action});
      if (lit(i, rect, mouse)) outline_inside(screen, rect, focus.is(i) ? 2 : 1);
    }
    // The load label is fixed, while the restart label depends on restart_is_day; the action
    // reported is RestartDay in both cases.
    const std::string label = button.action == MenuAction::Load ? text::tr("Загрузить сохранение")
                              : restart_is_day                  ? text::tr("Начать день заново")
                                                                : text::tr("Начать уровень заново");
    fitted_text(screen, *font_, label, rect, on ? PAUSE_LABEL_COLOR : PAUSE_DISABLED_COLOR);
  }
}

void SessionMenu::draw_volume(platform::Surface& screen, const Rect& box) {
  platform::fill_rounded_rect(screen, box, 5, VOLUME_BOX_COLOR);
  draw_frame(screen, box, asset_paths::catalogue().MENU_BUTTON_IMG);
  // This method is public and can be called without music; it then shows 0 percent instead of
  // reading a null pointer.
  const double volume = music_ ? music_->volume() : 0.0;
  fitted_text(screen, *font_, text::fill(text::tr("Музыка: {percent}%"), {{"percent", std::to_string(round_px(volume * 100))}}),
              {box.x + 16, box.y + round_px(0.08 * box.h), box.w - 32, round_px(0.52 * box.h)});
  // The width is kept at 1 or more because set_volume_from divides by it.
  volume_track = {box.x + 24, box.y + round_px(0.73 * box.h), std::max(1, box.w - 48), round_px(0.07 * box.h)};
  // The whole box takes the press, label included, so a click on the text sets the volume from its
  // x as well.
  volume_area = box;
  platform::fill_rounded_rect(screen, volume_track, 3, VOLUME_TRACK_COLOR);
  const int filled = round_px(volume_track.w * volume);
  // At zero volume there is no fill to draw, and the knob alone marks the left end.
  if (filled > 0)
    platform::fill_rounded_rect(screen, {volume_track.x, volume_track.y, filled, volume_track.h}, 3,
                                VOLUME_FILL_COLOR);
  screen.fill_circle(volume_track.x + filled, volume_track.y + volume_track.h / 2.0, VOLUME_KNOB_RADIUS,
                     VOLUME_KNOB_COLOR);
}

// Needs music_ set and a track of positive width; handle_volume_event checks both before calling.
// A point 384 px into a 512 px track gives 0.75.
void SessionMenu::set_volume_from(int x) {
  music_->set_volume(static_cast<double>(x - volume_track.x) / volume_track.w);
}

// A press inside the area starts a drag, motion continues it and a release ends it. True means the
// event was used up here; the geometry comes from the last draw, so a slider must have been drawn
// first.
bool SessionMenu::handle_volume_event(const platform::Event& event) {
  using Type = platform::Event::Type;
  if (!music_ || volume_track.w <= 0 || volume_track.h <= 0) return false;
  if (event.type == Type::MouseDown && event.button == 1 && platform::contains(volume_area, event.x, event.y)) {
    dragging_volume = true;
    set_volume_from(event.x);
    return true;
  }
  // Past this point the position is no longer checked against the area, so a drag goes on when the
  // pointer slips off the slider.
  if (!dragging_volume) return false;
  if (event.type == Type::MouseMotion) {
    set_volume_from(event.x);
    return true;
  }
  if (event.type == Type::MouseUp) {
    set_volume_from(event.x);
    dragging_volume = false;
    return true;
  }
  return false;
}

// Disabled buttons are absent from the list, so a point on one gives nothing, the same as empty
// background.
std::optional<MenuAction> SessionMenu::action_at(int x, int y) const {
  for (const MenuButton& button : action_rects)
    if (platform::contains(button.rect, x, y)) return button.action;
  return std::nullopt;
}

// ---------------------------------------------------------------- keys

std::size_t SessionMenu::focus_count() const {
  // The volume takes the place after the last button: with music the title has 5 + 1 = 6 places,
  // and index 5 is the slider.
  if (mode == MenuMode::Title) return std::size(TITLE_BUTTONS) + (music_ ? 1 : 0);
  if (mode == MenuMode::Pause) return std::size(PAUSE_BUTTONS) + (music_ ? 1 : 0);
  return std::size(DEATH_BUTTONS);
}

std::optional<MenuAction> SessionMenu::focus_action(std::size_t i) const {
  if (mode == MenuMode::Title && i < std::size(TITLE_BUTTONS)) return TITLE_BUTTONS[i].action;
  if (mode == MenuMode::Pause && i < std::size(PAUSE_BUTTONS)) return PAUSE_BUTTONS[i].action;
  if (mode == MenuMode::Death && i < std::size(DEATH_BUTTONS)) return DEATH_BUTTONS[i].action;
  // An empty result stands for the volume place but also for an index out of range, so callers
  // check the range first.
  return std::nullopt;
}

bool SessionMenu::focus_enabled(std::size_t i) const {
  if (i >= focus_count()) return false;
  const auto action = focus_action(i);
  // A place without an action is the volume, which can be focused at any time.
  return !action || enabled(*action, can_continue);
}

bool SessionMenu::volume_focused() const {
  return music_ && focus.index && *focus.index < focus_count() && !focus_action(*focus.index);
}

// Confirm on a button is the one case that returns an action. The other menu keys come back as
// taken with none, so the caller can tell a used key from a foreign one.
MenuKeyResult SessionMenu::handle_focus_key(const platform::Event& event) {
  const MenuKey key = menu_key(event);
  const std::size_t count = focus_count();
  if (key == MenuKey::None || count == 0) return {};
  const auto on = [this](std::size_t i) { return focus_enabled(i); };
  // A save can enable "Загрузить игру" and a load disable it: the focus follows.
  focus.fit(count, on);
  switch (key) {
    case MenuKey::Up: focus.move(-1, count, on); return {true, {}};
    case MenuKey::Down: focus.move(1, count, on); return {true, {}};
    case MenuKey::Left:
    case MenuKey::Right:
      // With a button focused, Left and Right change nothing but still count as taken. On the
      // volume the sum is clamped: from 0.98 a Right press would give 1.03 and sets 1.0.
      if (volume_focused())
        music_->set_volume(std::clamp(music_->volume() + (key == MenuKey::Left ? -VOLUME_KEY_STEP : VOLUME_KEY_STEP),
                                      0.0, 1.0));
      else if (!focus.index)
        focus.move(1, count, on);  // any arrow shows where the focus is
      return {true, {}};
    case MenuKey::Confirm:
      // A first press only shows the focus: the pad's A must not start a game unseen.
      if (!focus.index) {
        focus.move(1, count, on);
        return {true, {}};
      }
      // On the volume place focus_action is empty, so Confirm is taken without triggering
      // anything.
      return {true, focus_action(*focus.index)};
    case MenuKey::None: break;
  }
  return {};
}

// Does nothing until a key has set the focus, so moving the mouse alone does not start key mode. A
// point off the buttons and the slider leaves the focus where it was.
void SessionMenu::hover(int x, int y) {
  if (!focus.index) return;
  if (const auto action = action_at(x, y)) {
    // The hit list skips disabled buttons, so its positions are not focus places; the place is
    // found again through the action. This relies on an action occurring once per table.
    for (std::size_t i = 0; i < focus_count(); ++i)
      if (focus_action(i) == action) focus.index = i;
  } else if (music_ && platform::contains(volume_area, x, y)) {
    // With music the volume is the last place, so the count less one is its index.
    focus.index = focus_count() - 1;
  }
}

}  // namespace ui
