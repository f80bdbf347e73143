/*
 * Checks how ProgressStore names, writes, replaces and reads its slot files, working on real files
 * in a temporary folder. Each test gets a fresh fixture whose store root does not exist yet, so a
 * first save also has to create the folders. Refusals are turned into text by progress_fault and
 * compared with the expected message. Effects on disk are checked by comparing the slot's bytes
 * with an earlier copy and by listing the root, which exposes leftover temporary files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "progress/progress_store.hpp"
#include "support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Json;
using progress::ProgressStore;
using testing::HasSubstr;
using testing::StartsWith;

// These prefixes tell a failed load from a failed save. The messages for a blank id and for a slot
// that does not exist carry neither.
const std::string READ_FAILED = "Не удалось прочитать прогресс: ";
const std::string SAVE_FAILED = "Не удалось сохранить прогресс: ";

// Names of everything in a folder.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Turns a ProgressError into its message so that a refusal can be compared as text. Any other
// exception type passes through and fails the test, so callers also prove that the store wraps its
// errors.
template <class Call>
std::string progress_fault(Call&& call) {
  try {
    call();
    return "";
  } catch (const progress::ProgressError& e) {
    return e.what();
  }
}

class ProgressStoreTest : public testing::Test {
 protected:
  // Only the note varies, so two saves of the same level can be told apart. The level_id inside
  // stays "кратер" even when a test saves the document under another id.
  Json document(const std::string& note = "Лунная пыль") const {
    return Json{{"schema", "hollowmere.level_progress"}, {"version", 1}, {"level_id", "кратер"},
                {"player_position", {12.5, 40}}, {"note", note}, {"nested", {{"empty", Json::object()}, {"list", Json::array()}}}};
  }

  // Must be declared before store_, whose initializer builds its root from this folder.
  test_support::TempDir dir_;
  ProgressStore store_{dir_ / "deep" / "saves" / "levels"};
};

TEST_F(ProgressStoreTest, SlotsAreNamedByTheDigestOfTheLevelId) {
  // Digests computed outside the game.
  EXPECT_EQ(store_.path("campaign"), store_.root() / "3dc260b2472062d9c57bd930b02f23831d917b8f3e3234b6d63964a53c31d3aa.json");
  // No id reaches another folder or names its own file.
  EXPECT_EQ(store_.path("Кратер/../x"),
            store_.root() / "26946fc7d11ddd35298d9f4cd2b5ead68bd8f331dd475f929abda79f4cb0dedc.json");
  EXPECT_EQ(store_.path("campaign"), store_.path("campaign"));
  // A trailing space or a change of case gives another slot: ids are not trimmed or folded before
  // hashing.
  EXPECT_NE(store_.path("campaign"), store_.path("campaign "));
  EXPECT_NE(store_.path("a"), store_.path("A"));
  // Naming a slot does not touch the disk.
  EXPECT_FALSE(fs::exists(store_.root()));

  // U+3000 is the ideographic space, so the blank check has to know Unicode whitespace and not
  // just ASCII.
  for (const std::string blank : {"", "   ", "\t\n", "\u3000"}) {
    EXPECT_EQ(progress_fault([&] { store_.path(blank); }), "Пустой ID уровня");
    EXPECT_EQ(progress_fault([&] { store_.save(blank, document()); }), "Пустой ID уровня");
    EXPECT_EQ(progress_fault([&] { store_.load(blank); }), "Пустой ID уровня");
  }
}

TEST_F(ProgressStoreTest, DefaultRootIsBelowTheUserDataFolder) {
  const char* before = std::getenv("LOCALAPPDATA");
  // Copied into a string because setenv may invalidate the pointer from getenv. The optional keeps
  // "was not set" apart from "was set to something", so the environment is put back exactly.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("LOCALAPPDATA", dir_.path().c_str(), 1);
  EXPECT_EQ(ProgressStore().root(), dir_ / "Hollowmere" / "saves" / "levels");
  if (saved) setenv("LOCALAPPDATA", saved->c_str(), 1);
  else unsetenv("LOCALAPPDATA");
}

TEST_F(ProgressStoreTest, SavesReadableJsonAndLoadsItBack) {
  const fs::path slot = store_.save("кратер", document());
  EXPECT_EQ(slot, store_.path("кратер"));
  // Two-space indentation, Cyrillic as it is.
  const std::string text = test_support::read_text(slot);
  // The slot holds exactly the serializer's text, with nothing added before or after it.
  EXPECT_EQ(text, platform::write_json(document(), 2));
  EXPECT_THAT(text, HasSubstr("\n  \"level_id\": \"кратер\",\n"));
  EXPECT_THAT(text, HasSubstr("\"note\": \"Лунная пыль\""));

  const Json loaded = store_.load("кратер");
  EXPECT_EQ(loaded, document());
  EXPECT_EQ(loaded.begin().key(), "schema");  // written order kept

  // A later save replaces the slot whole and leaves nothing else behind.
  store_.save("кратер", document("второй"));
  EXPECT_EQ(store_.load("кратер")["note"], "второй");
  EXPECT_EQ(listing(store_.root()), std::set<std::string>{slot.filename().string()});
}

TEST_F(ProgressStoreTest, TheSizeLimitIsExact) {
  // Size of the document around an empty pad. Each 'x' adds one byte and needs no escaping, so
  // with a frame of 15 bytes padded(20) carries 5 of them and serializes to 20. Asking for fewer
  // bytes than the frame would wrap the unsigned subtraction.
  const std::size_t frame = platform::write_json(Json{{"pad", ""}}, 2).size();
  auto padded = [&](std::size_t bytes) { return Json{{"pad", std::string(bytes - frame, 'x')}}; };

  store_.save("big", padded(ProgressStore::MAX_BYTES));
  const std::string exact = test_support::read_text(store_.path("big"));
  ASSERT_EQ(exact.size(), ProgressStore::MAX_BYTES);
  EXPECT_EQ(store_.load("big")["pad"].get_ref<const std::string&>().size(), ProgressStore::MAX_BYTES - frame);

  EXPECT_EQ(progress_fault([&] { store_.save("big", padded(ProgressStore::MAX_BYTES + 1)); }),
            SAVE_FAILED + "Сохранение слишком велико");
  // Compared inside EXPECT_TRUE so that a failure does not print both texts, which are as long as
  // the limit.
  EXPECT_TRUE(test_support::read_text(store_.path("big")) == exact);
  EXPECT_EQ(listing(store_.root()).size(), 1u);

  // Trailing whitespace is still valid JSON, so the extra byte is the only reason left to refuse
  // the file.
  test_support::write_text(store_.path("big"), exact + " ");
  EXPECT_EQ(progress_fault([&] { store_.load("big"); }), READ_FAILED + "Сохранение слишком велико");
}

TEST_F(ProgressStoreTest, AFailedSaveLeavesTheOldSlotAndNoTemporaryFile) {
  const fs::path slot = store_.save("кратер", document());
  const std::string before = test_support::read_text(slot);
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const struct {
    Json document;
    std::string message;
  } cases[] = {
      {{{"a", {1, nan}}}, SAVE_FAILED + "Недопустимое число: NaN"},
      {{{"a", {{"b", inf}}}}, SAVE_FAILED + "Недопустимое число: Infinity"},
      {{{"a", -inf}}, SAVE_FAILED + "Недопустимое число: -Infinity"},
  };
  // The bad number sits in an array, in a nested object and at the top level, so the check has to
  // reach every depth.
  for (const auto& c : cases) {
    EXPECT_EQ(progress_fault([&] { store_.save("кратер", c.document); }), c.message);
    EXPECT_TRUE(test_support::read_text(slot) == before);
  }
  // Text that is not UTF-8 cannot be written either.
  EXPECT_THAT(progress_fault([&] { store_.save("кратер", Json{{"a", "\xFF"}}); }), StartsWith(SAVE_FAILED));
  EXPECT_TRUE(test_support::read_text(slot) == before);
  EXPECT_EQ(listing(store_.root()), std::set<std::string>{slot.filename().string()});

  // The rename itself fails: the slot's name is taken by a folder.
  const fs::path blocked = store_.path("занят");
  // The inner folder keeps the blocking one from being empty; its survival shows that the save did
  // not clear the way for itself.
  fs::create_directories(blocked / "inside");
  EXPECT_THAT(progress_fault([&] { store_.save("занят", document()); }), StartsWith(SAVE_FAILED));
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_EQ(listing(store_.root()), (std::set<std::string>{slot.filename().string(), blocked.filename().string()}));

  // The folder cannot be made: a file stands where it would go.
  test_support::write_text(dir_ / "plain", "file");
  EXPECT_THAT(progress_fault([&] { ProgressStore(dir_ / "plain" / "levels").save("кратер", document()); }),
              StartsWith(SAVE_FAILED));
}

TEST_F(ProgressStoreTest, ASaveSweepsOnlyStaleTemporaryFiles) {
  // Matches the temporary name and is made old below, so being a folder is all that spares it from
  // the sweep.
  fs::create_directories(store_.root() / "progress_folder.tmp");
  // One minute past the threshold, so these entries are already stale when the save runs.
  const auto long_ago = fs::file_time_type::clock::now() - ProgressStore::STALE_TEMPORARY_AGE - std::chrono::minutes(1);
  // Each survivor misses one condition: progress_recent.tmp is too young, other.tmp lacks the
  // prefix and progress_killed.json lacks the suffix. Only progress_killed.tmp meets them all and
  // goes.
  for (const std::string name : {"progress_killed.tmp", "progress_recent.tmp", "other.tmp", "progress_killed.json"}) {
    test_support::write_text(store_.root() / name, "left");
    if (name != "progress_recent.tmp") fs::last_write_time(store_.root() / name, long_ago);
  }
  fs::last_write_time(store_.root() / "progress_folder.tmp", long_ago);
  const fs::path slot = store_.save("кратер", document());
  // A recent one may belong to a save still running in another process.
  EXPECT_EQ(listing(store_.root()), (std::set<std::string>{slot.filename().string(), "progress_recent.tmp", "other.tmp",
                                                          "progress_killed.json", "progress_folder.tmp"}));
}

TEST_F(ProgressStoreTest, BadSlotFilesAreRefusedAndLeftAsTheyWere) {
  using namespace std::string_literals;
  const std::string good = platform::write_json(document(), 2);
  // The s suffix keeps the zero bytes; built from a plain literal, the string would end at the
  // first one.
  const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;
  // Each case is written over the same slot. "corrupted" swaps the single byte at offset 40, and
  // "array" wraps a good document to show that the top level must be an object. "oversized" is
  // MAX_BYTES - 1 spaces plus "{}", one byte over the limit yet otherwise valid JSON.
  const struct {
    std::string name;
    std::string bytes;
    std::string message;  // exact, or the start when it ends in "…"
  } cases[] = {
      {"empty", "", READ_FAILED + "Invalid JSON…"},
      {"truncated", good.substr(0, good.size() / 2), READ_FAILED + "Invalid JSON…"},
      {"corrupted", good.substr(0, 40) + "\xFF" + good.substr(41), READ_FAILED + "File is not valid UTF-8…"},
      {"foreign picture", png, READ_FAILED + "File is not valid UTF-8…"},
      {"byte-order mark", "\xEF\xBB\xBF" + good, READ_FAILED + "Byte-order mark is not allowed…"},
      {"NaN", R"({"a": [1, NaN]})", READ_FAILED + "Недопустимое число: NaN"},
      {"Infinity", R"({"a": Infinity})", READ_FAILED + "Недопустимое число: Infinity"},
      {"-Infinity", R"({"a": {"b": -Infinity}})", READ_FAILED + "Недопустимое число: -Infinity"},
      // Not values: these are plain syntax faults.
      {"-NaN", R"({"a": -NaN})", READ_FAILED + "Invalid JSON…"},
      {"NaN key", R"({NaN: 1})", READ_FAILED + "Invalid JSON…"},
      {"overflow", R"({"a": 1e400})", READ_FAILED + "Invalid JSON…"},
      {"array", "[" + good + "]", READ_FAILED + "Некорректный документ прогресса"},
      {"number", "42", READ_FAILED + "Некорректный документ прогресса"},
      {"null", "null", READ_FAILED + "Некорректный документ прогресса"},
      {"deep", std::string(300, '[') + std::string(300, ']'), READ_FAILED + "JSON nesting deeper…"},
      {"oversized", std::string(ProgressStore::MAX_BYTES - 1, ' ') + "{}", READ_FAILED + "Сохранение слишком велико"},
  };
  // Nothing has been saved in this test, so the root has to be made by hand before a slot can be
  // written.
  fs::create_directories(store_.root());
  const fs::path slot = store_.path("кратер");
  for (const auto& c : cases) {
    test_support::write_text(slot, c.bytes);
    const std::string fault = progress_fault([&] { store_.load("кратер"); });
    // The mark is several bytes long in UTF-8, so its whole length is cut off before the prefix is
    // compared.
    if (c.message.ends_with("…"))
      EXPECT_THAT(fault, StartsWith(c.message.substr(0, c.message.size() - std::string("…").size()))) << c.name;
    else
      EXPECT_EQ(fault, c.message) << c.name;
    // A refused load must not repair, rename or delete the file, so the player's data stays there
    // to be examined.
    EXPECT_TRUE(test_support::read_text(slot) == c.bytes) << c.name;
    EXPECT_EQ(listing(store_.root()), std::set<std::string>{slot.filename().string()}) << c.name;
  }

  fs::remove(slot);
  EXPECT_EQ(progress_fault([&] { store_.load("кратер"); }), "Для этого уровня ещё нет сохранения. Используйте F5.");
  // A folder under the slot's name counts as a read failure, not as a missing save.
  fs::create_directory(slot);
  EXPECT_THAT(progress_fault([&] { store_.load("кратер"); }), StartsWith(READ_FAILED));
}

}  // namespace
