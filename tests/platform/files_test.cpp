#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#include <string>

#include "platform/files.hpp"
#include "support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class ReadFile : public testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    test_support::write_text(path, bytes);
    return path;
  }
  test_support::TempDir dir_;
};

TEST_F(ReadFile, ReadsTheWholeFileByteForByte) {
  // NUL, CR LF and bytes past 0x7F come back untouched.
  const std::string bytes = std::string("line\r\n\0tail\xFF\xFE", 13) + std::string(100000, 'x');
  EXPECT_EQ(platform::read_file(write("binary.dat", bytes)), bytes);
  EXPECT_EQ(platform::read_file(write("empty.dat", "")), "");
  // The cap itself is still allowed.
  EXPECT_EQ(platform::read_file(write("capped.dat", "0123456789"), 10), "0123456789");
}

TEST_F(ReadFile, RefusesWhatIsNotARegularFileWithinTheCap) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = write("big.dat", "0123456789A");
  const struct {
    fs::path path;
    std::uintmax_t max_bytes;
    std::string message;
  } cases[] = {
      // Opening a FIFO without a writer would wait for ever.
      {fifo, platform::DEFAULT_MAX_FILE_BYTES, "Not a regular file: " + fifo.string() + " (a FIFO)"},
      // Endless: read whole, it would fill memory.
      {"/dev/zero", platform::DEFAULT_MAX_FILE_BYTES, "Not a regular file: /dev/zero (a character device)"},
      {dir_.path(), platform::DEFAULT_MAX_FILE_BYTES, "Path is a directory, not a file: " + dir_.path().string()},
      {dir_ / "absent.dat", platform::DEFAULT_MAX_FILE_BYTES, "File not found: " + (dir_ / "absent.dat").string()},
      {big, 10, "File too large: " + big.string() + " (11 bytes, at most 10)"},
      // Its size reads as zero but it has content: what is read must be what was sized.
      {"/proc/self/status", platform::DEFAULT_MAX_FILE_BYTES, "File changed while it was read: /proc/self/status"},
  };
  for (const auto& c : cases) {
    try {
      platform::read_file(c.path, c.max_bytes);
      ADD_FAILURE() << "read: " << c.path;
    } catch (const platform::FileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.path;
    }
  }
}

}  // namespace

namespace {

TEST_F(ReadFile, MissingAndOversizedFilesHaveTheirOwnErrors) {
  const fs::path plain = write("plain.dat", "0123456789A");
  EXPECT_THROW(platform::read_file(dir_ / "absent.dat"), platform::MissingFileError);
  // A file where a folder should be is as missing as an absent folder.
  EXPECT_THROW(platform::read_file(plain / "inside.dat"), platform::MissingFileError);
  EXPECT_THROW(platform::read_file(plain, 10), platform::FileTooLargeError);
  try {
    platform::read_file(dir_.path());
    ADD_FAILURE() << "read a directory";
  } catch (const platform::MissingFileError&) {
    ADD_FAILURE() << "a directory is not missing";
  } catch (const platform::FileError&) {
  }
}

TEST(AtomicWrite, ReplacesTheTargetWholeAndCleansUpAfterAFailure) {
  test_support::TempDir dir;
  const fs::path target = dir / "slot.json";
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  platform::atomic_write(target, "first", "progress_", ".tmp");
  platform::atomic_write(target, "second", "progress_", ".tmp");
  EXPECT_EQ(test_support::read_text(target), "second");
  EXPECT_EQ(names(), std::vector<std::string>{"slot.json"});

  // The rename fails onto a folder: the folder stays, the temporary goes.
  const fs::path folder = dir / "folder";
  fs::create_directories(folder / "inside");
  EXPECT_THROW(platform::atomic_write(folder, "data", "progress_", ".tmp"), platform::FileError);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_EQ(names(), (std::vector<std::string>{"folder", "slot.json"}));
}

}  // namespace
