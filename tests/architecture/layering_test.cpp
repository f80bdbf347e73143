// The source tree's layers, read from the includes themselves: a folder
// includes only folders below it (components beside each other without a
// loop), no header loops back on itself, and SDL stays in the platform layer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include "test_paths.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE_ROOT = fs::path(HOLLOWMERE_SOURCE_DIR) / "src";

// Bottom to top; folders of one rank are components that may use each other.
const std::map<std::string, int> RANKS = {
    {"platform", 0}, {"core", 1},         {"levels", 2},  {"entities", 2}, {"navigation", 2},
    {"instruments", 2}, {"dialogue", 2}, {"campaign", 2}, {"progress", 2}, {"ui", 3},
    {"rendering", 4}, {"game", 5},       {"app", 6},
};

struct Include {
  std::string file;    // relative to src/
  std::string target;  // as written: "folder/name.hpp", or <SDL...> for system headers
};

std::vector<Include> all_includes() {
  std::vector<Include> out;
  const std::regex local(R"re(^\s*#\s*include\s*"([^"]+)")re"), system(R"re(^\s*#\s*include\s*<(SDL[^>]*)>)re");
  for (const auto& entry : fs::recursive_directory_iterator(SOURCE_ROOT)) {
    if (!entry.is_regular_file()) continue;
    const std::string file = fs::relative(entry.path(), SOURCE_ROOT).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, local)) out.push_back({file, m[1]});
      if (std::regex_search(line, m, system)) out.push_back({file, "<" + m[1].str() + ">"});
    }
  }
  return out;
}

std::string folder_of(const std::string& path) { return path.substr(0, path.find('/')); }

}  // namespace

TEST(Layering, EveryFolderHasItsPlace) {
  for (const auto& entry : fs::directory_iterator(SOURCE_ROOT))
    if (entry.is_directory()) EXPECT_TRUE(RANKS.count(entry.path().filename().string())) << entry.path();
}

TEST(Layering, NoFolderIncludesOneAbove) {
  for (const auto& inc : all_includes()) {
    if (inc.target[0] == '<') continue;
    const int from = RANKS.at(folder_of(inc.file)), to = RANKS.at(folder_of(inc.target));
    EXPECT_LE(to, from) << inc.file << " includes " << inc.target;
  }
}

TEST(Layering, SdlOnlyInThePlatformLayer) {
  for (const auto& inc : all_includes())
    if (inc.target[0] == '<') EXPECT_EQ(folder_of(inc.file), "platform") << inc.file << " includes " << inc.target;
}

TEST(Layering, NoLoopsBetweenFoldersOrFiles) {
  std::map<std::string, std::set<std::string>> folders, files;
  for (const auto& inc : all_includes()) {
    if (inc.target[0] == '<') continue;
    if (folder_of(inc.file) != folder_of(inc.target)) folders[folder_of(inc.file)].insert(folder_of(inc.target));
    // Only headers are included, so only they can close a loop.
    if (inc.file.size() > 4 && inc.file.substr(inc.file.size() - 4) == ".hpp") files[inc.file].insert(inc.target);
  }
  auto find_loop = [](const std::map<std::string, std::set<std::string>>& graph) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> loop;
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
      if (state[node] == 1) {
        loop.assign(std::find(path.begin(), path.end(), node), path.end());
        loop.push_back(node);
        return true;
      }
      if (state[node] == 2) return false;
      state[node] = 1;
      path.push_back(node);
      if (auto it = graph.find(node); it != graph.end())
        for (const auto& next : it->second)
          if (visit(next)) return true;
      path.pop_back();
      state[node] = 2;
      return false;
    };
    for (const auto& [node, edges] : graph)
      if (visit(node)) break;
    std::string text;
    for (const auto& n : loop) text += (text.empty() ? "" : " -> ") + n;
    return text;
  };
  EXPECT_EQ(find_loop(folders), "");
  EXPECT_EQ(find_loop(files), "");
}
