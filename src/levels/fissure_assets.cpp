/*
 * Turns an asset key into a shared picture: the key is looked up in the table, the file must
 * resolve inside the root, and the decoded, optionally cropped image is cached for later callers.
 */
#include "levels/fissure_assets.hpp"

namespace levels {

namespace fs = std::filesystem;

bool path_within(const fs::path& path, const fs::path& root) {
  const fs::path resolved = fs::weakly_canonical(path);
  const fs::path resolved_root = fs::weakly_canonical(root);
  // With root /a/b, the path /a/b/c.png gives c.png and passes, while /a/d.png gives ../d.png and
  // fails. An empty result means no relative path exists, so it fails too.
  const fs::path relative = resolved.lexically_relative(resolved_root);
  return !relative.empty() && *relative.begin() != "..";
}

Assets::Assets(fs::path root, std::map<std::string, fs::path> table, Vec2 world_size)
    : root_(std::move(root)), table_(std::move(table)), world_size_(world_size) {}

std::shared_ptr<const platform::Image> Assets::image(const std::string& key, bool crop) {
  const auto cached = cache_.find({key, crop});
  if (cached != cache_.end()) return cached->second;

  const auto entry = table_.find(key);
  if (entry == table_.end()) throw AssetError("Unknown asset key: " + key);
  const fs::path path = root_ / entry->second;
  if (!path_within(path, root_)) throw AssetError("Asset path leaves project root");

  platform::Image loaded = platform::load_image(fs::weakly_canonical(path));
  if (crop) {
    const auto box = loaded.alpha_bounds(8);
    if (!box) throw AssetError("Transparent asset: " + key);
    loaded = loaded.crop(*box);
  }
  auto shared = std::make_shared<const platform::Image>(std::move(loaded));
  cache_.emplace(std::pair{key, crop}, shared);
  return shared;
}

}  // namespace levels
