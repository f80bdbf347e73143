/*
 * Drives the dialogue panel as a player would, with a simulated clock and a simulated set of held
 * inputs, and checks its text splitting, typing, input waits, layout, answers and saved form. A
 * test opens a plain text or a small Yarn script, moves the clock, then sends key, mouse or wheel
 * events and reads the panel's state back. Order matters: the clock has to pass the panel's waits
 * before an event counts, and the held set has to be filled before opening, because that is when
 * the panel takes note of it. One fixed-width face keeps the measured sizes the same on different
 * machines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "dialogue/yarn_program.hpp"
#include "platform/display.hpp"
#include "platform/text.hpp"
#include "progress/section_fields.hpp"
#include "support/game_events.hpp"
#include "support/image_files.hpp"
#include "ui/dialog_panel.hpp"
#include "ui/ui_fixtures.hpp"

using platform::Event;
using platform::Key;
using ui::DialogPanel;
using ui::DialogTurn;

namespace {

// One fixed face for every size, so the layout does not depend on what the
// machine resolves the dialogue family to.
ui::FontHandle mono(int size) {
  // Kept for the whole run, so a size is opened once however many layouts ask for it while the
  // font is being shrunk to fit. A new key starts as an empty handle, which the check below fills.
  static std::map<int, ui::FontHandle> fonts;
  auto& font = fonts[size];
  if (!font) font = platform::Font::open(ui_fixtures::dejavu("DejaVu Sans Mono"), size);
  return font;
}

// Four options, then one line after whichever was taken.
constexpr const char* FOUR_CHOICES =
    "title: Intro\n---\nИнженер: Что берёшь?\n-> Магнитометр.\n    Инженер: Хорошо.\n-> Сканер.\n-> Фонарь.\n"
    "-> Ничего.\nКапитан: Иду.\n===\n";
// Here the options come before any spoken line, so opening the script lands directly on a
// question.
constexpr const char* THREE_CHOICES = "title: Intro\n---\n-> Один.\n-> Два.\n-> Три.\nКапитан: Дальше.\n===\n";

// The fixture is built anew for each test, so the clock, the held inputs and the hint flag do not
// leak from one test into another.
class DialogPanelTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already set in the environment; otherwise the dummy drivers
  // let the tests run without a display or a sound device.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // The panel asks for time and held inputs through these callbacks, so a test changes `now` or
  // `held` and the panel sees it at its next query. They capture `this`, which ties the panel to
  // the fixture's lifetime.
  DialogPanelTest()
      : panel([this](const DialogPanel::InputId& id) { return held.count(id) != 0; }, [this] { return now; }, mono) {}

  static Event key(Key k, bool down = true) {
    return fixtures::key_event(down ? Event::Type::KeyDown : Event::Type::KeyUp, k);
  }
  // A press (and release) well after the guard's waits.
  void press(Key k) {
    // One second exceeds both the 600 ms wait after opening and the 150 ms wait between presses,
    // so a press sent through here is not swallowed by either. Tests of the waits themselves move
    // the clock by hand.
    now += 1.0;
    panel.handle_event(key(k));
    panel.handle_event(key(k, false));
  }
  // Nine answers, more than the box shows at once, on screen after two lines.
  void open_nine_choices() {
    // The question is the script's one spoken line: the first E below completes its typing, the
    // second reads it and brings the options. Nothing follows the options, so taking one ends the
    // script.
    std::string script = "title: Intro\n---\nИнженер: Выбирай.\n";
    for (int i = 1; i <= 9; ++i) script += "-> Вариант " + std::to_string(i) + ".\n";
    script += "===\n";
    panel.open_yarn("Intro", {}, program(script.c_str()));
    press(Key::E);
    press(Key::E);
  }
  // The program is shared and read-only, so the same one can be handed to a second panel when a
  // save is restored.
  static std::shared_ptr<const dialogue::YarnProgram> program(const char* text) {
    return std::make_shared<dialogue::YarnProgram>(dialogue::YarnProgram::from_text(text));
  }

  // Seconds. It moves when a test adds to it; `update` takes its own time step and leaves this
  // clock alone.
  double now = 100.0;
  // An id pairs a mouse flag with a code: {false, key} for a key, {true, 1} for a mouse button.
  std::set<DialogPanel::InputId> held;
  // Declared after `now` and `held`, so both exist by the time the panel is constructed with
  // callbacks that read them.
  DialogPanel panel;
};

}  // namespace

// A known name before the first colon becomes the speaker, with aliases and spelling variants
// turned into one form. An unknown name is not cut off: "Вася: привет" goes whole to the narrator
// "Запись". Later colons stay in the text, and blank lines give no turn.
TEST(DialogTurns, SpeakersAliasesAndTheNarrator) {
  const struct {
    const char* text;
    std::vector<DialogTurn> turns;
  } cases[] = {
      {"Оператор:   Приём.  ", {{"Контролёр", "Приём."}}},
      {"Контролер: a\nИсследователь: b\nМак-О: c\nМак-о: d",
       {{"Контролёр", "a"}, {"Исследовательница", "b"}, {"Мак-о", "c"}, {"Мак-о", "d"}}},
      {" Инженер : раз: два", {{"Инженер", "раз: два"}}},
      {"Вася: привет", {{"Запись", "Вася: привет"}}},
      {"Просто текст без двоеточия", {{"Запись", "Просто текст без двоеточия"}}},
      {"\n  \nКапитан: да\n\n\t\nРация: шум\n", {{"Капитан", "да"}, {"Рация", "шум"}}},
      {" \n\n  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::parse_dialog_turns(c.text), c.turns) << c.text;
}

// The captain, the radio and the narrator never count as the right-hand face in these cases. At
// index 0 nobody suitable has spoken, so the search runs ahead past the radio to the engineer; at
// 4 the narrator speaks and the engineer from index 2 stays; at 5 Мак-о replaces him.
TEST(DialogTurns, RightPortraitIsTheLastOtherSpeakerSoFarElseTheNextOne) {
  const std::vector<DialogTurn> turns = {
      {"Капитан", ""}, {"Рация", ""}, {"Инженер", ""}, {"Капитан", ""}, {"Запись", ""}, {"Мак-о", ""}};
  const struct {
    std::size_t index;
    std::optional<std::string> right;
  } cases[] = {{0, "Инженер"}, {1, "Инженер"}, {2, "Инженер"}, {4, "Инженер"}, {5, "Мак-о"}};
  for (const auto& c : cases) EXPECT_EQ(ui::right_portrait_speaker(turns, c.index), c.right) << c.index;
  // With the captain and the radio alone there is nobody to show, in either direction.
  EXPECT_EQ(ui::right_portrait_speaker({{"Капитан", ""}, {"Рация", ""}}, 0), std::nullopt);
}

TEST(DialogWrap, WordsFillLinesAndAnOverlongWordIsCut) {
  // Ten units per letter, counted in UTF-8 characters and not bytes, so a limit of 50 means
  // exactly five Cyrillic letters.
  auto width = [](std::string_view s) { return int(platform::utf8_length(s)) * 10; };
  // "аа бб" measures exactly 50 and still fits, so the limit is inclusive; the newline breaks the
  // line even though "вв гг" would fit too.
  EXPECT_EQ(ui::wrap_dialog_text("аа бб вв\nгг", 50, width), (std::vector<std::string>{"аа бб", "вв", "гг"}));
  // Four letters fit a line. The ten-letter word starts on a line of its own and is cut 4 + 4 + 2,
  // instead of filling the space left after "ок".
  EXPECT_EQ(ui::wrap_dialog_text("ок абвгдежзик", 40, width), (std::vector<std::string>{"ок", "абвг", "дежз", "ик"}));
  // Even a letter wider than the line takes a line of its own.
  EXPECT_EQ(ui::wrap_dialog_text("ab", 5, width), (std::vector<std::string>{"a", "b"}));
}

// Text without a single turn has nothing to show, so opening it must not leave an empty box
// waiting for a key.
TEST_F(DialogPanelTest, BlankTextLeavesThePanelHidden) {
  panel.open("Диалог", "\n   \n");
  EXPECT_FALSE(panel.is_visible());
}

TEST_F(DialogPanelTest, TypingAndSkipping) {
  panel.open("Диалог", "Инженер: Первая реплика.\nКапитан: Вторая.");
  ASSERT_TRUE(panel.is_visible());
  EXPECT_EQ(panel.typed(), 0.0);
  // Typing runs at 35 letters a second, so 0.1 s gives 3.5. The fraction is kept, otherwise short
  // frames would lose progress.
  panel.update(0.1);
  EXPECT_DOUBLE_EQ(panel.typed(), 3.5);
  panel.update(-5.0);  // time never runs backwards
  EXPECT_DOUBLE_EQ(panel.typed(), 3.5);
  press(Key::E);  // shows the rest of the turn
  EXPECT_EQ(panel.index(), 0u);
  EXPECT_TRUE(panel.fully_typed());
  EXPECT_EQ(panel.typed(), double(platform::utf8_length("Первая реплика.")));
  press(Key::Space);  // next turn, untyped
  EXPECT_EQ(panel.index(), 1u);
  EXPECT_EQ(panel.typed(), 0.0);
  // Ten seconds would be 350 letters, far more than the turn has; the count is held at the page
  // length, which is what makes the page count as fully typed.
  panel.update(10.0);  // typing stops at the page's end
  EXPECT_EQ(panel.typed(), double(panel.page_length()));
  press(Key::Return);  // past the last turn a plain text closes
  EXPECT_FALSE(panel.is_visible());
}

TEST_F(DialogPanelTest, InputGuard) {
  // Set before `open`, so the panel sees E as already down and has to ignore it until it is
  // released. This keeps the key that started a conversation from also skipping its first line.
  held = {{false, int(Key::E)}};
  panel.open("Диалог", "Инженер: Текст.");
  // Well past the 600 ms wait, so the refusal below can come from the held key alone.
  now += 2.0;
  panel.handle_event(key(Key::E));  // held since before the panel opened
  EXPECT_EQ(panel.typed(), 0.0);
  panel.handle_event(key(Key::E, false));
  // The clock has not moved since the refused press, so this one passing also shows that a refused
  // press does not start the 150 ms wait.
  panel.handle_event(key(Key::E));
  EXPECT_TRUE(panel.fully_typed()) << "a fresh press after the release counts";

  panel.close();
  // Without this E would be noted as held again at opening, and the timing checks below would fail
  // for the wrong reason.
  held.clear();
  panel.open("Диалог", "Инженер: Текст.\nКапитан: Ещё.");
  now += 0.59;
  panel.handle_event(key(Key::E));
  EXPECT_FALSE(panel.fully_typed()) << "within 600 ms of opening";
  // 0.59 + 0.02 = 0.61 s since opening, just past the wait.
  now += 0.02;
  panel.handle_event(key(Key::E));
  EXPECT_TRUE(panel.fully_typed());
  now += 0.1;
  panel.handle_event(key(Key::E));
  EXPECT_EQ(panel.index(), 0u) << "within 150 ms of the last press";
  // 0.1 + 0.06 = 0.16 s since the accepted press, just past 150 ms. The refused press in between
  // did not restart the wait.
  now += 0.06;
  panel.handle_event(key(Key::E));
  EXPECT_EQ(panel.index(), 1u);

  // A release the panel never saw (a message over it took the event) is
  // noticed by the next update.
  panel.close();
  held = {{false, int(Key::Space)}};
  panel.open("Диалог", "Инженер: Текст.");
  held.clear();
  // A zero step types nothing, but it still compares the remembered inputs with those held now and
  // forgets Space.
  panel.update(0.0);
  now += 2.0;
  panel.handle_event(key(Key::Space));
  EXPECT_TRUE(panel.fully_typed());

  // A held mouse button is remembered the same way.
  panel.close();
  held = {{true, 1}};
  panel.open("Диалог", "Инженер: Текст.");
  now += 2.0;
  // The click is aimed inside the box, so that a miss cannot be the reason it has no effect.
  const auto box = panel.layout().box;
  panel.handle_event(fixtures::click_at(box.x + 10, box.y + 10));
  EXPECT_FALSE(panel.fully_typed());
}

// The second text is opened over the first without closing it; having shown the hint once is
// enough to turn it off, whether or not the player read that text to its end.
TEST_F(DialogPanelTest, HintOnlyWithTheFirstTextEverSeen) {
  panel.open("Диалог", "Инженер: раз");
  EXPECT_TRUE(panel.show_hint());
  panel.open("Диалог", "Инженер: два");
  EXPECT_FALSE(panel.show_hint());
}

TEST_F(DialogPanelTest, LayoutFromTheSmallestBoxToTheGreatest) {
  panel.open("Диалог", "Инженер: Коротко.");
  // On the 1280 × 720 screen the box keeps 24 pixels from the sides and the bottom: 1280 - 2 × 24
  // = 1232 wide, with its lower edge at 720 - 24 = 696. Short text gets the least height, 300, and
  // the largest font, 20.
  auto small = panel.layout();
  EXPECT_EQ(small.box.x, 24);
  EXPECT_EQ(small.box.w, 1232);
  EXPECT_EQ(small.box.h, 300);
  EXPECT_EQ(small.box.y + small.box.h, 696);
  EXPECT_EQ(small.font_size, 20);
  // The name centred on the artwork's name plate (66 … 118 of 300), the
  // text ten pixels below it.
  EXPECT_EQ(small.text_y - small.box.y, 118 + 10);
  EXPECT_EQ(small.name_y - small.box.y, 76);
  EXPECT_EQ(small.text_x, 24 + 99);

  // 160 copies of 14 characters, about 2240 in all: enough to make the font shrink and the box
  // grow, without reaching both limits.
  std::string words;
  for (int i = 0; i < 160; ++i) words += "длинное слово ";
  panel.open("Диалог", "Инженер: " + words);
  auto large = panel.layout();
  EXPECT_LT(large.font_size, 20);
  EXPECT_LE(large.box.h, 556);
  EXPECT_GT(large.box.h, 300);

  // Three doublings make eight times the text, 1280 copies. The font then stops at 8 and the
  // height at 556, and as the bottom edge stays at 696 the top comes to 696 - 556 = 140.
  for (int i = 0; i < 3; ++i) words += words;
  panel.open("Диалог", "Инженер: " + words);
  auto huge = panel.layout();
  EXPECT_EQ(huge.font_size, 8);
  EXPECT_EQ(huge.box.h, 556);
  EXPECT_EQ(huge.box.y, 140);
}

TEST_F(DialogPanelTest, PortraitsOfWhoeverIsNotSpeakingAreDarkened) {
  // A portrait is judged by the light it adds to a black screen. Comparing the same face speaking
  // and listening over the same area cancels the artwork's own colours, leaving the dimming factor
  // 110 / 255, about 0.43.
  platform::Surface screen(1280, 720);
  // Brightness of the screen above the box, on its left or right third.
  auto brightness = [&](bool left) {
    // Cleared at each call, or the portraits drawn by the previous one would be added to the sum.
    screen.fill({0, 0, 0, 255});
    panel.draw(screen);
    const int top = panel.layout().box.y;
    long long sum = 0;
    for (int y = 0; y < top; ++y)
      for (int x = left ? 0 : 853; x < (left ? 427 : 1280); ++x) {
        const auto c = screen.pixel(x, y);
        sum += c.r + c.g + c.b;
      }
    return double(sum);
  };
  panel.open("Диалог", "Капитан: раз\nИнженер: два");
  const double captain_speaking = brightness(true), engineer_listening = brightness(false);
  // Also guards the division further down, which uses this value as its divisor.
  ASSERT_GT(captain_speaking, 0);
  ASSERT_GT(engineer_listening, 0) << "the engineer's turn comes later: his portrait is up already";
  // The first press completes the typing of "раз", the second moves on to the engineer's turn.
  press(Key::E);
  press(Key::E);
  ASSERT_EQ(panel.index(), 1u);
  const double captain_listening = brightness(true), engineer_speaking = brightness(false);
  EXPECT_NEAR(captain_listening / captain_speaking, 110.0 / 255, 0.05);
  EXPECT_NEAR(engineer_listening / engineer_speaking, 110.0 / 255, 0.05);

  // The radio is the sole speaker, so the right side has neither a current nor a coming face and
  // must stay black.
  panel.open("Диалог", "Рация: шум");
  EXPECT_EQ(brightness(false), 0.0) << "the radio has no face";
}

// Options fill row by row: 0 and 1 side by side with a gap of 14, then 2 under 0. A number key or
// a click takes an answer at once, while E needs an option to be focused first.
TEST_F(DialogPanelTest, ChoicesByKeyAndByClickInTwoColumns) {
  panel.open_yarn("Intro", {}, program(FOUR_CHOICES));
  press(Key::E);
  press(Key::E);  // the engineer's question read: the options come
  ASSERT_EQ(panel.choices().size(), 4u);
  EXPECT_TRUE(panel.fully_typed()) << "with options the text is shown whole";
  const auto first = panel.visible_option_rect(0), second = panel.visible_option_rect(1),
             third = panel.visible_option_rect(2);
  EXPECT_EQ(first.y, second.y);
  EXPECT_EQ(second.x - first.x, first.w + 14);
  EXPECT_EQ(third.x, first.x);
  EXPECT_GT(third.y, first.y);
  press(Key::E);  // E does nothing while the script waits for an answer
  ASSERT_EQ(panel.choices().size(), 4u);
  // The E just pressed may have started the wait between presses, so the clock moves before the
  // click.
  now += 1.0;
  panel.handle_event(fixtures::click_at(second.x + second.w / 2, second.y + second.h / 2));
  ASSERT_TRUE(panel.choices().empty());
  EXPECT_EQ(panel.turns().at(0).text, "Иду.") << "the second option has no body";

  // Opened over the running script, which it replaces; the options are there without any press.
  panel.open_yarn("Intro", {}, program(THREE_CHOICES));
  ASSERT_EQ(panel.choices().size(), 3u);
  EXPECT_EQ(panel.turns().at(0).text, "…") << "a choice before any line keeps the captain's pause";
  // There is no fourth option, so the key must leave the question as it is instead of reaching
  // past the list.
  press(Key::Num4);
  EXPECT_EQ(panel.choices().size(), 3u);
  press(Key::Num3);
  EXPECT_TRUE(panel.choices().empty());
  EXPECT_EQ(panel.turns().at(0).text, "Дальше.");
  // One press completes the line, the next finds the script at its end and closes the panel.
  press(Key::E);
  press(Key::E);
  EXPECT_FALSE(panel.is_visible());
  EXPECT_NE(panel.yarn(), nullptr) << "the finished script stays for its reader";
}

TEST_F(DialogPanelTest, ChoicesScrollWithinWhatOverflowsAndOnlyVisibleOptionsTakeClicks) {
  open_nine_choices();
  ASSERT_EQ(panel.choices().size(), 9u);
  const auto& layout = panel.layout();
  // The part of the options that does not fit the view, which is also the greatest scroll offset
  // allowed.
  const int overflow = layout.choices_height() - layout.choice_view.h;
  ASSERT_GT(overflow, 0);
  // `visible_option_rect` gives the part of an option inside the view, so a height of 0 means it
  // is hidden and cannot be clicked.
  EXPECT_EQ(panel.visible_option_rect(8).h, 0) << "the last row starts out of sight";
  Event wheel = fixtures::wheel_at(640, 600, -1);
  panel.handle_event(wheel);
  // One notch down moves 50 pixels, or less if less than that overflows.
  EXPECT_EQ(panel.choice_scroll(), std::min(50, overflow));
  // Up to 1000 more pixels are asked for, to push against the lower limit; the offset must stop at
  // the overflow.
  for (int i = 0; i < 20; ++i) panel.handle_event(wheel);
  EXPECT_EQ(panel.choice_scroll(), overflow);
  const auto last = panel.visible_option_rect(8);
  ASSERT_GT(last.h, 0);
  EXPECT_EQ(panel.visible_option_rect(0).h, 0) << "the first row scrolled away";
  // The visible part of a scrolled option takes its click.
  now += 1.0;
  // The script ends with this answer, so the printed line is what tells which one was taken. It
  // counts from 1: index 8 is logged as 9.
  testing::internal::CaptureStdout();
  panel.handle_event(fixtures::click_at(last.x + 5, last.y + last.h - 2));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[DIALOG CHOICE] 9 Вариант 9.\n");
}

// Positive wheel values scroll up and negative ones down. Here both ends of the range are 0, so
// neither direction may move the options.
TEST_F(DialogPanelTest, WheelUpNeverScrollsAboveTheTop) {
  panel.open_yarn("Intro", {}, program(FOUR_CHOICES));
  press(Key::E);
  press(Key::E);
  ASSERT_EQ(panel.choices().size(), 4u);
  Event wheel = fixtures::wheel_at(640, 600, 3);
  panel.handle_event(wheel);
  EXPECT_EQ(panel.choice_scroll(), 0);
  wheel.wheel_y = -3;
  panel.handle_event(wheel);
  EXPECT_EQ(panel.choice_scroll(), 0) << "four short options fit: nothing to scroll";
}

// Loop jumps to itself without ever saying a line, so the script cannot reach a next stop. The
// error comes out of `handle_event`, and by then the panel is already hidden, so whoever catches
// it is not left with a stuck conversation.
TEST_F(DialogPanelTest, ARunawayScriptInTheMiddleClosesThePanelWithItsError) {
  panel.open_yarn("Intro", {}, program("title: Intro\n---\nИнженер: раз\n<<jump Loop>>\n===\ntitle: Loop\n---\n<<jump Loop>>\n===\n"));
  ASSERT_TRUE(panel.is_visible());
  press(Key::E);
  now += 1.0;
  // Sent by hand and not through `press`, so that the throw is pinned to this one event: the press
  // that leaves the engineer's line.
  EXPECT_THROW(panel.handle_event(key(Key::E)), dialogue::YarnError);
  EXPECT_FALSE(panel.is_visible());
}

TEST_F(DialogPanelTest, SavedAtAChoiceMidSentenceRestoresThere) {
  auto script = program(FOUR_CHOICES);
  panel.open_yarn("Intro", {}, script);
  // 0.2 s × 35 letters = 7 of the question's 11 letters, so the save falls in the middle of the
  // sentence.
  panel.update(0.2);
  const auto mid = panel.to_data();
  press(Key::E);
  press(Key::E);
  const auto at_choice = panel.to_data();

  // A separate panel, so nothing can carry over except what the saved data and the script hold. It
  // has no held-input callback, which restoring must cope with.
  DialogPanel restored(nullptr, [this] { return now; }, ui::DialogFonts(mono));
  restored.restore(mid, script);
  EXPECT_EQ(restored.typed(), 7.0);
  EXPECT_TRUE(restored.hint_seen);
  restored.restore(at_choice, script);
  EXPECT_EQ(restored.choices().size(), 4u);
  // A null save means no conversation was open, so restoring it hides the panel that was showing
  // the choice.
  restored.restore(nullptr, script);
  EXPECT_FALSE(restored.is_visible());
}

TEST_F(DialogPanelTest, PersistedFormRefusesEachBadField) {
  panel.open("Диалог", "Инженер: раз\nКапитан: два");
  const platform::Json good = panel.to_data();
  DialogPanel::validate_data(good);
  // Null is a valid saved form too. These two calls pass by not throwing.
  DialogPanel::validate_data(nullptr);
  const struct {
    const char* name;
    // Breaks one field of a valid save, so the expected message can be traced to that field.
    std::function<void(platform::Json&)> spoil;
    const char* message;
  } cases[] = {
      {"not an object", [](auto& d) { d = platform::Json::array(); }, "Некорректный диалог."},
      {"no title", [](auto& d) { d.erase("title"); }, "Некорректный диалог."},
      {"title a number", [](auto& d) { d["title"] = 3; }, "Некорректный диалог."},
      {"hint flag a number", [](auto& d) { d["show_hint"] = 1; }, "Некорректный диалог."},
      {"bad script", [](auto& d) { d["yarn"] = 5; }, "Некорректное состояние Yarn."},
      {"turns missing", [](auto& d) { d.erase("turns"); }, "Некорректные реплики."},
      {"turns empty", [](auto& d) { d["turns"] = platform::Json::array(); }, "Некорректные реплики."},
      {"too many turns",
       [](auto& d) { d["turns"] = platform::Json::array(); for (int i = 0; i < 1001; ++i) d["turns"].push_back({{"speaker", "Запись"}, {"text", ""}}); },
       "Некорректные реплики."},
      {"unknown speaker", [](auto& d) { d["turns"][1]["speaker"] = "Вася"; }, "Некорректная реплика."},
      {"alias as speaker", [](auto& d) { d["turns"][1]["speaker"] = "Оператор"; }, "Некорректная реплика."},
      {"text missing", [](auto& d) { d["turns"][0].erase("text"); }, "Некорректная реплика."},
      {"turn not an object", [](auto& d) { d["turns"][0] = "Инженер: раз"; }, "Некорректная реплика."},
      {"index past the turns", [](auto& d) { d["index"] = 2; }, "Некорректный номер реплики."},
      {"index negative", [](auto& d) { d["index"] = -1; }, "Некорректный номер реплики."},
      {"index a boolean", [](auto& d) { d["index"] = false; }, "Некорректный номер реплики."},
      {"index fractional", [](auto& d) { d["index"] = 0.5; }, "Некорректный номер реплики."},
      {"page negative", [](auto& d) { d["page"] = -1; }, "Некорректная страница."},
      {"page a text", [](auto& d) { d["page"] = "0"; }, "Некорректная страница."},
      {"typed negative", [](auto& d) { d["visible"] = -0.5; }, "Некорректная позиция печати."},
      {"typed a boolean", [](auto& d) { d["visible"] = true; }, "Некорректная позиция печати."},
      {"typed missing", [](auto& d) { d.erase("visible"); }, "Некорректная позиция печати."},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one case's damage does not reach the next.
    platform::Json data = good;
    c.spoil(data);
    // Caught by hand because the message matters as well as the type: it tells which part of the
    // save was refused.
    try {
      DialogPanel::validate_data(data);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const progress::SectionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
    // A refused restore leaves the panel as it was.
    EXPECT_THROW(panel.restore(data), progress::SectionError) << c.name;
    // The text opened at the start is still up, so the data must be checked before the panel is
    // changed.
    EXPECT_TRUE(panel.is_visible()) << c.name;
  }
}

TEST_F(DialogPanelTest, OldLayoutOnALaterPageIsShownWhole) {
  panel.open("Диалог", "Инженер: раз два три");
  platform::Json data = panel.to_data();
  // Without the version mark the page number belongs to another way of splitting text and cannot
  // be used. Nothing was typed before saving, so being fully typed afterwards comes from the later
  // page and not from the saved count.
  data.erase("layout_version");
  data["page"] = 1;
  DialogPanel restored(nullptr, [this] { return now; }, ui::DialogFonts(mono));
  restored.restore(data);
  EXPECT_TRUE(restored.fully_typed());
  EXPECT_EQ(restored.page(), 0);
}

TEST_F(DialogPanelTest, TheArrowsFocusAnAnswerInTwoColumnsAndTheConfirmKeysTakeIt) {
  // An empty `chosen` means the keys must leave the question unanswered; the checks at the end of
  // the loop rely on that.
  struct Case {
    std::vector<Key> keys;
    const char* chosen;  // the log line, or nothing chosen
  };
  using enum Key;
  // By index the columns are 0 and 2 on the left, 1 and 3 on the right. The fifth case goes 0, 2,
  // 2, 3, 3, 1: the third Down and the second Right hold at the edges, and E takes index 1, logged
  // as 2.
  const Case cases[] = {
      {{Down, E}, "[DIALOG CHOICE] 1 Магнитометр.\n"},
      {{Down, Down, Return}, "[DIALOG CHOICE] 3 Фонарь.\n"},
      {{Down, Right, Down, Space}, "[DIALOG CHOICE] 4 Ничего.\n"},
      {{Up, E}, "[DIALOG CHOICE] 4 Ничего.\n"},                             // the first Up lands on the last
      {{Down, Down, Down, Right, Right, Up, E}, "[DIALOG CHOICE] 2 Сканер.\n"},  // the ends hold, no wrap
      {{E, E, Space, Return}, ""},  // pressed through the lines, E never answers
  };
  for (const Case& c : cases) {
    panel.open_yarn("Intro", {}, program(FOUR_CHOICES));
    press(Key::E);
    press(Key::E);
    ASSERT_EQ(panel.choices().size(), 4u);
    // Started after the two opening presses, so it holds what the case's own keys print and
    // nothing else.
    testing::internal::CaptureStdout();
    for (Key k : c.keys) {
      // As the controller sends them: the d-pad and A.
      now += 1.0;
      Event down = key(k), up = key(k, false);
      down.from_pad = up.from_pad = true;
      panel.handle_event(down);
      panel.handle_event(up);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.chosen) << c.keys.size() << " keys";
    EXPECT_EQ(panel.choices().empty(), *c.chosen != '\0');
    EXPECT_EQ(panel.choice_focus(), std::nullopt) << "the next question starts unfocused";
    // The last case leaves its question open; closing gives the next script a fresh start either
    // way.
    panel.close();
  }
}

// With nothing focused Up goes to the last answer, which starts below the view, so moving the
// focus has to move the scroll as well.
TEST_F(DialogPanelTest, TheFocusedAnswerIsScrolledIntoSight) {
  open_nine_choices();
  ASSERT_EQ(panel.choices().size(), 9u);
  ASSERT_EQ(panel.visible_option_rect(8).h, 0);
  press(Key::Up);
  EXPECT_EQ(panel.choice_focus(), 8u);
  const platform::Rect last = panel.visible_option_rect(8);
  // The visible part is as tall as the whole option, so no edge of it is cut off.
  EXPECT_EQ(last.h, panel.layout().option_rect(8).h) << "wholly in sight";
  platform::Surface screen(1280, 720);
  screen.fill({20, 24, 28, 255});
  panel.draw(screen);
  // The picture is written when the variable names a folder; an ordinary run leaves no file
  // behind.
  if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
    fixtures::save_png(platform::Image::from_surface(screen), std::filesystem::path(dir) / "menu_focus_dialogue.png");
  // Each Up goes one row higher in the left column: 8, 6, 4, 2, 0. The scroll must follow back to
  // the very top.
  for (int i = 0; i < 4; ++i) press(Key::Up);
  EXPECT_EQ(panel.choice_focus(), 0u);
  EXPECT_EQ(panel.choice_scroll(), 0);
}
