#pragma once
// File-system layer: where the program lives, the per-user folder, whole-file
// reads and atomic replacement.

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

// Folder of the running executable (resolved through /proc/self/exe).
fs::path executable_dir();

// $LOCALAPPDATA when set and not empty, otherwise $HOME/.local/share; then
// "Hollowmere". Not created here.
fs::path user_data_dir();

// Reads a whole regular file. Refuses a missing path or a directory with a
// message naming the path.
std::string read_file(const fs::path& path);

// Writes `data` to a temporary file beside `target`, forces it to disk and
// renames it over the target, then syncs the folder. On any failure the
// temporary file is removed and the target is left untouched. `temp_prefix`
// and `temp_suffix` name the temporary file.
void atomic_write(const fs::path& target, std::string_view data, const std::string& temp_prefix = "",
                  const std::string& temp_suffix = ".tmp");

}  // namespace platform
