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

}  // namespace

fs::path ProgressStore::default_root() { return platform::user_data_dir() / "saves" / "levels"; }

ProgressStore::ProgressStore(fs::path root) : root_(std::move(root)) {}

fs::path ProgressStore::path(const std::string& level_id) const {
  require(!platform::is_blank(level_id), "Пустой ID уровня");
  return root_ / (platform::sha256_hex(level_id) + ".json");
}

fs::path ProgressStore::save(const std::string& level_id, const platform::Json& document) const {
  const fs::path slot = path(level_id);
  try {
    std::string bytes;
    try {
      bytes = platform::write_json(document, 2);
    } catch (const platform::JsonConstantError& e) {
      throw ProgressError(NOT_A_NUMBER + e.constant());
    }
    require(bytes.size() <= MAX_BYTES, TOO_LARGE);
    fs::create_directories(root_);
    platform::atomic_write(slot, bytes, "progress_", ".tmp");
  } catch (const std::exception& e) {
    throw ProgressError(SAVE_FAILED + e.what());
  }
  return slot;
}

platform::Json ProgressStore::load(const std::string& level_id) const {
  const fs::path slot = path(level_id);
  try {
    platform::Json document = platform::load_json_file(slot, /*skip_bom=*/false, platform::MAX_JSON_DEPTH, MAX_BYTES);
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
