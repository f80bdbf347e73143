#pragma once
// The asset source the fissure layer loads its artwork through: a table of
// keys to files under one root folder, refusing anything that resolves
// outside the root, with optional cropping to the visible pixels.

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/geometry.hpp"
#include "platform/image.hpp"

namespace levels {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when `path`, with symbolic links and ".." resolved, lies inside
// `root` (also resolved).
bool path_within(const std::filesystem::path& path, const std::filesystem::path& root);

class Assets {
 public:
  // Relative table paths are taken from the root. The world size travels
  // with the table for the clipping of ground quads.
  Assets(std::filesystem::path root, std::map<std::string, std::filesystem::path> table, Vec2 world_size = {});

  const std::filesystem::path& root() const { return root_; }
  Vec2 world_size() const { return world_size_; }

  // The artwork under `key`, straight RGBA. With `crop`, cut to the bounding
  // box of pixels with alpha ≥ 8. Loaded once per (key, crop).
  std::shared_ptr<const platform::Image> image(const std::string& key, bool crop);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::filesystem::path> table_;
  Vec2 world_size_;
  std::map<std::pair<std::string, bool>, std::shared_ptr<const platform::Image>> cache_;
};

}  // namespace levels
