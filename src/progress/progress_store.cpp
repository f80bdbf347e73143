/*
 * Keeps each level's progress document in its own file and reports storage faults as ProgressError
 * with Russian text. save and load both find the file through path, so the level id and the root
 * folder are all they need to agree on. save serialises and measures the document before it
 * touches the disk, and sweeps up old temporary files once the new slot is in place.
 */
#include "progress/progress_store.hpp"

#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace progress {

namespace fs = std::filesystem;

namespace {

const std::string SAVE_FAILED = "Не удалось сохранить прогресс: ";
const std::string READ_FAILED = "Не удалось прочитать прогресс: ";
const std::string TOO_LARGE = "Сохранение слишком велико";
const std::string NOT_A_NUMBER = "Недопустимое число: ";
// atomic_write is given this pair and the sweep recognises files by it, so both must go on using
// the same two strings.
const std::string TEMPORARY_PREFIX = "progress_";
const std::string TEMPORARY_SUFFIX = ".tmp";

// Removes temporary files of the store's naming older than `age`. Best
// effort: a file that cannot be removed stays until a later save.
void remove_stale_temporaries(const fs::path& root, std::chrono::hours age) {
  std::error_code ec;
  // With an age of one hour, a sweep at 12:00 removes a file last written at 10:30 and leaves one
  // from 11:30, which a running save may still own.
  const auto cutoff = fs::file_time_type::clock::now() - age;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(TEMPORARY_PREFIX) || !name.ends_with(TEMPORARY_SUFFIX)) continue;
    std::error_code entry_ec;
    // The regular-file test follows links, so links need a test of their own to be left alone.
    if (!it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
    const auto written = fs::last_write_time(it->path(), entry_ec);
    if (!entry_ec && written < cutoff) fs::remove(it->path(), entry_ec);
  }
}

}  // namespace

fs::path ProgressStore::default_root() { return platform::user_data_dir() / "saves" / "levels"; }

ProgressStore::ProgressStore(fs::path root) : root_(std::move(root)) {}

fs::path ProgressStore::path(const std::string& level_id) const {
  require(!platform::is_blank(level_id), "Пустой ID уровня");
  return root_ / (platform::sha256_hex(level_id) + ".json");
}

fs::path ProgressStore::save(const std::string& level_id, const platform::Json& document) const {
  // Outside the try, so a blank id keeps its own message without the save-failure prefix.
  const fs::path slot = path(level_id);
  try {
    std::string bytes;
    try {
      bytes = platform::write_json(document, 2);
    } catch (const platform::JsonConstantError& e) {
      // Thrown inside the outer try, so the handler below puts the save-failure prefix in front;
      // the size check works the same way.
      throw ProgressError(NOT_A_NUMBER + e.constant());
    }
    require(bytes.size() <= MAX_BYTES, TOO_LARGE);
    fs::create_directories(root_);
    platform::atomic_write(slot, bytes, TEMPORARY_PREFIX, TEMPORARY_SUFFIX);
  } catch (const std::exception& e) {
    throw ProgressError(SAVE_FAILED + e.what());
  }
  remove_stale_temporaries(root_, STALE_TEMPORARY_AGE);
  return slot;
}

platform::Json ProgressStore::load(const std::string& level_id) const {
  const fs::path slot = path(level_id);
  try {
    platform::Json document = platform::load_json_file(slot, /*skip_bom=*/false, platform::MAX_JSON_DEPTH, MAX_BYTES);
    // This fault ends in the last handler below, which adds the read-failure prefix to its text.
    require(document.is_object(), "Некорректный документ прогресса");
    return document;
  } catch (const platform::MissingFileError&) {
    throw ProgressError("Для этого уровня ещё нет сохранения. Используйте F5.");
  } catch (const platform::FileTooLargeError&) {
    throw ProgressError(READ_FAILED + TOO_LARGE);
  } catch (const platform::JsonConstantError& e) {
    throw ProgressError(READ_FAILED + NOT_A_NUMBER + e.constant());
  } catch (const std::exception& e) {
    throw ProgressError(READ_FAILED + e.what());
  }
}

}  // namespace progress
