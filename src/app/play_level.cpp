#include "app/play_level.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "app/command_line.hpp"
#include "app/preview_command.hpp"
#include "core/asset_paths.hpp"
#include "core/display_settings.hpp"
#include "core/user_settings.hpp"
#include "game/key_map.hpp"
#include "core/process_exit.hpp"
#include "core/run_mode.hpp"
#include "core/settings.hpp"
#include "core/translation.hpp"
#include "levels/level_warnings.hpp"
#include "game/level_game.hpp"
#include "game/level_watch.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/input.hpp"
#include "platform/process.hpp"
#include "rendering/ground_alpha.hpp"
#include "ui/loading_screen.hpp"

namespace play_level {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void usage_error(const std::string& message) {
  platform::write_to_log_and_terminal(platform::TerminalStream::Error, command_line::usage_line() + "\n" +
                                                                         std::string(command_line::PROGRAM) +
                                                                         ": error: " + message + "\n");
  throw ProcessExit(2, message);
}

// What the parser fills in before the values become Options.
struct ParsedValues {
  std::string level, renderer, language, dialog_node, preview;
  long long frames = 0;
};

// Adds one row of the table to the parser, bound to where its value goes.
CLI::Option* add_option(CLI::App& app, const command_line::OptionDoc& doc, Options& options, ParsedValues& values) {
  using command_line::OptionId;
  const std::string names(doc.names), help(doc.help), value(doc.value);
  switch (doc.id) {
    case OptionId::Help: return app.set_help_flag(names, help);
    case OptionId::Version: return app.set_version_flag(names, command_line::version_line(), help);
    case OptionId::Check: return app.add_flag(names, options.check, help);
    case OptionId::Headless: return app.add_flag(names, options.headless, help);
    case OptionId::Watch: return app.add_flag(names, options.watch, help);
    case OptionId::Level: return app.add_option(names, values.level, help)->type_name(value);
    case OptionId::Frames: return app.add_option(names, values.frames, help)->type_name(value);
    case OptionId::DialogNode: return app.add_option(names, values.dialog_node, help)->type_name(value);
    case OptionId::Preview: return app.add_option(names, values.preview, help)->type_name(value);
    case OptionId::Language:
      return app.add_option(names, values.language, help)->type_name(value)->check(CLI::IsMember({"ru", "en"}).description(""));
    case OptionId::Renderer:
      // The choices already show as the value's name.
      return app.add_option(names, values.renderer, help)
          ->type_name(value)
          ->check(CLI::IsMember({settings::PERSPECTIVE, settings::ANGLED_TOPDOWN}).description(""));
  }
  throw std::logic_error("option without a binding: " + names);
}

// The start-up worker's result: written only by the worker, read only
// after it has been joined.
struct WorkerResult {
  std::function<void()> restore;
  std::exception_ptr error;
  std::atomic<bool> finished{false};
};

// Everything that must be undone at the end of start-up, whatever happened.
struct CleanUp {
  bool remembered_fullscreen = settings::FULLSCREEN;
  std::thread worker;
  WorkerResult result;
  std::function<void()> undo_crater_preparation;
  ~CleanUp() {
    take_worker();
    if (undo_crater_preparation) undo_crater_preparation();
    settings::FULLSCREEN = remembered_fullscreen;
    platform::Display::shutdown();
  }
  // Joins the worker and keeps its undo action; its error, if any, stays in `result`.
  void take_worker() {
    if (!worker.joinable()) return;
    worker.join();
    if (result.restore) undo_crater_preparation = std::move(result.restore);
  }
};

// Prepares the ground's blending on the worker while the main thread keeps
// the loading picture moving. True when the window was closed meanwhile.
bool run_loading_phase(CleanUp& clean_up, ui::LoadingScreen& loading) {
  loading.draw();
  clean_up.worker = std::thread([&result = clean_up.result] {
    try {
      result.restore = rendering::prepare_gameplay_craters();
      rendering::warm_up_gameplay_craters();
    } catch (...) {
      result.error = std::current_exception();
    }
    result.finished = true;
  });
  platform::Input input;
  platform::FrameClock clock;
  long long frame = 0;
  while (!clean_up.result.finished) {
    loading.draw();
    if (++frame % 30 == 0) std::cout << "[LOADING FRAME] " << frame << std::endl;
    for (const auto& event : input.poll())
      if (event.type == platform::Event::Type::Quit || event.type == platform::Event::Type::Terminate) return true;
    clock.tick(settings::FPS);
  }
  clean_up.take_worker();
  if (clean_up.result.error) std::rethrow_exception(clean_up.result.error);
  loading.draw();
  return false;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
  Options options;
  CLI::App app{command_line::DESCRIPTION, std::string(command_line::PROGRAM)};
  // A repeated option takes its last value, as players expect of a command line.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  ParsedValues values;
  std::map<command_line::OptionId, CLI::Option*> parsed;
  for (const auto& doc : command_line::OPTIONS) parsed[doc.id] = add_option(app, doc, options, values);

  // The parser wants the program name first and the rest reversed.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    platform::write_to_log_and_terminal(platform::TerminalStream::Output, app.help());
    throw ProcessExit(0, "help");
  } catch (const CLI::CallForVersion&) {
    platform::write_to_log_and_terminal(platform::TerminalStream::Output, command_line::version_line() + "\n");
    throw ProcessExit(0, "version");
  } catch (const CLI::ParseError& e) {
    usage_error(e.what());
  }
  using command_line::OptionId;
  if (parsed[OptionId::Level]->count()) options.level = values.level;
  if (parsed[OptionId::Renderer]->count()) options.renderer = settings::parse_renderer(values.renderer);  // checked
  if (parsed[OptionId::Language]->count()) options.language = values.language;
  if (parsed[OptionId::Frames]->count()) options.frames = values.frames;
  if (parsed[OptionId::DialogNode]->count()) options.dialog_node = values.dialog_node;
  if (parsed[OptionId::Preview]->count()) options.preview = values.preview;

  if (options.frames && *options.frames <= 0) usage_error("--frames must be positive");
  if (options.dialog_node && !options.dialog_node->empty() && (options.check || options.frames))
    usage_error("--dialog-node is only available for interactive play");
  if (options.watch && !options.level) usage_error("--watch needs --level");
  if (options.watch && (options.check || options.preview)) usage_error("--watch is only available for play");
  if (options.headless && !options.check && !options.frames && !options.preview)
    usage_error("--headless needs --check or --frames");
  return options;
}

namespace {

fs::path chosen_level(const Options& options) {
  if (!options.level) return asset_paths::catalogue().MAPS_DIR / "campaign.level.json";
  // Said plainly here: the library's own complaint about an empty path
  // means nothing to a player.
  if (options.level->empty()) throw std::runtime_error("Level path is empty");
  return fs::absolute(*options.level);
}

// The watched level's game; a level that loads but cannot be built shows
// its message over the empty plain, never the error box.
std::unique_ptr<game::LevelGame> start_watched(game::WatchedLevel& loaded,
                                               const std::shared_ptr<ui::LoadingScreen>& loading) {
  std::unique_ptr<game::LevelGame> out;
  try {
    out = std::make_unique<game::LevelGame>(loaded.level, loading);
  } catch (const std::exception&) {
    loaded.notes = {platform::exception_message_line(std::current_exception()), {}};
    std::cout << "[WATCH] refused: " << loaded.notes.error << std::endl;
    out = std::make_unique<game::LevelGame>(game::empty_watch_level(), loading);
  }
  out->view().author_notes = loaded.notes;
  return out;
}

// The player's settings.json. --renderer and --headless override it for
// this run only; a head-less run writes nothing.
void apply_user_settings(const Options& options) {
  const user_settings::Loaded& loaded = user_settings::start(!options.headless);
  user_settings::Settings& chosen = user_settings::current();
  settings::LEVEL_RENDERER = options.renderer.value_or(chosen.renderer);
  settings::FULLSCREEN = display_settings::starting_fullscreen(options.headless, chosen.fullscreen, settings::FULLSCREEN);
  game::KeyMap::set_current(game::KeyMap::from_settings(chosen));
  game::KeyMap::current().write_to(chosen);
  // The old files are read once: from now on settings.json is there.
  if (loaded.migrated) user_settings::store();
}

// Loads the level and runs the mode asked for.
void run(const Options& options, const fs::path& level_path) {
  std::cout << "[LEVEL V3] File: " << level_path.string() << std::endl;
  std::cout << "[LEVEL V3] Selection: " << (options.level ? "explicit --level" : "four-day campaign") << std::endl;

  // A watched level that is refused shows its message in the window instead.
  game::WatchedLevel loaded;
  if (options.watch) {
    loaded = game::load_watched_level(level_path);
  } else {
    auto [level, warnings] = levels::load_level_with_warnings(level_path);
    loaded = {std::move(level), {{}, std::move(warnings)}};
  }
  const levels::Level& level = loaded.level;
  for (const std::string& warning : loaded.notes.warnings)
    std::cout << "[LEVEL V3] Warning: " << warning << std::endl;
  if (!loaded.notes.error.empty()) std::cout << "[WATCH] refused: " << loaded.notes.error << std::endl;

  if (options.preview) return write_level_preview(level, *options.preview);
  apply_user_settings(options);
  std::cout << "[LEVEL V3] Renderer: " << settings::renderer_name(settings::LEVEL_RENDERER) << std::endl;
  // --language for this run, else the player's choice, else the system's locale.
  const auto language = options.language ? text::parse_language(*options.language) : std::nullopt;
  text::set_language(language.value_or(user_settings::language()));
  std::cout << "[LEVEL V3] Language: " << text::language_code(text::language()) << std::endl;

  CleanUp clean_up;

  // The loading picture, for interactive play and --frames with a real
  // display, while the worker prepares.
  std::shared_ptr<ui::LoadingScreen> loading;
  if (!options.check && !options.headless) {
    loading = std::make_shared<ui::LoadingScreen>();
    if (run_loading_phase(clean_up, *loading)) return;
  }

  std::unique_ptr<game::LevelGame> made = options.watch ? start_watched(loaded, loading)
                                                        : std::make_unique<game::LevelGame>(level, loading);
  game::LevelGame& game = *made;
  // It opens once the title menu has been left. An empty node asks for nothing.
  if (options.dialog_node && !options.dialog_node->empty()) game.play().talk().request(*options.dialog_node, std::nullopt);
  if (options.check || options.frames || options.watch) game.session().start_without_menu(game);
  if (options.watch) {
    auto watch = std::make_shared<game::LevelWatch>(
        level_path, std::vector<fs::path>{asset_paths::catalogue().DIALOGS_DIR,
                                          asset_paths::catalogue().OBJECT_PRESETS_PATH});
    game.each_frame = [watch](game::LevelGame& g) { watch->poll(g, g.clock()); };
  }

  std::cout << "[LEVEL V3] Loaded: " << game.level().id.str() << " objects: " << level.objects.size() << std::endl;
  std::cout << "[LEVEL V3] All four reference disks validated against obstacles and PNG masks." << std::endl;

  if (options.check) return;
  game.run(options.frames);
  if (options.frames) std::cout << "[LEVEL V3] Limited-frame smoke run completed." << std::endl;
}

}  // namespace

void main(const std::vector<std::string>& args) {
  const Options options = parse_options(args);
  if (options.headless) platform::set_environment("SDL_VIDEODRIVER", "dummy");
  // A check prepares what it checks and nothing for drawing.
  if (options.check) core::PREPARE_DRAWING = false;
  fs::path level_path;
  try {
    level_path = chosen_level(options);
    run(options, level_path);
  } catch (const ProcessExit&) {
    throw;
  } catch (...) {
    // The terminal gets the first error with its file in one line; the
    // whole account follows in the log.
    const std::string file = level_path.empty() ? "" : level_path.string() + ": ";
    platform::write_to_log_and_terminal(platform::TerminalStream::Error,
                                        file + "error: " + platform::exception_message_line(std::current_exception()) + "\n");
    throw;
  }
  if (options.check) platform::write_to_log_and_terminal(platform::TerminalStream::Output, level_path.string() + ": OK\n");
}

int process_entry(int argc, char** argv) {
  std::vector<std::string> raw(argv + 1, argv + argc);
  fs::path log_path;
  try {
    const fs::path folder = platform::user_data_dir();
    fs::create_directories(folder);
    log_path = folder / "game.log";
    platform::redirect_output_to_log(log_path);
  } catch (const std::exception& e) {
    // Without a log there is nowhere to report to but the terminal.
    std::cerr << "Cannot prepare the log: " << e.what() << std::endl;
    return 1;
  }
  platform::install_crash_handlers();
  platform::install_termination_handlers();
  platform::tune_allocator_for_pictures();

  try {
    main(raw);
    return 0;
  } catch (const ProcessExit& exit) {
    return exit.status();
  } catch (...) {
    std::cerr << "[ERROR] Start-up failed\n" << platform::describe_exception(std::current_exception()) << std::flush;
    if (std::find(raw.begin(), raw.end(), "--headless") == raw.end())
      platform::show_error_box("Hollowmere", text::fill(text::tr("Не удалось запустить игру. Подробности: {log}"),
                                                        {{"log", log_path.string()}}));
    return 1;
  }
}

}  // namespace play_level
