#pragma once
// Runs the built game executable head-less with a private per-user folder and
// hands back its exit status and diagnostic log.

#include <string>
#include <vector>

#include "support/process_runner.hpp"
#include "test_paths.hpp"

namespace test_support {

struct GameRun {
  ProcessResult process;
  std::string log;  // game.log after the run; empty when it was not written
  // What reached the streams the game was started with (its terminal).
  std::string out, err;
};

inline fs::path game_log_path(const fs::path& local_app_data) { return local_app_data / "Hollowmere" / "game.log"; }

// `local_app_data` becomes LOCALAPPDATA, so the log lands in a folder the
// test owns. The media layer gets its dummy drivers so nothing opens on screen.
// `program` is the built game unless a test runs a copy beside its own data.
inline GameRun run_game(const std::vector<std::string>& args, const fs::path& local_app_data,
                        const fs::path& working_dir = {}, const fs::path& program = HOLLOWMERE_EXECUTABLE) {
  ProcessOptions options;
  options.environment = environment_with(
      {{"LOCALAPPDATA", local_app_data.string()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  options.working_dir = working_dir;
  options.output_file = local_app_data / "terminal.txt";
  options.error_file = local_app_data / "terminal_errors.txt";
  GameRun run;
  run.process = run_process(program, args, options);
  run.log = read_text(game_log_path(local_app_data));
  run.out = read_text(options.output_file);
  run.err = read_text(options.error_file);
  return run;
}

}  // namespace test_support
