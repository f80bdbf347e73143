/*
 * Runs the settings screen: it turns the player's events into changes of the key map, text,
 * display, sound and language. An event enters at handle_event and goes to take, which gives it to
 * an open question first (a key being waited for, or a swap to confirm) and otherwise to the mouse
 * or keyboard path. Both paths end in confirm or step, which look the row up in specs(), the same
 * list that rows() turns into what is drawn. Changes go into the shared current settings and are
 * stored at once, so closing the screen has nothing left to write.
 */
#include "game/settings_menu.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/display_settings.hpp"
#include "core/settings.hpp"
#include "core/translation.hpp"
#include "core/user_settings.hpp"
#include "game/level_game.hpp"
#include "platform/display.hpp"

namespace game {

using platform::Event;
using platform::Key;
using platform::PadButton;
using ui::MenuKey;
using user_settings::TextSize;
using user_settings::TextSpeed;

namespace {

// One press of ← or → on a volume.
constexpr double VOLUME_STEP = 0.05;
// A control row's cells: two keys, then the pad's button.
constexpr std::size_t PAD_COLUMN = KEYS_PER_COMMAND;

// The order here is the order of rows on screen, and specs() derives row numbers from it, so a
// command can be moved or added without touching the event code.
constexpr Command CONTROL_PAGE[] = {Command::MoveUp,   Command::MoveDown, Command::MoveLeft, Command::MoveRight,
                                    Command::Run,      Command::Interact, Command::Journal,  Command::Tablet,
                                    Command::Save,     Command::Load,     Command::Pause,    Command::Fullscreen};
constexpr Command INSTRUMENT_PAGE[] = {Command::NavigationFix,       Command::Scanner,
                                       Command::MagnetometerRecord,  Command::MagnetometerRestart,
                                       Command::MagnetometerNext,    Command::MagneticPanel,
                                       Command::DangerOverlay};

// The switch has no default, so a value outside the four speeds falls through to an empty label.
std::string speed_label(TextSpeed speed) {
  switch (speed) {
    case TextSpeed::Slow: return text::tr("медленно");
    case TextSpeed::Normal: return text::tr("обычно");
    case TextSpeed::Fast: return text::tr("быстро");
    case TextSpeed::Instant: return text::tr("сразу");
  }
  return {};
}

// Rounds instead of cutting off, since a volume is rarely exact in binary: 0.29 * 100 comes out
// just under 29, which a plain cast would show as 28%.
std::string percent(double volume) { return std::to_string(int(std::lround(volume * 100))) + "%"; }

// Steps an enum with wrap-around in both directions. The remainder of a negative number is
// negative in C++, hence the added count: value 0, direction -1, count 4 gives -1, then 3. The
// enum's values must run from 0 to count - 1 without gaps.
template <typename E>
E cycled(E value, int direction, int count) {
  return E(((int(value) + direction) % count + count) % count);
}

}  // namespace

// The D-pad and stick names are replaced by what the player reads; other buttons keep the
// platform's name. A chord with a shoulder button wraps that name, so L3 becomes "LB/RB + L3" in
// the current language.
std::string pad_chord_label(const PadChord& chord) {
  std::string button;
  switch (chord.button) {
    case PadButton::DpadUp: button = text::tr("крестовина ↑"); break;
    case PadButton::DpadDown: button = text::tr("крестовина ↓"); break;
    case PadButton::DpadLeft: button = text::tr("крестовина ←"); break;
    case PadButton::DpadRight: button = text::tr("крестовина →"); break;
    case PadButton::LeftStick: button = "L3"; break;
    case PadButton::RightStick: button = "R3"; break;
    default: button = std::string(platform::pad_button_name(chord.button)); break;
  }
  return chord.shoulder ? text::fill(text::tr("LB/RB + {button}"), {{"button", button}}) : button;
}

std::string command_label(Command command) {
  switch (command) {
    case Command::MoveUp: return text::tr("Идти вверх");
    case Command::MoveDown: return text::tr("Идти вниз");
    case Command::MoveLeft: return text::tr("Идти влево");
    case Command::MoveRight: return text::tr("Идти вправо");
    case Command::Run: return text::tr("Бег");
    case Command::Interact: return text::tr("Действие");
    case Command::Journal: return text::tr("Журнал");
    case Command::Tablet: return text::tr("Планшет");
    case Command::NavigationFix: return text::tr("Навигационная привязка");
    case Command::Scanner: return text::tr("Геологический сканер");
    case Command::MagnetometerRecord: return text::tr("Магнитометр: запись");
    case Command::MagnetometerRestart: return text::tr("Магнитометр: сравнить заново");
    case Command::MagnetometerNext: return text::tr("Магнитометр: следующий образец");
    case Command::MagneticPanel: return text::tr("Магнитная панель");
    case Command::DangerOverlay: return text::tr("Опасные места");
    case Command::Save: return text::tr("Сохранить");
    case Command::Load: return text::tr("Загрузить");
    case Command::Pause: return text::tr("Пауза");
    case Command::Fullscreen: return text::tr("Полный экран");
    // Stands on neither page and has no translated label, so it leaves the switch and gets its
    // internal command name.
    case Command::RendererLog: break;
  }
  return std::string(command_name(command));
}

SettingsMenu::SettingsMenu()
    : screen_(ui::make_font(settings::UI_FONT_SIZE), ui::make_font(settings::UI_TITLE_SIZE)) {}

// Each opening starts afresh on the first page, with no row focused and no question pending,
// whatever was left from the last time.
void SettingsMenu::open() {
  open_ = true;
  capture_.reset();
  swap_.reset();
  screen_.page = ui::SettingsPage::Controls;
  screen_.focus = {};
  screen_.column = 0;
  show_status();
  std::cout << "[SETTINGS] opened" << std::endl;
}

void SettingsMenu::close() {
  open_ = false;
  capture_.reset();
  swap_.reset();
  std::cout << "[SETTINGS] closed" << std::endl;
}

// Rebuilds the hint line from the pending state. At most one of swap_ and capture_ is set, because
// captured() drops the capture before it asks about a swap.
void SettingsMenu::show_status() {
  if (swap_) {
    // A swap holds either a key or a chord, as captured() fills just the one that fits the column;
    // without a key the chord can therefore be read unchecked.
    const std::string what = swap_->key ? platform::key_name(*swap_->key) : pad_chord_label(*swap_->chord);
    screen_.status = text::fill(text::tr("«{key}» уже у команды «{command}». Поменять? E / Enter — да, Esc — нет"),
                                {{"key", what}, {"command", command_label(swap_->other)}});
  } else if (capture_) {
    screen_.status =
        text::fill(capture_->column == PAD_COLUMN ? text::tr("Нажмите кнопку геймпада: «{command}» (Esc — отмена)")
                                                  : text::tr("Нажмите клавишу: «{command}» (Esc — отмена)"),
                   {{"command", command_label(capture_->command)}});
  } else {
    screen_.status = text::tr("↑ ↓ — выбор, ← → — значение, E / Enter — изменить, Esc — назад");
  }
}

// The one source of which rows a page has and in what order. Drawing, mouse hits and the keyboard
// focus all count rows by this list, so a row added here also needs its case in rows(), confirm()
// and step().
std::vector<SettingsMenu::RowSpec> SettingsMenu::specs() const {
  std::vector<RowSpec> out;
  auto controls = [&out](const auto& page) {
    for (Command c : page) out.push_back({RowKind::Control, c});
  };
  switch (screen_.page) {
    case ui::SettingsPage::Controls:
      controls(CONTROL_PAGE);
      out.push_back({RowKind::RunMode});
      out.push_back({RowKind::Reset});
      break;
    case ui::SettingsPage::Instruments:
      controls(INSTRUMENT_PAGE);
      out.push_back({RowKind::Reset});
      break;
    case ui::SettingsPage::Text:
      out.push_back({RowKind::TextSpeed});
      out.push_back({RowKind::TextSize});
      break;
    case ui::SettingsPage::ScreenAndSound:
      for (RowKind kind : {RowKind::Renderer, RowKind::Window, RowKind::Music, RowKind::Effects, RowKind::Language})
        out.push_back({kind});
      break;
  }
  return out;
}

// Gives one drawn row for each spec, in the same order, so a row's number on screen can be used as
// an index into specs().
std::vector<ui::SettingsRow> SettingsMenu::rows(const LevelGame& game) const {
  const user_settings::Settings& s = user_settings::current();
  const KeyMap& map = KeyMap::current();
  std::vector<ui::SettingsRow> out;
  for (const RowSpec& spec : specs()) {
    switch (spec.kind) {
      case RowKind::Control: {
        ui::SettingsRow row{command_label(spec.command), {}, false};
        const auto& keys = map.keys(spec.command);
        // Unused key cells are filled with empty text so that the pad's button lands on PAD_COLUMN
        // even when a command has fewer keys than KEYS_PER_COMMAND.
        for (std::size_t i = 0; i < KEYS_PER_COMMAND; ++i)
          row.cells.push_back(i < keys.size() ? platform::key_name(keys[i]) : "");
        const auto& chord = map.pad(spec.command);
        row.cells.push_back(chord ? pad_chord_label(*chord) : "");
        // The index fits: confirm() limits the column to PAD_COLUMN, the last cell pushed above.
        if (capture_ && capture_->command == spec.command) row.cells[capture_->column] = "…";
        out.push_back(std::move(row));
        break;
      }
      case RowKind::RunMode:
        out.push_back({text::tr("Бег клавишей"), {s.run_toggle ? text::tr("переключать") : text::tr("удерживать")}});
        break;
      case RowKind::Reset: out.push_back({text::tr("Сбросить"), {}, true}); break;
      case RowKind::TextSpeed: out.push_back({text::tr("Скорость текста"), {speed_label(s.text_speed)}}); break;
      case RowKind::TextSize:
        out.push_back({text::tr("Размер текста"),
                       {s.text_size == TextSize::Large ? text::tr("крупный") : text::tr("обычный")}});
        break;
      case RowKind::Renderer:
        out.push_back({text::tr("Вид сцены"), {settings::LEVEL_RENDERER == settings::RendererKind::Perspective
                                                   ? text::tr("в перспективе")
                                                   : text::tr("сверху под углом")}});
        break;
      case RowKind::Window:
        out.push_back({text::tr("Экран"), {s.fullscreen ? text::tr("во весь экран") : text::tr("в окне")}});
        break;
      case RowKind::Music:
        // Three cells, and confirm() relies on their places: 0 lowers, 1 is the value, 2 raises.
        out.push_back({text::tr("Музыка"), {"−", percent(game.session().music.volume()), "+"}});
        break;
      case RowKind::Effects:
        out.push_back({text::tr("Звуки"), {"−", percent(game.session().effects.volume()), "+"}});
        break;
      case RowKind::Language:
        out.push_back({text::tr("Язык"), {s.language == text::Language::English ? "English" : "Русский"}});
        break;
    }
  }
  return out;
}

// Leaves the focus alone, so ← and → can go on through the tabs. A caller whose focus may be on a
// row has to clear it, as the new page can have fewer rows.
void SettingsMenu::show_page(ui::SettingsPage page) {
  screen_.page = page;
  screen_.column = 0;
  std::cout << "[SETTINGS] page " << int(page) << std::endl;
}

// The order matters: the map is made current and copied into the settings before they are stored,
// and the game is told last, when it can already read the new keys.
void SettingsMenu::keys_changed(LevelGame& game, const KeyMap& map) {
  KeyMap::set_current(map);
  map.write_to(user_settings::current());
  user_settings::store();
  game.keys_changed();
}

// Exactly one of key and chord must be given; the log line reads the chord whenever there is no
// key. The change is made on a copy and takes effect as a whole in keys_changed().
void SettingsMenu::bind(LevelGame& game, const Capture& at, std::optional<Key> key, std::optional<PadChord> chord) {
  KeyMap map = KeyMap::current();
  if (key) map.bind(at.command, at.column, *key);
  if (chord) map.bind_pad(at.command, *chord);
  keys_changed(game, map);
  std::cout << "[SETTINGS] " << command_name(at.command) << ": "
            << (key ? platform::key_name(*key) : pad_chord_name(*chord)) << std::endl;
}

// Takes an event while a key or button is awaited; capture_ must be set. The question ends by
// being cancelled, by a binding or by turning into a swap; an unsuitable event leaves it open.
void SettingsMenu::captured(LevelGame& game, const Event& event) {
  // A copy, because capture_ is reset below while its command and column are still needed.
  const Capture at = *capture_;

  const bool pad = at.column == PAD_COLUMN;
  // The keyboard's Esc (and the pad's Start) take the question back.
  if (event.type == Event::Type::PauseRequest || (event.is_key_down(Key::Escape) && !event.from_pad)) {
    // An Escape that comes from the pad does not get here, so the button that sends it can itself
    // be chosen for a command.
    capture_.reset();
    return;
  }
  // Only the device the column belongs to can answer: a pad button pressed while a keyboard cell
  // waits is ignored, and the wait goes on.
  if (event.type != Event::Type::KeyDown || event.from_pad != pad) return;
  std::optional<Key> key;
  std::optional<PadChord> chord;
  std::optional<Command> other;
  const KeyMap& map = KeyMap::current();
  if (pad) {
    chord = PadChord{event.pad_button, event.pad_shoulder};
    if (!parse_pad_chord(pad_chord_name(*chord))) return;  // a button no command may have
    other = map.pad_user_of(*chord, at.command);
  } else {
    key = event.key;
    other = map.user_of(*key, at.command);
  }
  capture_.reset();
  // Another command already has this key or button, so nothing is bound until the player agrees;
  // take() hears the answer.
  if (other) {
    swap_ = Swap{at, key, chord, *other};
    return;
  }
  bind(game, at, key, chord);
}

// Acts on a row by click or Enter. Rows count from 0 without the tabs, as specs() does, while the
// keyboard's focus counts the tabs as 0.
void SettingsMenu::confirm(LevelGame& game, std::size_t row, std::size_t column) {
  const auto all = specs();
  if (row >= all.size()) return;
  const RowSpec spec = all[row];
  user_settings::Settings& s = user_settings::current();
  switch (spec.kind) {
    case RowKind::Control:
      capture_ = Capture{spec.command, std::min(column, PAD_COLUMN)};
      return;
    case RowKind::Reset:
      // Every key and button and the run's mode, on both pages.
      s.run_toggle = false;
      // Also stores the run mode set just above, since keys_changed() writes out the whole
      // settings.
      keys_changed(game, KeyMap::defaults());
      std::cout << "[SETTINGS] keys reset" << std::endl;
      return;
    case RowKind::Music:
    case RowKind::Effects:
      // The − and + cells; the value between them does nothing.
      if (column != 1) step(game, row, column == 0 ? -1 : 1);
      return;
    // Rows with a choice of values go one forward, so repeated presses come round to every value.
    default: step(game, row, 1); return;
  }
}

// Changes a row's value by one step, with direction -1 or 1; rows with two values flip either way.
// Cases that break are stored at the end, while those that return have changed nothing here or
// leave the writing to the code they call.
void SettingsMenu::step(LevelGame& game, std::size_t row, int direction) {
  const auto all = specs();
  if (row >= all.size()) return;
  user_settings::Settings& s = user_settings::current();
  switch (all[row].kind) {
    case RowKind::Control:
    case RowKind::Reset: return;
    case RowKind::RunMode: s.run_toggle = !s.run_toggle; break;
    case RowKind::TextSpeed:
      // The count has to match the number of speeds: a smaller one would leave the last out of
      // reach, a larger one would produce a value with no label.
      s.text_speed = cycled(s.text_speed, direction, 4);
      std::cout << "[SETTINGS] text speed: " << user_settings::text_speed_name(s.text_speed) << std::endl;
      break;
    case RowKind::TextSize:
      s.text_size = cycled(s.text_size, direction, 2);
      std::cout << "[SETTINGS] text size: " << user_settings::text_size_name(s.text_size) << std::endl;
      break;
    case RowKind::Renderer: {
      const bool perspective = settings::LEVEL_RENDERER == settings::RendererKind::Perspective;
      game.switch_renderer(perspective ? settings::RendererKind::AngledTopdown : settings::RendererKind::Perspective);
      // Read back after the switch, so the settings record the renderer in force and not the one
      // asked for.
      s.renderer = settings::LEVEL_RENDERER;
      break;
    }
    case RowKind::Window:
      if (platform::Display::current()) {
        display_settings::toggle_fullscreen();
        return;  // written there
      }
      // Without a display there is no window to switch, so only the stored wish changes.
      s.fullscreen = !s.fullscreen;
      break;
    case RowKind::Music:
      game.session().music.set_volume(game.session().music.volume() + direction * VOLUME_STEP);
      return;  // written by the player
    case RowKind::Effects:
      game.session().effects.set_volume(game.session().effects.volume() + direction * VOLUME_STEP);
      return;
    case RowKind::Language:
      s.language = s.language == text::Language::Russian ? text::Language::English : text::Language::Russian;
      s.language_chosen = true;
      // Set before the event ends, so the hint that handle_event() rebuilds is already in the new
      // language; the rows follow at the next draw.
      text::set_language(s.language);
      std::cout << "[SETTINGS] language: " << text::language_code(s.language) << std::endl;
      break;
  }
  user_settings::store();
}

// Moves the focus and acts on it: index 0 is the tabs, index 1 is row 0, and no index means the
// keyboard has not been used yet.
void SettingsMenu::handle_key(LevelGame& game, const Event& event) {
  const MenuKey key = ui::menu_key(event);
  const std::size_t count = specs().size() + 1;  // the tabs, then the rows
  ui::MenuFocus& focus = screen_.focus;
  // Valid only from index 1 up; the tabs have no row, so index 0 is tested before each use.
  const auto row = [&focus] { return *focus.index - 1; };
  const bool back = (event.is_key_down(Key::Escape) || (event.type == Event::Type::KeyDown &&
                                                        KeyMap::current().is(Command::Pause, event.key)));
  // The menu's own keys win: if the player has put Pause on a key the menu reads as a move or a
  // confirm, that key keeps its menu meaning and does not close the screen.
  if (back && key == MenuKey::None) {
    close();
    return;
  }
  if (key == MenuKey::None) return;
  if (!focus.index) {
    // The first press shows where the keys are.
    focus.index = 0;
    return;
  }
  switch (key) {
    case MenuKey::Up: focus.move(-1, count); break;
    case MenuKey::Down: focus.move(1, count); break;
    case MenuKey::Left:
    case MenuKey::Right: {
      const int direction = key == MenuKey::Left ? -1 : 1;
      if (*focus.index == 0) {
        show_page(cycled(screen_.page, direction, int(ui::SETTINGS_PAGE_COUNT)));
      } else if (specs()[row()].kind == RowKind::Control) {
        // Stops at the ends instead of wrapping. The sum is done in int because an unsigned 0 - 1
        // would become a huge number and clamp to the pad's column instead of 0.
        screen_.column = std::size_t(std::clamp(int(screen_.column) + direction, 0, int(PAD_COLUMN)));
      } else {
        step(game, row(), direction);
      }
      break;
    }
    case MenuKey::Confirm:
      // Enter on the tabs does nothing. Column 2 stands for the + cell, so Enter on a volume
      // raises it.
      if (*focus.index > 0) confirm(game, row(), specs()[row()].kind == RowKind::Control ? screen_.column : 2);
      break;
    case MenuKey::None: break;
  }
}

void SettingsMenu::handle_event(LevelGame& game, const Event& event) {
  // Comes first, since the pad's listening mode and the hint below depend on the state this event
  // leaves behind.
  take(game, event);
  // Every button is heard only while one is waited for.
  game.input().hear_every_button(capture_ && capture_->column == PAD_COLUMN);
  if (open_) show_status();
}

// An open question shuts out everything else: clicks and arrows reach the page only when neither a
// swap nor a capture is pending.
void SettingsMenu::take(LevelGame& game, const Event& event) {
  if (swap_) {
    if (ui::menu_key(event) == MenuKey::Confirm) {
      // Copied before the reset, which destroys the stored swap.
      const Swap swap = *swap_;
      swap_.reset();
      bind(game, swap.at, swap.key, swap.chord);
    } else if (event.is_key_down(Key::Escape) || event.type == Event::Type::PauseRequest) {
      swap_.reset();
    }
  } else if (capture_) {
    captured(game, event);
  } else if (event.type == Event::Type::MouseDown && event.button == 1) {
    if (const auto hit = screen_.hit(event.x, event.y)) {
      using Kind = ui::SettingsHit::Kind;
      if (hit->kind == Kind::Back) {
        close();
        return;
      }
      if (hit->kind == Kind::Tab) {
        show_page(ui::SettingsPage(hit->index));
        // The focused row belonged to the page being left; without this its index could point past
        // the new page's rows.
        screen_.focus = {};
      } else {
        confirm(game, hit->index, hit->column);
      }
    }
  } else if (event.type == Event::Type::PauseRequest) {
    close();
    return;
  } else {
    handle_key(game, event);
  }
}

// Builds the rows anew for each draw, so a changed value shows without any notice to the screen;
// only the hint line is kept between draws.
void SettingsMenu::draw(LevelGame& game, platform::Surface& screen) {
  screen_.draw(screen, rows(game), {game.input().mouse_x(), game.input().mouse_y()});
}

}  // namespace game
