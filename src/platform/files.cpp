#include "platform/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace platform {

fs::path executable_dir() {
  std::error_code ec;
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

std::string read_file(const fs::path& path) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) throw FileError("File not found: " + path.string());
  if (fs::is_directory(status)) throw FileError("Path is a directory, not a file: " + path.string());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FileError("Cannot open file: " + path.string() + " (" + std::strerror(errno) + ")");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw FileError("Cannot read file: " + path.string());
  return std::move(buffer).str();
}

namespace {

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
  for (int i = 0; i < 8; ++i) tag += alphabet[rng() % (sizeof(alphabet) - 1)];
  return tag;
}

}  // namespace

void atomic_write(const fs::path& target, std::string_view data, const std::string& temp_prefix,
                  const std::string& temp_suffix) {
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const fs::path temp = dir / (temp_prefix + random_tag() + temp_suffix);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError("Cannot create " + temp.string() + ": " + std::strerror(errno));
  auto fail = [&](const std::string& what) {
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
    fd = -1;
    fail("Cannot close");
  }
  fd = -1;
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("Cannot replace");
  sync_dir(dir);
}

}  // namespace platform
