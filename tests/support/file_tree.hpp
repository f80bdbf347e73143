#pragma once
// The files below a folder with their bytes, for comparing what generators
// write from one run to the next.

#include <gtest/gtest.h>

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

// Same files, byte for byte; names the first that differ.
inline void expect_same_tree(const FileTree& first, const FileTree& second) {
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].first, second[i].first);
    EXPECT_TRUE(first[i].second == second[i].second) << first[i].first << " differs between runs";
  }
}

}  // namespace test_support
