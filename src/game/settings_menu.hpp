#pragma once
// The settings screen's rules: the rows of each page from the player's
// settings, and what a key, a button or a click on them changes. Every
// change is applied at once (keys, the pad, the view, the window, the
// volumes) and written to settings.json.

#include <optional>
#include <string>
#include <vector>

#include "game/key_map.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/settings_screen.hpp"

namespace game {

class LevelGame;

class SettingsMenu {
 public:
  SettingsMenu();

  bool is_open() const { return open_; }
  void open();
  void close();
  // Every event while open: the screen takes them all.
  void handle_event(LevelGame& game, const platform::Event& event);
  void draw(LevelGame& game, platform::Surface& screen);

  std::vector<ui::SettingsRow> rows(const LevelGame& game) const;
  ui::SettingsScreen& screen() { return screen_; }
  // Waiting for the key or button of a command.
  bool capturing() const { return capture_.has_value(); }
  bool asking_swap() const { return swap_.has_value(); }

 private:
  // A cell of a control row: the command's two keys, then its pad button.
  struct Capture {
    Command command;
    std::size_t column;
  };
  struct Swap {
    Capture at;
    std::optional<platform::Key> key;
    std::optional<PadChord> chord;
    Command other;
  };
  enum class RowKind { Control, RunMode, Reset, TextSpeed, TextSize, Renderer, Window, Music, Effects, Language };
  struct RowSpec {
    RowKind kind;
    Command command = Command::RendererLog;
  };

  std::vector<RowSpec> specs() const;
  void confirm(LevelGame& game, std::size_t row, std::size_t column);
  void step(LevelGame& game, std::size_t row, int direction);
  void captured(LevelGame& game, const platform::Event& event);
  void bind(LevelGame& game, const Capture& at, std::optional<platform::Key> key, std::optional<PadChord> chord);
  void keys_changed(LevelGame& game, const KeyMap& map);
  void handle_key(LevelGame& game, const platform::Event& event);
  void take(LevelGame& game, const platform::Event& event);
  void show_status();
  void show_page(ui::SettingsPage page);

  bool open_ = false;
  std::optional<Capture> capture_;
  std::optional<Swap> swap_;
  ui::SettingsScreen screen_;
};

// A controller button as the screen names it ("A", "LB/RB + A").
std::string pad_chord_label(const PadChord& chord);
// The command's name on the screen and in questions.
std::string command_label(Command command);

}  // namespace game
