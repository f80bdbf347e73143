// Decoded pictures kept between runs: the same picture comes back, a changed
// file is never answered from the cache, and a damaged or deleted entry is
// decoded again and written anew.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "platform/image.hpp"
#include "platform/picture_cache.hpp"
#include "support/image_files.hpp"
#include "support/process_runner.hpp"

namespace picture_cache_test {

namespace fs = std::filesystem;

// A picture large enough to be cached, every pixel told apart by `seed`.
platform::Image pattern(int seed) {
  // That makes 600 * 500 * 4 = 1,200,000 bytes of pixels. Shrinking it could drop it below the
  // size worth caching, and the tests would find no entry.
  platform::Image image(600, 500);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      std::uint8_t* p = image.pixel(x, y);
      // The casts wrap at 256. Blue is the seed itself, so two seeds below 256 give pictures that
      // differ in each pixel.
      p[0] = static_cast<std::uint8_t>(x + seed), p[1] = static_cast<std::uint8_t>(y * 3), p[2] = static_cast<std::uint8_t>(seed);
      // The lowest bit is always set, so no pixel is fully transparent.
      p[3] = static_cast<std::uint8_t>((x ^ y) | 1);
    }
  return image;
}

// The per-user folder moved to a temporary one for the test's length.
class PictureCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is kept as an optional, so that a variable that was not set can be told from
    // an empty one and removed again afterwards.
    if (const char* old = std::getenv("LOCALAPPDATA")) saved_ = old;
    ::setenv("LOCALAPPDATA", (dir_ / "user").c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("LOCALAPPDATA", saved_->c_str(), 1);
    else
      ::unsetenv("LOCALAPPDATA");
  }
  // An entry is named by the SHA-256 of the file's content, not by its path. The file is read at
  // the time of the call, so ask for the old entry before overwriting the file.
  fs::path entry_of(const fs::path& file) {
    return platform::picture_cache_dir() / (platform::sha256_hex(platform::read_file(file)) + ".rgba");
  }

  test_support::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(PictureCache, ServesTheSameFileAndNeverAChangedOne) {
  const fs::path file = dir_ / "art.png";
  fixtures::save_png(pattern(1), file);
  EXPECT_EQ(platform::load_image(file).bytes(), pattern(1).bytes());
  // Taken while the file still holds the first picture; the comparison at the end needs this
  // earlier name.
  const fs::path entry = entry_of(file);
  ASSERT_TRUE(fs::exists(entry));
  // The entry exists by now, so this load can be answered from it and must give the same bytes as
  // decoding did.
  EXPECT_EQ(platform::load_image(file).bytes(), pattern(1).bytes());

  // The same path with other pixels: a new entry, the new picture.
  fixtures::save_png(pattern(2), file);
  EXPECT_EQ(platform::load_image(file).bytes(), pattern(2).bytes());
  EXPECT_TRUE(fs::exists(entry_of(file)));
  EXPECT_NE(entry_of(file), entry);
}

TEST_F(PictureCache, DamagedOrDeletedEntriesAreDecodedAgain) {
  const fs::path file = dir_ / "art.png";
  fixtures::save_png(pattern(3), file);
  platform::load_image(file);
  const fs::path entry = entry_of(file);
  // Measured on the intact entry. The damage below works from it, and each rewritten entry has to
  // come back to it.
  const auto size = fs::file_size(entry);
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"a flipped pixel byte",
       [&] {
         // Opening for both reading and writing keeps the content; for writing alone it would
         // empty the file, and this would be another kind of damage.
         std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(static_cast<std::streamoff>(size / 2));
         f.put('\x5a');
       }},
      {"cut short", [&] { fs::resize_file(entry, size - 7); }},
      {"grown", [&] { std::ofstream(entry, std::ios::app | std::ios::binary) << "tail"; }},
      {"a header claiming a huge picture",
       [&] {
         // As a little-endian 32-bit number these four bytes are 2147483647, so a reader that
         // believed them would try to allocate an enormous picture.
         std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(8);
         f.write("\xff\xff\xff\x7f", 4);
       }},
      {"garbage", [&] { std::ofstream(entry, std::ios::trunc | std::ios::binary) << "not a picture"; }},
      {"deleted entry", [&] { fs::remove(entry); }},
      {"deleted folder", [&] { fs::remove_all(platform::picture_cache_dir()); }},
  };
  // The rows run one after another on the same entry: each relies on the load of the row before
  // having written it anew.
  for (const auto& c : cases) {
    c.damage();
    EXPECT_EQ(platform::load_image(file).bytes(), pattern(3).bytes()) << c.name;
    // Written anew, and good again.
    ASSERT_TRUE(fs::exists(entry)) << c.name;
    EXPECT_EQ(fs::file_size(entry), size) << c.name;
    // Reads the entry directly, since load_image would hide a bad one by decoding the file again.
    // The key is the file name without its extension.
    EXPECT_TRUE(platform::read_cached_picture(platform::picture_cache_dir(), entry.stem().string())) << c.name;
  }
}

TEST_F(PictureCache, PruningLetsTheLeastRecentlyUsedGoAndAbandonedWritesToo) {
  const fs::path cache = dir_ / "cache";
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const char* key : {"a", "b", "c"}) {
    // The letter's character code serves as the seed, so the three pictures differ while their
    // dimensions are equal.
    platform::write_cached_picture(cache, key, pattern(key[0]));
    fs::last_write_time(cache / (std::string(key) + ".rgba"), long_ago);
  }
  const auto entry_bytes = fs::file_size(cache / "a.rgba");
  // Read lately: "a" is kept over the others, which are older than it now.
  ASSERT_TRUE(platform::read_cached_picture(cache, "a"));
  // Now b is an hour old, c is 59 minutes old, and a was refreshed by the read above, so b is the
  // first to go.
  fs::last_write_time(cache / "c.rgba", long_ago + std::chrono::minutes(1));
  std::ofstream(cache / "x.1.0.tmp") << "abandoned";
  fs::last_write_time(cache / "x.1.0.tmp", long_ago);
  // Left with its fresh time: a temporary file this young may belong to a write in progress and
  // has to survive, unlike the hour-old one above.
  std::ofstream(cache / "y.1.1.tmp") << "being written";

  // There is room for two of the three entries.
  platform::prune_picture_cache(cache, 2 * entry_bytes);
  EXPECT_TRUE(fs::exists(cache / "a.rgba"));
  EXPECT_FALSE(fs::exists(cache / "b.rgba")) << "the least recently used";
  EXPECT_TRUE(fs::exists(cache / "c.rgba"));
  EXPECT_FALSE(fs::exists(cache / "x.1.0.tmp"));
  EXPECT_TRUE(fs::exists(cache / "y.1.1.tmp"));
  EXPECT_EQ(platform::read_cached_picture(cache, "a")->bytes(), pattern('a').bytes());
}

TEST_F(PictureCache, SmallPicturesAreNotKept) {
  const fs::path file = dir_ / "icon.png";
  // Just 64 * 64 * 4 = 16,384 bytes of pixels, against 1,200,000 for pattern().
  fixtures::save_png(fixtures::picture(64, 64, {10, 20, 30, 255}), file);
  platform::load_image(file);
  EXPECT_FALSE(fs::exists(entry_of(file)));
}

}  // namespace picture_cache_test
