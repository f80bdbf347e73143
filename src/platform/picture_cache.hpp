#pragma once
// Decoded pictures kept between runs in the per-user folder's
// cache/pictures, so that a start or a check reads a large picture back
// instead of decoding its PNG again. An entry is named by the SHA-256 of the
// picture file's bytes: a changed file has another name, so a stale picture
// is never served. An entry carries its size and a checksum; a missing,
// short or damaged one is decoded again and written anew. Writing is best
// effort: the cache only saves time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/image.hpp"

namespace platform {

// Pictures with fewer pixels decode about as fast as their entry reads back.
inline constexpr long long MIN_CACHED_PIXELS = 512LL * 512;

// Room for every large picture of the game (about 85 MB) a few times over;
// entries of artwork that has since changed go first, as the least used.
inline constexpr std::uintmax_t PICTURE_CACHE_BYTES = 256ULL << 20;

std::filesystem::path picture_cache_dir();

// The picture stored under `key`, or nothing when there is none or it is damaged.
std::optional<Image> read_cached_picture(const std::filesystem::path& dir, const std::string& key);

// Stores the picture under `key`: written aside and renamed into place, so
// a reader never sees half an entry; then the folder is pruned. Failures are
// ignored.
void write_cached_picture(const std::filesystem::path& dir, const std::string& key, const Image& image);

// Deletes the least recently used entries (a read counts as a use) until the
// folder holds at most `budget` bytes, and the files a writer left half
// written. Failures are ignored.
void prune_picture_cache(const std::filesystem::path& dir, std::uintmax_t budget = PICTURE_CACHE_BYTES);

}  // namespace platform
