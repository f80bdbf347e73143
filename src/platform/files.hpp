#pragma once
// File-system layer: where the program lives, the per-user folder, whole-file
// reads and atomic replacement.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

namespace fs = std::filesystem;

// Raised for a file that cannot be read or written; the message names it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// read_file: the path names nothing.
class MissingFileError : public FileError {
 public:
  using FileError::FileError;
};

// read_file: the file is bigger than the reader's cap.
class FileTooLargeError : public FileError {
 public:
  using FileError::FileError;
};

// Folder of the running executable (resolved through /proc/self/exe).
fs::path executable_dir();

// $LOCALAPPDATA when set and not empty, otherwise $HOME/.local/share; then
// "Hollowmere". Not created here.
fs::path user_data_dir();

// Whether files can be created in `dir` (made first when missing). Found out
// by really creating and removing a file there: permission bits say nothing
// to root, and a read-only mount or a full disk shows only this way.
bool can_write_into(const fs::path& dir);

// Cap for a file read when the caller names none; every document the game
// reads is far smaller, so anything bigger is a wrong file.
inline constexpr std::uintmax_t DEFAULT_MAX_FILE_BYTES = 64u << 20;

// Reads a whole regular file of at most `max_bytes`, or throws FileError
// naming the path: missing (MissingFileError), a directory, a FIFO or device,
// too large (FileTooLargeError), or a read that does not yield exactly the
// size the file had when opened.
std::string read_file(const fs::path& path, std::uintmax_t max_bytes = DEFAULT_MAX_FILE_BYTES);

// Writes `data` to a temporary file beside `target`, forces it to disk and
// renames it over the target, then syncs the folder. On any failure the
// temporary file is removed and the target is left untouched. `temp_prefix`
// and `temp_suffix` name the temporary file; a stale one left by a killed
// process never blocks a later write, which picks another name.
void atomic_write(const fs::path& target, std::string_view data, const std::string& temp_prefix = "",
                  const std::string& temp_suffix = ".tmp");

}  // namespace platform
