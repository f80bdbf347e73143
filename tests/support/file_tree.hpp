#pragma once
// The files below a folder with their bytes, for comparing what a generator
// writes with what the build put in the data root.

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/process_runner.hpp"

namespace test_support {

// (path relative to the root, contents), sorted by path.
using FileTree = std::vector<std::pair<std::string, std::string>>;

inline FileTree read_tree(const fs::path& root) {
  FileTree files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.emplace_back(fs::relative(e.path(), root).generic_string(), read_text(e.path()));
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace test_support
