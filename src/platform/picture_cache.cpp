#include "platform/picture_cache.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Names the layout below; a new layout takes a new tag, so old entries read as damaged.
constexpr std::array<char, 8> MAGIC{'H', 'M', 'P', 'I', 'C', '0', '1', '\n'};
constexpr std::size_t HEADER_BYTES = 8 + 4 + 4 + 8;  // magic, width, height, checksum
// Larger than any picture of the game: a header claiming more is damage.
constexpr long long MAX_CACHED_PIXELS = 64LL << 20;

// A fast 64-bit checksum of the pixels (FNV-1a over 8-byte words): it only
// has to tell a damaged entry, not resist a forged one.
std::uint64_t checksum(const std::uint8_t* data, std::size_t size) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = (h ^ word) * 0x100000001b3ULL;
  }
  for (; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ULL;
  return h;
}

constexpr const char* ENTRY_EXTENSION = ".rgba";
constexpr const char* TEMP_EXTENSION = ".tmp";
// A temporary file older than this belongs to no writer still running.
constexpr auto ABANDONED_TEMP_AGE = std::chrono::minutes(10);

fs::path entry_path(const fs::path& dir, const std::string& key) { return dir / (key + ENTRY_EXTENSION); }

}  // namespace

fs::path picture_cache_dir() { return user_data_dir() / "cache" / "pictures"; }

std::optional<Image> read_cached_picture(const fs::path& dir, const std::string& key) {
  const int fd = ::open(entry_path(dir, key).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool sized = ::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(HEADER_BYTES);
  // Mapped with all its pages at once: far cheaper than reading into fresh
  // memory page by page.
  void* mapped = sized ? ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0)
                       : MAP_FAILED;
  ::close(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  struct Unmap {
    void* at;
    std::size_t size;
    ~Unmap() { ::munmap(at, size); }
  } unmap{mapped, size};

  const auto* bytes = static_cast<const std::uint8_t*>(mapped);
  if (std::memcmp(bytes, MAGIC.data(), MAGIC.size()) != 0) return std::nullopt;
  std::uint32_t width = 0, height = 0;
  std::uint64_t sum = 0;
  std::memcpy(&width, bytes + 8, 4);
  std::memcpy(&height, bytes + 12, 4);
  std::memcpy(&sum, bytes + 16, 8);
  if (width == 0 || height == 0 || static_cast<long long>(width) * height > MAX_CACHED_PIXELS) return std::nullopt;
  const std::size_t pixels = static_cast<std::size_t>(width) * height * 4;
  // A longer file is damaged as much as a shorter one.
  if (size != HEADER_BYTES + pixels) return std::nullopt;
  if (checksum(bytes + HEADER_BYTES, pixels) != sum) return std::nullopt;
  // Used now: the pruning keeps the entries in use.
  std::error_code ec;
  fs::last_write_time(entry_path(dir, key), fs::file_time_type::clock::now(), ec);
  // The picture's R, G, B, A bytes, seen as a surface only to be copied.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(bytes + HEADER_BYTES),
                                                         static_cast<int>(width), static_cast<int>(height), 32,
                                                         static_cast<int>(width) * 4, SDL_PIXELFORMAT_RGBA32);
  if (!view) return std::nullopt;
  return Image::from_surface(Surface(view));
}

void write_cached_picture(const fs::path& dir, const std::string& key, const Image& image) {
  static std::atomic<unsigned> serial{0};
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return;
  const fs::path target = entry_path(dir, key);
  const fs::path temp =
      dir / (key + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + TEMP_EXTENSION);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::uint32_t width = static_cast<std::uint32_t>(image.width());
    const std::uint32_t height = static_cast<std::uint32_t>(image.height());
    const std::uint64_t sum = checksum(image.bytes().data(), image.bytes().size());
    out.write(MAGIC.data(), MAGIC.size());
    out.write(reinterpret_cast<const char*>(&width), 4);
    out.write(reinterpret_cast<const char*>(&height), 4);
    out.write(reinterpret_cast<const char*>(&sum), 8);
    out.write(reinterpret_cast<const char*>(image.bytes().data()), static_cast<std::streamsize>(image.bytes().size()));
    if (!out.flush()) {
      out.close();
      fs::remove(temp, ec);
      return;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) fs::remove(temp, ec);
  prune_picture_cache(dir);
}

void prune_picture_cache(const fs::path& dir, std::uintmax_t budget) {
  struct Entry {
    fs::file_time_type used;
    std::uintmax_t size;
    fs::path path;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(dir, ec)) {
    std::error_code item_error;
    const fs::path& path = item.path();
    const auto used = item.last_write_time(item_error);
    const auto size = item.file_size(item_error);
    if (item_error) continue;
    if (path.extension() == TEMP_EXTENSION && now - used > ABANDONED_TEMP_AGE) fs::remove(path, item_error);
    if (path.extension() != ENTRY_EXTENSION) continue;
    entries.push_back({used, size, path});
    total += size;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& entry : entries) {
    if (total <= budget) break;
    std::error_code remove_error;
    if (fs::remove(entry.path, remove_error)) total -= entry.size;
  }
}

}  // namespace platform
