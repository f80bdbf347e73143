#pragma once
// A data root of its own for a run of the real program: the program and every
// data folder of the built root hard-linked file by file (nothing large is
// copied, and paths inside the root stay inside it, which a symbolic link
// would not), and the dialogue scripts copied, so a test can break one script
// without touching the built root.

#include <filesystem>
#include <string>

#include "support/process_runner.hpp"
#include "test_paths.hpp"

namespace test_support {

class DataRootCopy {
 public:
  DataRootCopy() {
    const fs::path built = fs::path(HOLLOWMERE_EXECUTABLE).parent_path();
    program_ = dir_.path() / fs::path(HOLLOWMERE_EXECUTABLE).filename();
    std::error_code ec;
    fs::create_hard_link(HOLLOWMERE_EXECUTABLE, program_, ec);
    if (ec) fs::copy_file(HOLLOWMERE_EXECUTABLE, program_);
    for (const auto& entry : fs::directory_iterator(built)) {
      if (!entry.is_directory() || entry.path().filename() == "dialogs") continue;
      // Only where the folders cannot share files are they copied.
      const fs::path target = dir_.path() / entry.path().filename();
      fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
      if (ec) {
        fs::remove_all(target);
        fs::copy(entry.path(), target, fs::copy_options::recursive);
      }
    }
    fs::create_directory(dialogs());
    for (const auto& entry : fs::directory_iterator(built / "dialogs")) fs::copy_file(entry.path(), dialogs() / entry.path().filename());
  }

  // The program to run: it reads its data next to itself.
  const fs::path& program() const { return program_; }
  fs::path dialogs() const { return dir_.path() / "dialogs"; }
  fs::path maps() const { return dir_.path() / "maps"; }

 private:
  TempDir dir_;
  fs::path program_;
};

}  // namespace test_support
