/*
 * Finds the program's and the user's folders, tests whether a folder takes new files, reads whole
 * files and replaces files atomically. A read checks the path, checks again on the open
 * descriptor, then insists on the exact size seen there. A write goes to a fresh temporary file
 * that is flushed, closed and renamed over the target, in that order, so the target's name leads
 * to either the old content or the complete new one.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

namespace platform {

fs::path executable_dir() {
  std::error_code ec;
  // With the error-code overload an unreadable link does not throw; the current folder stands in
  // for it.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

fs::path user_data_dir() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0') return fs::path(local) / "Hollowmere";
  const char* home = std::getenv("HOME");
  fs::path base = (home != nullptr && *home != '\0') ? fs::path(home) : fs::current_path();
  return base / ".local" / "share" / "Hollowmere";
}

bool can_write_into(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) return false;
  std::random_device seed;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The random name and O_EXCL together mean an existing file is never opened, so the unlink
    // below removes only what was created here.
    const fs::path probe = dir / (".write_probe_" + std::to_string(seed()) + ".tmp");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name is worth another try; any other error means the folder refuses new
      // files.
      if (errno == EEXIST) continue;
      return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  return false;
}

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Refuses anything but a regular file within the cap. Run on the path before
// opening (opening a FIFO would wait for a writer) and again on the open
// descriptor, in case the path was replaced in between.
void check_readable(const struct stat& info, const fs::path& path, std::uintmax_t max_bytes) {
  if (S_ISDIR(info.st_mode)) throw FileError("Path is a directory, not a file: " + path.string());
  if (!S_ISREG(info.st_mode)) throw FileError("Not a regular file: " + path.string() + " (" + kind_of(info.st_mode) + ")");
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > max_bytes)
    throw FileTooLargeError("File too large: " + path.string() + " (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(max_bytes) + ")");
}

// read() that retries when interrupted; -1 on a real error.
ssize_t read_some(int fd, char* into, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, into, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

std::string read_file(const fs::path& path, std::uintmax_t max_bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // ENOTDIR arises when a parent in the path is itself a file, as in "a.txt/b", so it counts as
    // missing too.
    if (errno == ENOENT || errno == ENOTDIR) throw MissingFileError("File not found: " + path.string());
    throw FileError("Cannot open file: " + path.string() + " (" + std::strerror(errno) + ")");
  }
  check_readable(info, path, max_bytes);

  // Non-blocking, so a FIFO swapped in after the check cannot hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) throw MissingFileError("File not found: " + path.string());
  if (fd < 0) throw FileError("Cannot open file: " + path.string() + " (" + std::strerror(errno) + ")");
  // Closes the descriptor on every way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &info) != 0) throw FileError("Cannot read file: " + path.string() + " (" + std::strerror(errno) + ")");
  check_readable(info, path, max_bytes);

  // Exactly the size seen at opening: a failed, short or overlong read would
  // otherwise hand a cut or mixed text to the parser as if it were the file.
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  // One read may return fewer bytes than asked for, so reading goes on from `done`. Zero before
  // the end means the file shrank, which the size comparison below reports.
  while (done < text.size()) {
    const ssize_t n = read_some(fd, text.data() + done, text.size() - done);
    if (n < 0) throw FileError("Cannot read file: " + path.string() + " (" + std::strerror(errno) + ")");
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Asks for one byte past the expected size: at the true end nothing comes back, while a byte
  // means the file grew. A text already short skips this, as it fails anyway.
  char extra = 0;
  const ssize_t more = done == text.size() ? read_some(fd, &extra, 1) : 0;
  if (more < 0) throw FileError("Cannot read file: " + path.string() + " (" + std::strerror(errno) + ")");
  if (done != text.size() || more != 0)
    throw FileError("File changed while it was read: " + path.string() + " (expected " + std::to_string(text.size()) +
                    " bytes)");
  return text;
}

namespace {

// The rename is recorded in the folder, so syncing the folder makes it last through a power cut.
// This is best effort: the target is already replaced, and errors are not reported.
void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::string random_tag() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  // sizeof counts the terminating zero, hence the minus one.
  for (int i = 0; i < 8; ++i) tag += alphabet[rng() % (sizeof(alphabet) - 1)];
  return tag;
}

}  // namespace

void atomic_write(const fs::path& target, std::string_view data, const std::string& temp_prefix,
                  const std::string& temp_suffix) {
  // The temporary file must share the target's folder, because rename cannot cross file systems. A
  // bare file name has an empty parent and means the current folder.
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // A name taken (by a file a killed writer left behind, say) is skipped:
  // O_EXCL never opens someone else's file.
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = dir / (temp_prefix + random_tag() + temp_suffix);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw FileError("Cannot create " + temp.string() + ": " + std::strerror(errno));
  auto fail = [&](const std::string& what) {
    // Saved first, since close and remove may overwrite errno before the message is built.
    int err = errno;
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    fs::remove(temp, ec);
    throw FileError(what + " " + target.string() + ": " + std::strerror(err));
  };
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("Cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) fail("Cannot flush");
  if (::close(fd) != 0) {
    // On Linux the descriptor is released even when close reports an error; -1 keeps `fail` from
    // closing a number that may already belong to another file.
    fd = -1;
    fail("Cannot close");
  }
  fd = -1;
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("Cannot replace");
  sync_dir(dir);
}

}  // namespace platform
