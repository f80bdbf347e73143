/*
 * Splits a text or the lines of a running script into turns, wraps the current turn to the box,
 * types it out and takes the player's answers. Events pass a guard against stray presses and reach
 * next_phrase or choose, which move to the next turn or pull the next script item. A new turn, new
 * options or another screen size, text size or language makes the layout stale; relayout rebuilds
 * it, so code that reads layout_ calls it first. to_data and restore carry the conversation
 * through a save.
 */
#include "ui/dialog_panel.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <tuple>

#include "core/asset_paths.hpp"
#include "core/key_hints.hpp"
#include "core/settings.hpp"
#include "core/translation.hpp"
#include "core/user_settings.hpp"
#include "platform/display.hpp"
#include "platform/draw.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "platform/picture.hpp"
#include "platform/rect_ops.hpp"
#include "platform/text.hpp"
#include "progress/section_fields.hpp"
#include "ui/lru_cache.hpp"

namespace ui {

using platform::Event;
using platform::Key;
using platform::Rect;
using platform::Surface;
using progress::SectionError;

namespace {

// Halves to the even neighbour, as every rounded length of the layout.
int round_even(double v) { return int(std::nearbyint(v)); }

// Other spellings of speakers and the form that portrait_path compares with. Matching is exact,
// letter case included, so a new spelling needs its own entry.
const std::map<std::string_view, std::string_view>& aliases() {
  static const std::map<std::string_view, std::string_view> table = {
      {"Исследователь", "Исследовательница"}, {"Оператор", "Контролёр"}, {"Контролер", "Контролёр"},
      {"Мак-О", "Мак-о"}, {"Мак-о", "Мак-о"}};
  return table;
}

// Keys the panel acts on. arm_guard asks which of them are down at opening, so a new answering key
// belongs here too.
constexpr std::array<Key, 12> GUARDED_KEYS = {Key::E,    Key::Space, Key::Return, Key::Num1, Key::Num2, Key::Num3,
                                              Key::Num4, Key::Num5,  Key::Num6,   Key::Num7, Key::Num8, Key::Num9};
constexpr int LEFT_BUTTON = 1;

FontHandle dialog_font(int size) { return make_font(size, FontRole::Dialog); }

// The first `count` code points of a UTF-8 text.
std::string utf8_prefix(std::string_view text, std::size_t count) {
  // Each round takes a lead byte and its continuation bytes (top bits 10), so valid text is not
  // cut inside a character: two code points of "Да!" are four bytes.
  std::size_t i = 0;
  while (i < text.size() && count > 0) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return std::string(text.substr(0, i));
}

// ------------------------------------------------------------- portraits

std::filesystem::path portrait_path(std::string_view speaker) {
  const auto& c = asset_paths::catalogue();
  if (speaker == "Капитан") return c.PORTRAITS_DIR / "captain.png";
  if (speaker == "Инженер") return c.PORTRAITS_DIR / "engineer.png";
  if (speaker == "Исследовательница") return c.PORTRAITS_DIR / "researcher.png";
  if (speaker == "Контролёр") return c.PORTRAITS_DIR / "controller.png";
  if (speaker == "Мак-о") {
    // With an error code the existence check does not throw; a failed check falls back to the
    // rover's picture.
    std::error_code ec;
    const auto dore = c.PORTRAITS_DIR / "dore.png";
    return std::filesystem::exists(dore, ec) ? dore : c.ROVER_RIGHT_PATH;
  }
  // An empty path tells portrait_source that this speaker has no picture.
  return {};
}

// The picture cropped to its visible pixels, loaded once per file. A missing
// portrait leaves the place empty rather than stopping a conversation.
const platform::Image* portrait_source(std::string_view speaker) {
  static std::map<std::string, std::optional<platform::Image>> loaded;
  const std::filesystem::path path = portrait_path(speaker);
  if (path.empty()) return nullptr;
  auto it = loaded.find(path.string());
  if (it == loaded.end()) {
    std::optional<platform::Image> picture;
    try {
      platform::Image full = platform::load_image(path);
      if (auto bounds = full.alpha_bounds(1)) picture = full.crop(*bounds);
    } catch (const platform::ImageError& e) {
      std::cout << "[DIALOG] portrait missing: " << e.what() << std::endl;
    }
    // A failed load or a picture without visible pixels is stored as empty, so later calls neither
    // read the file nor print the message again.
    it = loaded.emplace(path.string(), std::move(picture)).first;
  }
  // Nodes of a std::map do not move and nothing is erased here, so the pointer stays valid while
  // other portraits are added.
  return it->second ? &*it->second : nullptr;
}

// Prepared portraits: scaled to fit and, for listeners, darkened. Kept per
// (speaker, bounds, shade), the least recently used going first.
const platform::Picture* prepared_portrait(const std::string& speaker, int max_w, int max_h, bool dark) {
  using Key = std::tuple<std::string, int, int, bool>;
  static LruCache<Key, platform::Picture> cache(DialogPanel::PORTRAIT_CACHE_LIMIT, DialogPanel::PORTRAIT_CACHE_BYTES,
                                                [](const platform::Picture& p) { return p.bytes(); });
  const Key key{speaker, max_w, max_h, dark};
  if (platform::Picture* hit = cache.find(key)) return hit;
  const platform::Image* source = portrait_source(speaker);
  // Nothing is cached for a missing portrait; portrait_source already remembers the failure.
  if (!source || max_w <= 0 || max_h <= 0) return nullptr;
  // The smaller ratio fits both bounds: a 400x800 picture within 300x400 scales by 0.5 to 200x400.
  const double factor = std::min(double(max_w) / source->width(), double(max_h) / source->height());
  const int w = std::max(1, round_even(source->width() * factor));
  const int h = std::max(1, round_even(source->height() * factor));
  platform::Image scaled = platform::smooth_scale(*source, w, h);
  if (dark) {
    auto& bytes = scaled.bytes();
    // Scales the three colour bytes by 110/255 and leaves alpha alone. Adding 127 rounds to
    // nearest: 255 becomes 110 and 100 becomes 43.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
      for (int c = 0; c < 3; ++c) bytes[i + c] = std::uint8_t((bytes[i + c] * 110 + 127) / 255);
  }
  // Use the returned pointer at once, since a later put may evict the picture.
  return &cache.put(key, platform::Picture(scaled.to_surface(), platform::PictureBlend::Plain));
}

std::filesystem::path window_art(const std::string& name) { return asset_paths::catalogue().WINDOWS_DIR / name; }

// The player's typing speed as a share of the normal one; at once shows the
// whole page.
double typing_factor() {
  switch (user_settings::current().text_speed) {
    case user_settings::TextSpeed::Slow: return 0.5;
    case user_settings::TextSpeed::Normal: return 1.0;
    case user_settings::TextSpeed::Fast: return 2.5;
    case user_settings::TextSpeed::Instant: break;
  }
  // The infinite factor is a marker that update tests for before it multiplies.
  return std::numeric_limits<double>::infinity();
}

}  // namespace

// ------------------------------------------------------------- turns

std::string dialog_hint(bool typed) {
  return key_hints::with_key(typed ? text::tr("{key} / пробел / клик — далее") : text::tr("{key} / пробел / клик — показать текст"),
                             "interact");
}

// Returns the speaker's listed name, or nothing for an unknown one, which parse_dialog_turns takes
// to mean that the colon is ordinary text.
std::optional<std::string> dialog_speaker(std::string_view name) {
  if (auto it = aliases().find(name); it != aliases().end()) return std::string(it->second);
  for (std::string_view s : DIALOG_SPEAKERS)
    if (s == name) return std::string(s);
  return std::nullopt;
}

std::vector<DialogTurn> parse_dialog_turns(std::string_view text) {
  std::vector<DialogTurn> turns;
  std::size_t start = 0;
  // The end position itself is allowed, so a final line without a break is still read. After it
  // start is past the size and the loop stops; an empty last piece is skipped below.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    auto [paragraph, line] = dialogue::split_line_tag(platform::trim(text.substr(start, end - start)));
    start = end + 1;
    if (paragraph.empty()) continue;
    const std::size_t colon = paragraph.find(':');
    std::optional<std::string> speaker;
    // Only the first colon is tried. "Оператор: Готово" becomes a turn of "Контролёр" saying
    // "Готово", while a line with an unknown name before the colon stays whole and goes to the
    // narrator.
    if (colon != std::string::npos) speaker = dialog_speaker(platform::trim(std::string_view(paragraph).substr(0, colon)));
    if (speaker)
      turns.push_back({*speaker, platform::trim(std::string_view(paragraph).substr(colon + 1)), std::move(line)});
    else
      turns.push_back({std::string(DIALOG_NARRATOR), paragraph, std::move(line)});
  }
  return turns;
}

// Translates at display time. Turns and saves keep the source text, so an open conversation can be
// laid out again after a language change.
std::string shown_text(const DialogTurn& turn) { return text::tr_line(turn.line, turn.text); }
std::string shown_speaker(std::string_view speaker) { return text::tr(speaker); }
std::string shown_text(const dialogue::ChoiceOption& option) { return text::tr_line(option.line, option.text); }

// Keep in step with portrait_path: a name listed here but without a path there would be chosen for
// the right side and draw nothing.
bool has_portrait(std::string_view speaker) {
  return speaker == "Капитан" || speaker == "Инженер" || speaker == "Исследовательница" || speaker == "Контролёр" ||
         speaker == "Мак-о";
}

const platform::Picture* speaker_portrait(const std::string& speaker, int max_w, int max_h) {
  return prepared_portrait(speaker, max_w, max_h, false);
}

// Finds whom the captain is talking with: the latest such speaker up to the current turn, else the
// first one after it. With captain, engineer, captain, the engineer stands on the right in all
// three turns.
std::optional<std::string> right_portrait_speaker(const std::vector<DialogTurn>& turns, std::size_t index) {
  auto other = [](const DialogTurn& t) { return t.speaker != DIALOG_CAPTAIN && has_portrait(t.speaker); };
  // Counts down from the current turn; the decrement inside the test lets the unsigned index reach
  // 0 without wrapping.
  for (std::size_t i = std::min(index + 1, turns.size()); i-- > 0;)
    if (other(turns[i])) return turns[i].speaker;
  for (std::size_t i = index; i < turns.size(); ++i)
    if (other(turns[i])) return turns[i].speaker;
  return std::nullopt;
}

// Fills lines greedily, word by word, measuring the whole candidate line with the given function.
// Line breaks in the text are kept, but runs of spaces shrink to one and empty paragraphs leave no
// line.
std::vector<std::string> wrap_dialog_text(std::string_view text, int max_width,
                                          const std::function<int(std::string_view)>& width_of) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view paragraph = text.substr(start, end - start);
    start = end + 1;
    std::string line;
    std::size_t pos = 0;
    while (pos <= paragraph.size()) {
      std::size_t stop = paragraph.find(' ', pos);
      if (stop == std::string_view::npos) stop = paragraph.size();
      std::string word(paragraph.substr(pos, stop - pos));
      pos = stop + 1;
      if (word.empty()) continue;
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (width_of(candidate) <= max_width) {
        line = candidate;
        continue;
      }
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      // A word too wide for any line is cut into pieces that fit.
      std::u32string rest = platform::utf8_decode(word);
      while (!rest.empty()) {
        // Starts at one character, so the loop moves on even when a single glyph is wider than the
        // line.
        std::size_t take = 1;
        while (take < rest.size() && width_of(platform::utf8_encode(rest.substr(0, take + 1))) <= max_width) ++take;
        // The last piece is not pushed: it becomes the current line, and the next word may still
        // join it.
        if (take == rest.size()) break;
        lines.push_back(platform::utf8_encode(rest.substr(0, take)));
        rest.erase(0, take);
      }
      line = platform::utf8_encode(rest);
    }
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// ------------------------------------------------------------- layout

int DialogLayout::choices_height() const {
  int total = 0;
  // The gap counts between rows only, so a single row adds none.
  for (std::size_t r = 0; r < row_heights.size(); ++r) total += row_heights[r] + (r ? CHOICE_GAP : 0);
  return total;
}

// Options fill two columns in reading order: index 3 is row 1, column 1. The result is relative to
// the unscrolled list; callers add the view's origin and subtract the scroll.
Rect DialogLayout::option_rect(std::size_t i) const {
  const std::size_t row = i / 2, col = i % 2;
  int y = 0;
  for (std::size_t r = 0; r < row; ++r) y += row_heights[r] + CHOICE_GAP;
  const int w = column_width();
  return {int(col) * (w + CHOICE_GAP), y, w, row_heights[row]};
}

int dialog_font_limit() {
  return user_settings::current().text_size == user_settings::TextSize::Large ? DialogLayout::LARGE_FONT_SIZE
                                                                             : DialogLayout::MAX_FONT_SIZE;
}

// Tries font sizes from the largest down and keeps the first whose text and options fit the
// greatest box height. If none fits, the measurements of the smallest size stay and the box is
// capped. max_font_size must not be below MIN_FONT_SIZE, or nothing is measured.
DialogLayout layout_dialog(int screen_width, int screen_height, std::string_view text,
                           const std::vector<std::string>& options, const DialogFonts& fonts, int max_font_size) {
  DialogLayout out;
  const int box_w = screen_width - 48;
  out.inset = round_even(box_w * 0.08);
  out.content_width = round_even(box_w * 0.81);
  const int greatest = std::max(180, screen_height - 164);
  // Takes off 24 pixels on each side of a label, the inset at which draw_choices places it.
  const int option_width = (out.content_width - DialogLayout::CHOICE_GAP) / 2 - 48;

  int desired = 0;
  // Below the plate: a gap, the text, the options, then room for the hint.
  constexpr int TEXT_GAP = 10, BOTTOM_ROOM = 60;
  const double text_share = 1.0 - DialogLayout::PLATE_BOTTOM;
  for (int size = max_font_size; size >= DialogLayout::MIN_FONT_SIZE; --size) {
    const FontHandle font = fonts(size);
    auto width_of = [&](std::string_view s) { return font->measure(s).w; };
    out.font_size = size;
    out.line_height = font->line_skip() + 4;
    out.lines = wrap_dialog_text(text, out.content_width, width_of);
    out.text_height = int(out.lines.size()) * out.line_height;
    // Each font size appends its own lines, so those of the previous try must go.
    out.option_lines.clear();
    out.row_heights.clear();
    int choices_h = 0;
    if (!options.empty()) {
      for (std::size_t i = 0; i < options.size(); ++i)
        out.option_lines.push_back(
            wrap_dialog_text(std::to_string(i + 1) + ". " + options[i], option_width, width_of));
      // Two neighbours share a row as high as the taller one; an odd last option stands alone.
      for (std::size_t i = 0; i < options.size(); i += 2) {
        std::size_t most = out.option_lines[i].size();
        if (i + 1 < options.size()) most = std::max(most, out.option_lines[i + 1].size());
        // The extra 32 are 16 pixels above and below the label, as draw_choices draws it.
        out.row_heights.push_back(int(most) * out.line_height + 32);
      }
      // Only the first two rows ask for room in the box; further rows are reached by scrolling, so
      // a long list does not shrink the font.
      choices_h = out.row_heights[0] + 20;
      if (out.row_heights.size() > 1) choices_h += DialogLayout::CHOICE_GAP + out.row_heights[1];
    }
    // The plate takes the top share of the box, so the content is divided by the share below it.
    // If the plate ended at a fifth, 240 pixels of content would need a box of 300.
    desired = int(std::ceil((TEXT_GAP + out.text_height + choices_h + BOTTOM_ROOM) / text_share));
    if (desired <= greatest) break;
  }

  // On a screen 720 high the box is at least 324 - 24 = 300 and at most 556 pixels.
  const int height = std::min(greatest, std::max(round_even(screen_height * 0.45) - 24, desired));
  out.box = {24, screen_height - 24 - height, box_w, height};
  // The name in the middle of the plate, the text below the plate's edge.
  const int plate_top = round_even(height * DialogLayout::PLATE_TOP);
  const int plate_bottom = round_even(height * DialogLayout::PLATE_BOTTOM);
  const int name_h = fonts(DialogLayout::NAME_SIZE)->line_skip();
  out.text_x = out.name_x = out.box.x + out.inset;
  out.name_y = out.box.y + (plate_top + plate_bottom - name_h) / 2;
  out.text_y = out.box.y + plate_bottom + TEXT_GAP;
  if (!options.empty()) {
    const int text_top = plate_bottom + TEXT_GAP;
    // When the text fills the box the view keeps one pixel of height instead of going to zero or
    // below.
    out.choice_view = {out.text_x, out.text_y + out.text_height + 20, out.content_width,
                       std::max(1, round_even(height * 0.94) - text_top - out.text_height - 32)};
  }
  return out;
}

// ------------------------------------------------------------- panel

DialogPanel::DialogPanel(HeldQuery held, std::function<double()> clock, DialogFonts fonts)
    : held_(std::move(held)),
      clock_(clock ? std::move(clock) : std::function<double()>(platform::monotonic_seconds)),
      fonts_(fonts ? std::move(fonts) : DialogFonts(dialog_font)),
      screen_w_(settings::SCREEN_WIDTH),
      screen_h_(settings::SCREEN_HEIGHT) {}

// Stops the press that opened the panel from also skipping its first line. Inputs already down are
// ignored until released, and nothing passes before the opening delay ends. Without a held query
// only the delay protects.
void DialogPanel::arm_guard() {
  guard_held_.clear();
  if (held_) {
    for (Key k : GUARDED_KEYS)
      if (held_({false, int(k)})) guard_held_.insert({false, int(k)});
    if (held_({true, LEFT_BUTTON})) guard_held_.insert({true, LEFT_BUTTON});
  }
  guard_ready_at_ = clock_() + GUARD_OPEN_SECONDS;
}

// An accepted input starts a new pause, so call this once per press and only for input the panel
// could act on. A refused input does not lengthen the wait.
bool DialogPanel::passes_guard(const InputId& input) {
  if (guard_held_.count(input)) return false;
  const double now = clock_();
  if (now < guard_ready_at_) return false;
  guard_ready_at_ = now + GUARD_PRESS_SECONDS;
  return true;
}

void DialogPanel::open(std::string title, std::string_view text) {
  // Armed only when the panel was hidden: the next line of a running script comes through here too
  // and keeps the guard as it stands.
  if (!visible_) arm_guard();
  // A plain text has no script. take_next_item, which calls open for script lines, holds its own
  // reference and puts it back afterwards.
  yarn_.reset();
  choices_.clear();
  choice_scroll_ = 0;
  choice_focus_ = {};
  title_ = std::move(title);
  turns_ = parse_dialog_turns(text);
  // The hint belongs to the first opening alone. A script's second line is a new opening, so the
  // hint is gone by then.
  show_hint_ = !hint_seen;
  hint_seen = true;
  index_ = 0;
  page_ = 0;
  typed_ = 0.0;
  // A text without a single turn leaves the panel hidden, and the drawing code may rely on turns_
  // not being empty.
  visible_ = !turns_.empty();
  mark_layout_dirty();
  if (visible_) relayout();
}

void DialogPanel::open_yarn(const std::string& node, std::vector<std::string> stop_before,
                            std::shared_ptr<const dialogue::YarnProgram> program,
                            const dialogue::StoryVariables& variables) {
  // The script starts first: an unknown node leaves the panel as it was.
  auto started = std::make_shared<dialogue::YarnDialogue>(node, std::move(program), std::move(stop_before), variables);
  // Empty turns tell take_next_item that no line has been said yet; otherwise the last
  // conversation's line would stand above the new options.
  turns_.clear();
  choices_.clear();
  yarn_ = std::move(started);
  take_next_item();
}

// Runs the script to its next line or set of options and shows it. The end of the script hides the
// panel.
void DialogPanel::take_next_item() {
  const dialogue::Instruction* item = nullptr;
  try {
    item = yarn_->next();
  } catch (...) {
    // A runaway script: nothing sensible is left on screen.
    close();
    throw;
  }
  if (!item) {
    // The finished script stays for whoever reads its variables.
    visible_ = false;
    choices_.clear();
    return;
  }
  // Keeps the script alive through open, which resets yarn_, while the item is still being read.
  auto script = yarn_;
  if (item->op == dialogue::Op::Say) {
    open(std::string(DIALOG_TITLE), item->text);
    // Applies the item's tag only when its text made one turn, since it could not name several at
    // once.
    if (turns_.size() == 1 && !item->line.empty()) {
      // The line's own tag picks its translation: laid out again with it.
      turns_.front().line = item->line;
      mark_layout_dirty();
      relayout();
    }
    yarn_ = std::move(script);
    return;
  }
  // A script may begin with options. The layout needs a turn to show above them, so a placeholder
  // line is opened first.
  if (turns_.empty()) {
    open(std::string(DIALOG_TITLE), "Капитан: …");
    yarn_ = std::move(script);
  }
  // Set after the possible open call, which clears the options.
  choices_ = item->options;
  choice_scroll_ = 0;
  choice_focus_ = {};
  mark_layout_dirty();
  relayout();
}

// Returns whether the panel is still open. The first call on a half-typed turn completes it, and
// the following one moves on.
bool DialogPanel::next_phrase() {
  if (!visible_) return false;
  // Pending options can be left only through choose.
  if (!choices_.empty()) return true;
  // Brings page_length_ up to date, as a new language or text size may have changed it since the
  // last frame.
  relayout();
  if (!fully_typed()) {
    typed_ = double(page_length_);
    return true;
  }
  if (index_ + 1 < turns_.size()) {
    ++index_;
    page_ = 0;
    typed_ = 0.0;
    mark_layout_dirty();
    relayout();
    return true;
  }
  if (yarn_)
    take_next_item();
  else
    close();
  return visible_;
}

// Ignores an index without an option. Otherwise the script receives the answer, and its next item
// brings a line, new options or the end.
void DialogPanel::choose(std::size_t index) {
  if (!yarn_ || index >= choices_.size()) return;
  std::cout << "[DIALOG CHOICE] " << index + 1 << " " << choices_[index].text << std::endl;
  yarn_->choose(index);
  ++choices_made_;
  choices_.clear();
  choice_focus_ = {};
  take_next_item();
}

// Leaves yarn_ and the turns in place, so the script's variables can still be read after closing.
void DialogPanel::close() {
  visible_ = false;
  choices_.clear();
  choice_scroll_ = 0;
}

void DialogPanel::update(double dt) {
  if (!visible_) return;
  // A release that went to a message shown over the panel still counts.
  if (held_)
    std::erase_if(guard_held_, [&](const InputId& input) { return !held_(input); });
  relayout();
  const double factor = typing_factor();
  // Instant speed is set apart because a dt of 0 times infinity would give NaN. A negative dt
  // counts as 0, so typed text does not vanish.
  typed_ = std::isinf(factor) ? double(page_length_)
                              : std::min(double(page_length_), typed_ + std::max(0.0, dt) * SPEED * factor);
}

void DialogPanel::handle_event(const Event& event) {
  if (!visible_) return;
  switch (event.type) {
    // Releasing a key lifts its guard, so its next press can count.
    case Event::Type::KeyUp: guard_held_.erase({false, int(event.key)}); return;
    case Event::Type::MouseUp: guard_held_.erase({true, event.button}); return;
    case Event::Type::MouseMotion:
      // Remembered for draw_choices, which lights the option under the mouse while no key focus
      // exists.
      mouse_x_ = event.x;
      mouse_y_ = event.y;
      // Once the keys lead, the mouse moves the focus rather than lighting a second option.
      if (choice_focus_.index)
        for (std::size_t i = 0; i < choices_.size(); ++i)
          if (platform::contains(visible_option_rect(i), event.x, event.y)) choice_focus_.index = i;
      return;
    case Event::Type::MouseWheel:
      if (choices_.empty()) return;
      // A positive wheel step lowers the scroll and so moves towards the first option.
      choice_scroll_ = std::clamp(choice_scroll_ - event.wheel_y * WHEEL_STEP, 0, max_choice_scroll());
      return;
    default: break;
  }

  // Menu keys get the first chance. What they leave, such as a digit, goes on to the handling
  // below.
  if (event.type == Event::Type::KeyDown && !choices_.empty() && handle_choice_key(event)) return;
  if (event.type == Event::Type::KeyDown) {
    const bool is_number = event.key >= Key::Num1 && event.key <= Key::Num9;
    const bool advances = event.key == Key::E || event.key == Key::Space || event.key == Key::Return;
    // Other keys leave before the guard, so an unrelated press does not start a pause.
    if (!is_number && !advances) return;
    if (!passes_guard({false, int(event.key)})) return;
    if (!choices_.empty()) {
      // Num3 gives 2, the third option. For the advancing keys the number means nothing, which is
      // why is_number is tested first.
      const std::size_t n = std::size_t(int(event.key) - int(Key::Num1));
      if (is_number && n < choices_.size()) choose(n);
    } else if (advances) {
      next_phrase();
    }
    return;
  }
  if (event.type == Event::Type::MouseDown && event.button == LEFT_BUTTON) {
    mouse_x_ = event.x;
    mouse_y_ = event.y;
    // Passing the guard comes before the hit test, so a click that lands on nothing starts the
    // pause too.
    if (!passes_guard({true, LEFT_BUTTON})) return;
    if (!choices_.empty()) {
      for (std::size_t i = 0; i < choices_.size(); ++i)
        if (platform::contains(visible_option_rect(i), event.x, event.y)) {
          choose(i);
          // Leaving at once matters: choose may have put new options in place, and the same click
          // must not be tested against them.
          return;
        }
    } else if (platform::contains(layout().box, event.x, event.y)) {
      next_phrase();
    }
  }
}

const DialogLayout& DialogPanel::layout() {
  relayout();
  return layout_;
}

// Cheap to call often: it returns early unless something has changed or no turn exists.
void DialogPanel::relayout() {
  // The player may change the text size or the language in the pause menu,
  // mid-conversation.
  const int limit = dialog_font_limit();
  if (limit != laid_out_limit_ || laid_out_language_ != text::language_serial()) layout_dirty_ = true;
  if (!layout_dirty_ || turns_.empty()) return;
  laid_out_limit_ = limit;
  laid_out_language_ = text::language_serial();
  std::vector<std::string> options;
  for (const auto& o : choices_) options.push_back(shown_text(o));
  const DialogTurn& turn = turns_[std::min(index_, turns_.size() - 1)];
  layout_ = layout_dialog(screen_w_, screen_h_, shown_text(turn), options, fonts_, limit);
  shown_speaker_ = shown_speaker(turn.speaker);
  // Every turn is laid out as one page of its lines.
  page_ = 0;
  // Joined with line breaks so that page_length_ counts each break as one character, as draw_text
  // does.
  page_text_ = platform::join(layout_.lines, "\n");
  page_length_ = platform::utf8_length(page_text_);
  // Options appear under a finished text. Without them the progress is kept, cut to the new page
  // if a translation came out shorter.
  typed_ = choices_.empty() ? std::min(typed_, double(page_length_)) : double(page_length_);
  choice_scroll_ = std::clamp(choice_scroll_, 0, max_choice_scroll());
  layout_dirty_ = false;
}

int DialogPanel::max_choice_scroll() {
  if (choices_.empty() || layout_dirty_) return std::max(0, choice_scroll_);
  // A list 300 pixels high in a view of 200 scrolls by up to 100.
  return std::max(0, layout_.choices_height() - layout_.choice_view.h);
}

// Returns true when the key is used up; false lets handle_event go on with it as a digit or an
// advancing key.
bool DialogPanel::handle_choice_key(const Event& event) {
  const MenuKey key = menu_key(event);
  const std::size_t count = choices_.size();
  choice_focus_.fit(count);
  // The options stand in two columns: Up/Down go a row, Left/Right a column.
  int step = 0;
  switch (key) {
    case MenuKey::Up: step = -2; break;
    case MenuKey::Down: step = 2; break;
    case MenuKey::Left: step = -1; break;
    case MenuKey::Right: step = 1; break;
    case MenuKey::Confirm:
      // Without a focus E stays what it was here, nothing: E pressed through
      // the lines must never answer for the player.
      if (!choice_focus_.index) return false;
      // The key counts as handled even when the guard refuses it, so it does not fall through to
      // the code for other keys.
      if (passes_guard({false, int(event.key)})) choose(*choice_focus_.index);
      return true;
    case MenuKey::None: return false;
  }
  // The first arrow press has no row to leave, so only its direction is used.
  if (!choice_focus_.index) step = step < 0 ? -1 : 1;
  choice_focus_.move(step, count, nullptr, false);
  if (choice_focus_.index) scroll_to_option(*choice_focus_.index);
  return true;
}

void DialogPanel::scroll_to_option(std::size_t i) {
  relayout();
  if (i >= layout_.option_lines.size()) return;
  const Rect r = layout_.option_rect(i);
  const int view_h = layout_.choice_view.h;
  // Moves by the least amount that shows the option: one spanning 180 to 240 in a view of 200
  // takes the scroll from 0 to 40.
  if (r.y < choice_scroll_) choice_scroll_ = r.y;
  else if (r.y + r.h > choice_scroll_ + view_h) choice_scroll_ = r.y + r.h - view_h;
  choice_scroll_ = std::clamp(choice_scroll_, 0, max_choice_scroll());
}

// Turns list coordinates into screen coordinates and cuts them to the view, so a click cannot
// reach an option that is scrolled away. An index without an option gives an empty rectangle.
Rect DialogPanel::visible_option_rect(std::size_t i) {
  relayout();
  if (i >= choices_.size() || i >= layout_.option_lines.size()) return {};
  Rect r = layout_.option_rect(i);
  r.x += layout_.choice_view.x;
  r.y += layout_.choice_view.y - choice_scroll_;
  return platform::intersect(r, layout_.choice_view);
}

// ------------------------------------------------------------- drawing

void DialogPanel::draw(Surface& screen) {
  if (!visible_) return;
  // Until the first drawing the layout uses the size from the settings; the real screen's size is
  // taken over here.
  if (screen.width() != screen_w_ || screen.height() != screen_h_) {
    screen_w_ = screen.width();
    screen_h_ = screen.height();
    mark_layout_dirty();
  }
  relayout();
  platform::overlay_rect(screen, {0, 0, screen_w_, screen_h_}, DIALOG_VEIL);
  const Rect& box = layout_.box;
  // Drawn before the frame, so the box covers the lower part of the portraits, which reach 14% of
  // its height into it.
  draw_portraits(screen, box);
  try {
    draw_frame(screen, box, window_art("dialogue_background.png"));
  } catch (const platform::ImageError&) {
    // Without its artwork the box is still a box.
    platform::fill_rounded_rect(screen, box, 12, DIALOG_PLAIN_BOX);
  }
  draw_text(screen);
  if (!choices_.empty()) {
    draw_choices(screen);
  } else if (show_hint_ && index_ == 0 && page_ == 0) {
    const FontHandle font = make_font(18);
    const Surface& hint = rendered_text(*font, dialog_hint(fully_typed()), DIALOG_HINT_COLOR);
    if (hint.valid()) screen.blit(hint, layout_.text_x, box.y + box.h - 32 - hint.height());
  }
}

void DialogPanel::draw_portraits(Surface& screen, const Rect& box) {
  const std::string& speaking = turns_[index_].speaker;
  const int bottom = box.y + round_even(box.h * 0.14);
  const int max_w = round_even(screen_w_ * 0.28);
  // Leaves 16 pixels free above the tallest portrait. On a very low screen this may turn negative,
  // and prepared_portrait then returns nothing.
  const int max_h = std::min(round_even(screen_h_ * 0.5), bottom - 16);
  const int margin = round_even(box.w * 0.055);
  const std::string captain(DIALOG_CAPTAIN);
  // The captain keeps the left side and is darkened while someone else speaks. During narration
  // both sides are dark.
  if (const platform::Picture* left = prepared_portrait(captain, max_w, max_h, speaking != captain))
    left->draw(screen, box.x + margin, bottom - left->height());
  if (auto other = right_portrait_speaker(turns_, index_))
    if (const platform::Picture* right = prepared_portrait(*other, max_w, max_h, speaking != *other))
      right->draw(screen, box.x + box.w - margin - right->width(), bottom - right->height());
}

void DialogPanel::draw_text(Surface& screen) {
  const FontHandle name_font = make_font(DialogLayout::NAME_SIZE);
  const Surface& name = rendered_text(*name_font, shown_speaker_, DIALOG_NAME_COLOR);
  if (name.valid()) screen.blit(name, layout_.name_x, layout_.name_y);

  const FontHandle font = fonts_(layout_.font_size);
  // typed_ grows by fractions; only whole characters are shown.
  std::size_t left = std::size_t(std::floor(typed_));
  for (std::size_t i = 0; i < layout_.lines.size() && left > 0; ++i) {
    const std::string& line = layout_.lines[i];
    const std::size_t length = platform::utf8_length(line);
    const int y = layout_.text_y + int(i) * layout_.line_height;
    if (left >= length) {
      // Whole lines come from the shared cache: rendered once per turn.
      const Surface& s = rendered_text(*font, line, DIALOG_TEXT_COLOR);
      if (s.valid()) screen.blit(s, layout_.text_x, y);
      // With 7 typed and a first line of 5 characters, 7 - 6 = 1 character of the second line
      // shows.
      left -= std::min(left, length + 1);  // the line break counts as typed too
      continue;
    }
    const std::string part = utf8_prefix(line, left);
    // Several frames may pass between two characters, so the unfinished line is rendered again
    // only when its text changes.
    if (part != partial_text_ || !partial_surface_.valid()) {
      partial_text_ = part;
      partial_surface_ = part.empty() ? Surface() : font->render(part, DIALOG_TEXT_COLOR);
    }
    if (partial_surface_.valid()) screen.blit(partial_surface_, layout_.text_x, y);
    break;
  }
}

void DialogPanel::draw_choices(Surface& screen) {
  const Rect& view = layout_.choice_view;
  const FontHandle font = fonts_(layout_.font_size);
  // Options partly scrolled out are cut at the view's edges instead of running over the text or
  // the frame.
  platform::ClipScope clip(screen, view);
  for (std::size_t i = 0; i < choices_.size() && i < layout_.option_lines.size(); ++i) {
    Rect r = layout_.option_rect(i);
    r.x += view.x;
    r.y += view.y - choice_scroll_;
    if (r.y + r.h <= view.y || r.y >= view.y + view.h) continue;
    // The first row uses the top artwork and all later rows the bottom one, so the third option is
    // drawn as bottom left.
    const bool top = i < 2, left = i % 2 == 0;
    // A key focus replaces the mouse as the source of the highlight. Cutting to the view keeps the
    // mouse from lighting an option through its hidden part.
    const bool active = choice_focus_.index ? choice_focus_.is(i)
                                            : platform::contains(platform::intersect(r, view), mouse_x_, mouse_y_);
    const std::string art = std::string("dialogue_choice_") + (top ? "top_" : "bottom_") + (left ? "left_" : "right_") +
                            (active ? "active" : "inactive") + ".png";
    try {
      draw_frame(screen, r, window_art(art));
    } catch (const platform::ImageError&) {
      platform::outline_rounded_rect(screen, r, 6, 2, DIALOG_CHOICE_COLOR);
    }
    for (std::size_t k = 0; k < layout_.option_lines[i].size(); ++k) {
      const Surface& s = rendered_text(*font, layout_.option_lines[i][k], DIALOG_CHOICE_COLOR);
      // These offsets match the padding that layout_dialog reserved; change them together.
      if (s.valid()) screen.blit(s, r.x + 24, r.y + 16 + int(k) * layout_.line_height);
    }
  }
}

// ------------------------------------------------------------- saving

platform::Json DialogPanel::to_data() const {
  // A hidden panel is saved as null, which restore reads as closed.
  if (!visible_) return nullptr;
  platform::Json turns = platform::Json::array();
  for (const auto& t : turns_) {
    platform::Json turn{{"speaker", t.speaker}, {"text", t.text}};
    if (!t.line.empty()) turn["line"] = t.line;
    turns.push_back(std::move(turn));
  }
  // The options are not written: restore takes them from the instruction at which the script
  // waits.
  return {{"layout_version", LAYOUT_VERSION},
          {"title", title_},
          {"turns", std::move(turns)},
          {"index", index_},
          {"page", page_},
          {"visible", typed_},
          {"show_hint", show_hint_},
          {"yarn", yarn_ ? yarn_->to_data() : platform::Json(nullptr)}};
}

// Checks saved data without touching the panel and throws when it does not fit. restore relies on
// it and reads the fields without testing them again.
void DialogPanel::validate_data(const platform::Json& data, std::shared_ptr<const dialogue::YarnProgram> default_program,
                                std::shared_ptr<const dialogue::YarnProgram> story_program) {
  if (data.is_null()) return;
  if (!data.is_object() || !data.contains("title") || !data["title"].is_string())
    throw SectionError("Некорректный диалог.");
  // A hint flag of another type would be taken as something it is not.
  if (data.contains("show_hint") && !data["show_hint"].is_boolean()) throw SectionError("Некорректный диалог.");
  // Restores the script and throws the result away: a script that cannot be restored fails here.
  if (data.contains("yarn") && !data["yarn"].is_null())
    (void)dialogue::YarnDialogue::restore(data["yarn"], default_program, story_program);
  const auto* turns = data.contains("turns") ? &data["turns"] : nullptr;
  if (!turns || !turns->is_array() || turns->empty() || turns->size() > MAX_SAVED_TURNS)
    throw SectionError("Некорректные реплики.");
  for (const auto& turn : *turns) {
    // Types are tested before values, so get is not called on a wrong type. The speaker must be
    // the narrator or stand in DIALOG_SPEAKERS; aliases are not resolved here.
    const bool ok = turn.is_object() && turn.contains("speaker") && turn["speaker"].is_string() &&
                    turn.contains("text") && turn["text"].is_string() &&
                    (!turn.contains("line") || turn["line"].is_string()) &&
                    (turn["speaker"] == DIALOG_NARRATOR ||
                     std::find(DIALOG_SPEAKERS.begin(), DIALOG_SPEAKERS.end(),
                               turn["speaker"].get<std::string>()) != DIALOG_SPEAKERS.end());
    if (!ok) throw SectionError("Некорректная реплика.");
  }
  const auto* index = data.contains("index") ? &data["index"] : nullptr;
  // Drawing indexes the turns without a check, so an index outside them has to be refused here.
  if (!index || !index->is_number_integer() || index->get<long long>() < 0 ||
      index->get<long long>() >= (long long)turns->size())
    throw SectionError("Некорректный номер реплики.");
  const auto* page = data.contains("page") ? &data["page"] : nullptr;
  if (!page || !page->is_number_integer() || page->get<long long>() < 0) throw SectionError("Некорректная страница.");
  const auto* typed = data.contains("visible") ? &data["visible"] : nullptr;
  // A position past the end of the page is allowed, because relayout cuts it to the length.
  if (!typed || !platform::is_json_number(*typed) || !std::isfinite(typed->get<double>()) || typed->get<double>() < 0)
    throw SectionError("Некорректная позиция печати.");
}

void DialogPanel::restore(const platform::Json& data, std::shared_ptr<const dialogue::YarnProgram> default_program,
                          std::shared_ptr<const dialogue::YarnProgram> story_program) {
  validate_data(data, default_program, story_program);
  // The script is rebuilt before the panel changes, so a failure leaves the current conversation
  // as it was.
  std::shared_ptr<dialogue::YarnDialogue> script;
  if (!data.is_null() && data.contains("yarn") && !data["yarn"].is_null())
    script = std::make_shared<dialogue::YarnDialogue>(
        dialogue::YarnDialogue::restore(data["yarn"], default_program, story_program));
  close();
  yarn_.reset();
  if (data.is_null()) return;
  yarn_ = std::move(script);
  // A script saved while waiting for an answer shows its options again.
  if (yarn_ && yarn_->waiting) choices_ = yarn_->program->code[*yarn_->waiting].options;
  choice_focus_ = {};
  show_hint_ = data.value("show_hint", false);
  title_ = data["title"].get<std::string>();
  turns_.clear();
  for (const auto& t : data["turns"])
    turns_.push_back({t["speaker"].get<std::string>(), t["text"].get<std::string>(), t.value("line", std::string())});
  index_ = data["index"].get<std::size_t>();
  const long long saved_page = data["page"].get<long long>();
  // Set before relayout, which limits it to the page or completes the text when options are shown.
  typed_ = data["visible"].get<double>();
  hint_seen = true;
  // Keys still down from loading the save must not advance the restored conversation.
  arm_guard();
  visible_ = true;
  mark_layout_dirty();
  relayout();
  // Before every turn was one page, a later page meant the text was read on.
  const auto version = data.find("layout_version");
  const bool current_layout = version != data.end() && version->is_number_integer() && *version == LAYOUT_VERSION;
  if (!current_layout && saved_page > 0) typed_ = double(page_length_);
}

}  // namespace ui
