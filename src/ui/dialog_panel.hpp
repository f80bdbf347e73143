#pragma once
// The conversation box of the visual-novel kind: a framed box across the
// bottom of the screen with the speaker's name and the text typed out letter
// by letter, the captain's portrait on the left and the other speaker's on
// the right, and a script's options as framed buttons in two columns. It runs
// Yarn dialogues line by line and can be saved and restored mid-sentence.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/yarn_dialogue.hpp"
#include "platform/input.hpp"
#include "platform/json.hpp"
#include "platform/picture.hpp"
#include "platform/surface.hpp"
#include "ui/menu_focus.hpp"
#include "ui/skin.hpp"

namespace ui {

inline constexpr std::array<std::string_view, 6> DIALOG_SPEAKERS = {
    "Рация", "Мак-о", "Инженер", "Капитан", "Контролёр", "Исследовательница"};
// Who speaks a text without a known speaker.
inline constexpr std::string_view DIALOG_NARRATOR = "Запись";
inline constexpr std::string_view DIALOG_CAPTAIN = "Капитан";
inline constexpr std::string_view DIALOG_TITLE = "Диалог";

// The hint under the first line, with the player's key for "interact".
std::string dialog_hint(bool typed);

// A turn keeps its Russian source and the line tag of its script line, so
// a save is the same in every language and the words shown follow the
// language of the moment.
struct DialogTurn {
  std::string speaker;
  std::string text;
  std::string line;  // "line:…" of a script line, empty for other texts
  bool operator==(const DialogTurn&) const = default;
};
// What the player reads of a turn: its text and speaker in the language of
// the moment.
std::string shown_text(const DialogTurn& turn);
std::string shown_speaker(std::string_view speaker);
// A script's line (or answer) in the language of the moment.
std::string shown_text(const dialogue::ChoiceOption& option);

// The speaker a name stands for, its other spellings taken; nothing for a
// name that is no speaker.
std::optional<std::string> dialog_speaker(std::string_view name);

// A text cut into turns: one per non-blank line, spoken by the speaker named
// before its first colon, or by the narrator with the whole line. A line's
// trailing tag (" #line:…") goes to the turn's `line`.
std::vector<DialogTurn> parse_dialog_turns(std::string_view text);

bool has_portrait(std::string_view speaker);
// The speaker's portrait fitted within max_w × max_h, prepared once and kept
// with the dialogue's own; nothing for a speaker without one.
const platform::Picture* speaker_portrait(const std::string& speaker, int max_w, int max_h);

// The speaker of the right-hand portrait while turn `index` is shown: the
// last one other than the captain with a portrait up to that turn, else the
// first such one after it.
std::optional<std::string> right_portrait_speaker(const std::vector<DialogTurn>& turns, std::size_t index);

// Lines no wider than `max_width`: each line break starts a paragraph, words
// go on while they fit, and a word too wide for a line of its own is cut
// into pieces of as many letters as fit (at least one).
std::vector<std::string> wrap_dialog_text(std::string_view text, int max_width,
                                          const std::function<int(std::string_view)>& width_of);

// Where everything of the box goes, from the screen size, the turn's text and
// the options; the font is the largest of 20 down to 8 that lets it all fit.
struct DialogLayout {
  static constexpr int MAX_FONT_SIZE = 20;
  // The largest size when the player asks for large text.
  static constexpr int LARGE_FONT_SIZE = 26;
  static constexpr int MIN_FONT_SIZE = 8;
  // The name plate of the box's artwork, as shares of the box's height: the
  // name sits in it and the text begins below it.
  static constexpr double PLATE_TOP = 66.0 / 300.0;
  static constexpr double PLATE_BOTTOM = 118.0 / 300.0;
  static constexpr int NAME_SIZE = 26;
  static constexpr int CHOICE_GAP = 14;

  platform::Rect box;
  int font_size = MAX_FONT_SIZE;
  int line_height = 0;
  int inset = 0;
  int content_width = 0;
  int text_x = 0, text_y = 0;
  int name_x = 0, name_y = 0;
  std::vector<std::string> lines;
  int text_height = 0;
  platform::Rect choice_view;  // empty without options
  std::vector<std::vector<std::string>> option_lines;
  std::vector<int> row_heights;

  int column_width() const { return (choice_view.w - CHOICE_GAP) / 2; }
  // All rows with their gaps: what scrolls inside the viewport.
  int choices_height() const;
  // The frame of option `i` before scrolling, relative to the viewport.
  platform::Rect option_rect(std::size_t i) const;
};

// The font of one size, for measuring and drawing; make_font's dialogue face
// in play, a fixed face in tests.
using DialogFonts = std::function<FontHandle(int size)>;

DialogLayout layout_dialog(int screen_width, int screen_height, std::string_view text,
                           const std::vector<std::string>& options, const DialogFonts& fonts,
                           int max_font_size = DialogLayout::MAX_FONT_SIZE);
// The largest font size of the player's text size.
int dialog_font_limit();

class DialogPanel {
 public:
  static constexpr double SPEED = 35.0;
  static constexpr double GUARD_OPEN_SECONDS = 0.6;
  static constexpr double GUARD_PRESS_SECONDS = 0.15;
  static constexpr int WHEEL_STEP = 50;
  static constexpr std::size_t PORTRAIT_CACHE_LIMIT = 32;
  // Both portraits of a turn, in both shades, at a couple of panel sizes.
  static constexpr std::size_t PORTRAIT_CACHE_BYTES = 8u << 20;
  static constexpr std::size_t MAX_SAVED_TURNS = 1000;
  static constexpr int LAYOUT_VERSION = 2;

  // An input the guard watches: a key, or a mouse button (button number).
  using InputId = std::pair<bool /*mouse*/, int>;
  using HeldQuery = std::function<bool(const InputId&)>;

  // `held` tells whether an input is down now and `clock` gives monotonic
  // seconds; without them nothing counts as held and the clock is the
  // system's. `fonts` defaults to the dialogue face.
  explicit DialogPanel(HeldQuery held = nullptr, std::function<double()> clock = nullptr, DialogFonts fonts = nullptr);

  void open(std::string title, std::string_view text);
  // Starts a script at `node` and shows its first line; raises the script's
  // error (an unknown node, a bad boundary) without changing what is shown.
  void open_yarn(const std::string& node, std::vector<std::string> stop_before = {},
                 std::shared_ptr<const dialogue::YarnProgram> program = nullptr,
                 const dialogue::StoryVariables& variables = {});
  void update(double dt);
  void handle_event(const platform::Event& event);
  // Shows the rest of the page, or goes on; false once the panel has closed.
  bool next_phrase();
  void choose(std::size_t index);
  void close();
  void draw(platform::Surface& screen);

  platform::Json to_data() const;
  // Raises progress::SectionError with the player's message for the first
  // bad field; the programs are the ones a saved script resumes in.
  static void validate_data(const platform::Json& data,
                            std::shared_ptr<const dialogue::YarnProgram> default_program = nullptr,
                            std::shared_ptr<const dialogue::YarnProgram> story_program = nullptr);
  void restore(const platform::Json& data, std::shared_ptr<const dialogue::YarnProgram> default_program = nullptr,
               std::shared_ptr<const dialogue::YarnProgram> story_program = nullptr);

  bool is_visible() const { return visible_; }
  bool hint_seen = false;
  bool show_hint() const { return show_hint_; }
  const std::string& title() const { return title_; }
  const std::vector<DialogTurn>& turns() const { return turns_; }
  std::size_t index() const { return index_; }
  int page() const { return page_; }
  // The page as shown: its wrapped lines joined by line breaks.
  const std::string& page_text() const { return page_text_; }
  std::size_t page_length() const { return page_length_; }
  double typed() const { return typed_; }
  bool fully_typed() const { return typed_ >= double(page_length_); }
  const std::vector<dialogue::ChoiceOption>& choices() const { return choices_; }
  int choice_scroll() const { return choice_scroll_; }
  // The option the arrows (the d-pad) reached; none before they were used.
  std::optional<std::size_t> choice_focus() const { return choice_focus_.index; }
  // Answers chosen since the panel was made: a press is heard once for each.
  std::size_t choices_made() const { return choices_made_; }
  // The running (or just finished) script; the campaign reads its variables.
  const std::shared_ptr<dialogue::YarnDialogue>& yarn() const { return yarn_; }

  // The layout for the last screen size drawn (1280×720 before any drawing).
  const DialogLayout& layout();
  // Where option `i` can be clicked on screen now; empty when scrolled away.
  platform::Rect visible_option_rect(std::size_t i);

 private:
  void arm_guard();
  bool passes_guard(const InputId& input);
  void take_next_item();
  void relayout();
  void mark_layout_dirty() { layout_dirty_ = true; }
  int max_choice_scroll();
  // Arrows move the focus over the options, E, Return and Space choose it.
  bool handle_choice_key(const platform::Event& event);
  void scroll_to_option(std::size_t i);
  void draw_portraits(platform::Surface& screen, const platform::Rect& box);
  void draw_text(platform::Surface& screen);
  void draw_choices(platform::Surface& screen);

  HeldQuery held_;
  std::function<double()> clock_;
  DialogFonts fonts_;

  bool visible_ = false;
  std::string title_;
  std::vector<DialogTurn> turns_;
  std::size_t index_ = 0;
  int page_ = 0;
  std::string page_text_;
  std::size_t page_length_ = 0;
  double typed_ = 0.0;
  bool show_hint_ = false;
  std::shared_ptr<dialogue::YarnDialogue> yarn_;
  std::vector<dialogue::ChoiceOption> choices_;
  int choice_scroll_ = 0;
  MenuFocus choice_focus_;
  std::size_t choices_made_ = 0;

  std::set<InputId> guard_held_;
  double guard_ready_at_ = 0.0;
  int mouse_x_ = -1, mouse_y_ = -1;

  int screen_w_, screen_h_;
  bool layout_dirty_ = true;
  int laid_out_limit_ = DialogLayout::MAX_FONT_SIZE;
  DialogLayout layout_;
  // The language the layout was made in, and the speaker's name and hints
  // in it, so a switch lays the text out again at once.
  unsigned laid_out_language_ = 0;
  std::string shown_speaker_;

  // The partly typed line is the only text that changes while typing; it is
  // rendered again only when its typed length changes.
  std::string partial_text_;
  platform::Surface partial_surface_;
};

}  // namespace ui
