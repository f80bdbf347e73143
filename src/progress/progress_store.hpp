#pragma once
// Where progress is kept: one JSON document per level in a slot that each
// save replaces whole. A save writes a temporary file, forces it to disk and
// renames it over the slot, so a crash at any moment leaves the old document
// or the new one, never a mixture.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/json.hpp"
#include "progress/progress_error.hpp"

namespace progress {

class ProgressStore {
 public:
  // Far above any real save (a few hundred kilobytes); a file past it is
  // not ours, and reading it whole would only cost memory.
  static constexpr std::uintmax_t MAX_BYTES = 33554432;
  // A temporary file this old belongs to a save that was killed before its
  // rename; no live save takes anywhere near as long.
  static constexpr std::chrono::hours STALE_TEMPORARY_AGE{1};

  // The per-user data folder's saves/levels.
  static std::filesystem::path default_root();

  explicit ProgressStore(std::filesystem::path root = default_root());

  const std::filesystem::path& root() const { return root_; }

  // The slot of a level: "<sha256 of the id>.json" below the root, so no id
  // can reach another folder or name a file of its own choosing. A blank id
  // is "Пустой ID уровня". Does not touch the disk.
  std::filesystem::path path(const std::string& level_id) const;

  // Writes the document into the level's slot and returns the slot's path.
  // Faults are "Не удалось сохранить прогресс: …"; the previous slot file
  // is then as it was. A successful save also removes stale temporary files
  // that killed saves left in the root.
  std::filesystem::path save(const std::string& level_id, const platform::Json& document) const;

  // The level's saved document, which is a JSON object. A missing slot is
  // "Для этого уровня ещё нет сохранения. Используйте F5."; any other fault
  // is "Не удалось прочитать прогресс: …". The file is never changed.
  platform::Json load(const std::string& level_id) const;

 private:
  std::filesystem::path root_;
};

}  // namespace progress
