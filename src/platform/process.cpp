#include "platform/process.hpp"

#include <SDL.h>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "platform/files.hpp"

namespace platform {

namespace {

// Copies of the standard streams as the process found them; -1 until the
// first redirect, or when a stream was closed at start.
int terminal_output = -1;
int terminal_error = -1;
bool redirected = false;

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed terminal loses the answer, not the run
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

void redirect_output_to_log(const std::filesystem::path& log_path) {
  std::fflush(stdout);
  std::fflush(stderr);
  int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError("Cannot open log " + log_path.string() + ": " + std::strerror(errno));
  if (!redirected) {
    // Close-on-exec: a child process must not hold the player's terminal.
    terminal_output = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    terminal_error = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    redirected = true;
  }
  ::dup2(fd, STDOUT_FILENO);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::setvbuf(stderr, nullptr, _IOLBF, 0);
}

void write_to_log_and_terminal(TerminalStream stream, std::string_view text) {
  std::FILE* standard = stream == TerminalStream::Output ? stdout : stderr;
  std::fwrite(text.data(), 1, text.size(), standard);
  std::fflush(standard);
  const int terminal = stream == TerminalStream::Output ? terminal_output : terminal_error;
  if (terminal >= 0) write_all(terminal, text);
}

namespace {

void write_backtrace() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

void on_fatal_signal(int sig) {
  const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGABRT ? "SIGABRT" : sig == SIGFPE ? "SIGFPE"
                   : sig == SIGILL  ? "SIGILL"  : "signal";
  const char prefix[] = "[FATAL] ";
  (void)!::write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
  (void)!::write(STDERR_FILENO, name, std::strlen(name));
  (void)!::write(STDERR_FILENO, "\n", 1);
  write_backtrace();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void on_terminate() {
  std::fprintf(stderr, "[FATAL] terminate called\n");
  if (auto error = std::current_exception()) std::fprintf(stderr, "%s", describe_exception(error).c_str());
  std::fflush(stderr);
  write_backtrace();
  std::abort();
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? out.get() : name;
}

// Full form: one line per level with the type; short form: the messages
// alone on one line, outermost first.
void describe_into(const std::exception_ptr& error, std::string& out, int depth, bool full) {
  const auto append = [&](const std::string& type, const std::string& message) {
    if (!full) {
      out += (depth ? ": " : "") + message;
      return;
    }
    out += std::string(depth ? "  caused by " : "") + (type.empty() ? "" : type + ": ") + message + "\n";
  };
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // A runtime error carries a message written to be read as it is; the
    // type name is kept for the others, which are faults of the program.
    const bool readable = dynamic_cast<const std::runtime_error*>(&e) != nullptr;
    append(readable ? "" : demangle(typeid(e).name()), e.what());
    try {
      std::rethrow_if_nested(e);
    } catch (...) {
      describe_into(std::current_exception(), out, depth + 1, full);
    }
  } catch (...) {
    append("", "unknown exception");
  }
}

}  // namespace

namespace {

volatile std::sig_atomic_t termination_flag = 0;

void on_termination_signal(int) { termination_flag = 1; }

}  // namespace

void install_termination_handlers() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGTERM, on_termination_signal);
  std::signal(SIGINT, on_termination_signal);
}

bool termination_requested() { return termination_flag != 0; }

void install_crash_handlers() {
  std::set_terminate(on_terminate);
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) std::signal(sig, on_fatal_signal);
}

std::string describe_exception(const std::exception_ptr& error) {
  std::string out;
  describe_into(error, out, 0, true);
  return out;
}

std::string exception_message_line(const std::exception_ptr& error) {
  std::string out;
  describe_into(error, out, 0, false);
  return out;
}

bool show_error_box(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

void set_environment(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }

void release_free_memory() { ::malloc_trim(0); }

void tune_allocator_for_pictures() {
  // Below these sizes blocks stay on the heap and freed ones are kept for reuse.
  constexpr int MAP_ABOVE_BYTES = 256 << 20;
  constexpr int TRIM_ABOVE_BYTES = 512 << 20;
  ::mallopt(M_MMAP_THRESHOLD, MAP_ABOVE_BYTES);
  ::mallopt(M_TRIM_THRESHOLD, TRIM_ABOVE_BYTES);
#if !defined(__SANITIZE_ADDRESS__)
  // The heap is grown once by this much and the range marked for huge pages;
  // freed at once, it stays the heap's top for the pictures to come.
  constexpr std::size_t POOL_BYTES = std::size_t{192} << 20;
  constexpr std::uintptr_t HUGE_PAGE = std::uintptr_t{2} << 20;
  void* pool = std::malloc(POOL_BYTES);
  if (!pool) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(pool) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(pool) + POOL_BYTES) & ~(HUGE_PAGE - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  std::free(pool);
#endif
}

}  // namespace platform
