#pragma once
// Process-level plumbing: the diagnostic log, crash reports and the native
// error box.

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Opens (replacing) the log file and points standard output and standard
// error at it, line-buffered, so every diagnostic line, SDL's own included,
// lands there. The streams the process was started with are kept for
// write_to_log_and_terminal.
void redirect_output_to_log(const std::filesystem::path& log_path);

enum class TerminalStream { Output, Error };
// Answers meant for the person who started the program (help, version,
// usage errors, a check's verdict): written to the standard stream, which
// is the log once redirected, and then also to the stream the process was
// started with. Before any redirect the standard stream is that stream.
void write_to_log_and_terminal(TerminalStream stream, std::string_view text);

// Writes a backtrace to standard error on std::terminate and on fatal signals.
void install_crash_handlers();

// SIGTERM and SIGINT (the desktop logging out, Ctrl+C) end the game through
// its own loop, as the Terminate event, rather than through SDL's quit event:
// that one is the window's close button, which opens the pause menu.
void install_termination_handlers();
bool termination_requested();

// The exception's type and message and every nested cause, one per line.
std::string describe_exception(const std::exception_ptr& error);
// The messages alone, outermost first, joined by ": " on one line: what a
// terminal shows, where the type names mean nothing to the reader.
std::string exception_message_line(const std::exception_ptr& error);

// Native modal error box; returns false when none could be shown.
bool show_error_box(const std::string& title, const std::string& text);

void set_environment(const std::string& name, const std::string& value);

// Hands the allocator's free pages back to the system. A restart or a load
// frees a whole game's worth of small buffers at once; the allocator would
// otherwise keep those pages for good and the game's footprint would creep
// with every load.
void release_free_memory();

// Start-up makes and drops pictures of several megabytes one after another.
// Kept on the heap rather than mapped and unmapped one by one, and on pages
// the system may back with huge ones, a new picture reuses memory already in
// place instead of faulting in every 4 KiB page afresh: in a virtual machine
// those faults cost a start more than decoding its pictures.
void tune_allocator_for_pictures();

}  // namespace platform
