#pragma once
// Process entry and start-up: the per-user folder and log, the command line,
// the level, and the run in one of three modes (play, --check, --frames).

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "core/settings.hpp"

namespace play_level {

inline constexpr const char* DESCRIPTION = command_line::DESCRIPTION;

struct Options {
  std::optional<std::string> level;
  std::optional<settings::RendererKind> renderer;
  std::optional<std::string> language;  // "ru" or "en"
  bool check = false;
  std::optional<long long> frames;
  bool headless = false;
  std::optional<std::string> dialog_node;
  std::optional<std::string> preview;  // PNG file for the level's top view
  bool watch = false;                  // rebuild the level whenever its files are saved
};

// Parses the arguments (without the program name). A usage error writes the
// usage line and the error to standard error and raises ProcessExit(2); a
// help request writes the option list to standard output and raises
// ProcessExit(0).
Options parse_options(const std::vector<std::string>& args);

// Start-up proper; failures propagate as exceptions.
void main(const std::vector<std::string>& args);

// The whole process: folder, log, main, the failure path. Returns the exit status.
int process_entry(int argc, char** argv);

}  // namespace play_level
