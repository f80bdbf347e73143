// Every reader of outside JSON refuses the hostile inputs with a message an
// author can act on, whichever of its files they arrive in; the Yarn loader
// does the same for a script that is not UTF-8.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dialogue/yarn_program.hpp"
#include "game/music.hpp"
#include "levels/level_format.hpp"
#include "levels/object_presets.hpp"
#include "progress/progress_store.hpp"
#include "support/error_text.hpp"
#include "support/process_runner.hpp"

namespace outside_data_test {

namespace fs = std::filesystem;
using namespace std::string_literals;

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A reader handed a file it must take from disk; returns its refusal.
struct Reader {
  const char* name;
  std::function<std::string(const test_support::TempDir&, const std::string&, std::uintmax_t)> refusal;
};

// Writes `bytes` to `path`; a nonzero `grow_to` then extends the file (with
// holes, so the test costs no disk) to that many bytes.
void place(const fs::path& path, const std::string& bytes, std::uintmax_t grow_to) {
  write_bytes(path, bytes);
  if (grow_to) fs::resize_file(path, grow_to);
}

const Reader READERS[] = {
    {"level document",
     [](const test_support::TempDir& dir, const std::string& bytes, std::uintmax_t grow_to) {
       place(dir / "x.level.json", bytes, grow_to);
       return test_support::error_of([&] { levels::load_level(dir / "x.level.json"); });
     }},
    {"progress document",
     [](const test_support::TempDir& dir, const std::string& bytes, std::uintmax_t grow_to) {
       const progress::ProgressStore store(dir.path());
       place(store.path("level"), bytes, grow_to);
       return test_support::error_of([&] { store.load("level"); });
     }},
    {"object presets",
     [](const test_support::TempDir& dir, const std::string& bytes, std::uintmax_t grow_to) {
       place(dir / "object_presets.json", bytes, grow_to);
       return test_support::error_of([&] { levels::load_object_presets(dir / "object_presets.json"); });
     }},
};

}  // namespace outside_data_test

TEST(OutsideData, EveryJsonReaderRefusesHostileInput) {
  using namespace outside_data_test;
  const struct {
    const char* name;
    std::string bytes;
    std::uintmax_t grow_to;
    // What the message must say; the progress store words some in Russian.
    std::string says, progress_says;
  } cases[] = {
      {"nesting bomb", std::string(100000, '['), 0, "JSON nesting deeper than 256 levels", ""},
      {"100 MB file", "{\"version\": 1, \"pad\": \"", 100u << 20, "File too large", "Сохранение слишком велико"},
      {"invalid UTF-8", "{\"version\": 1, \"name\": \"Lu\xFF\xFEr\"}", 0, "File is not valid UTF-8", ""},
      {"NaN literal", "{\"version\": NaN}", 0, "the constant NaN is not a JSON number", "Недопустимое число: NaN"},
      {"NaN in an array", "{\"version\": 1, \"position\": [1, NaN]}", 0, "the constant NaN is not a JSON number",
       "Недопустимое число: NaN"},
      {"beyond the double range", "{\"version\": 1e999}", 0, "line 1, column 13: number out of range", ""},
      {"NUL byte", "{\"version\": 1}\n\0{}"s, 0, "line 2, column 1: NUL byte", ""},
  };
  for (const auto& reader : READERS) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(reader.name) + ": " + c.name);
      test_support::TempDir dir;
      const std::string message = reader.refusal(dir, c.bytes, c.grow_to);
      const bool store = std::string(reader.name) == "progress document";
      const std::string& expected = store && !c.progress_says.empty() ? c.progress_says : c.says;
      EXPECT_NE(message.find(expected), std::string::npos) << message;
      if (store) EXPECT_EQ(message.rfind("Не удалось прочитать прогресс: ", 0), 0u) << message;
    }
  }
}

TEST(OutsideData, TheMusicSettingsIgnoreHostileInput) {
  using namespace outside_data_test;
  // Each would give 0.8 were it read: ignoring it leaves the default.
  const struct {
    const char* name;
    std::string bytes;
    std::uintmax_t grow_to;
  } cases[] = {
      {"nesting bomb", "{\"volume\": 0.8, \"x\": " + std::string(100000, '['), 0},
      {"100 MB file", "{\"volume\": 0.8, \"pad\": \"", 100u << 20},
      {"invalid UTF-8", "{\"volume\": 0.8, \"name\": \"Lu\xFF\xFEr\"}", 0},
      {"NaN", "{\"volume\": NaN}", 0},
      {"beyond the double range", "{\"volume\": 1e999}", 0},
      {"NUL byte", "{\"volume\": 0.8}\n\0{}"s, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    place(dir / "music_settings.json", c.bytes, c.grow_to);
    EXPECT_FALSE(game::read_music_volume(dir / "music_settings.json").has_value());
  }
}

TEST(OutsideData, YarnLoaderRefusesScriptsThatAreNotUtf8) {
  using outside_data_test::write_bytes;
  test_support::TempDir dir;
  const std::string script = "title: Intro\n---\nКапитан: Пр\xD0\n===\n";
  write_bytes(dir / "broken.yarn", script);
  const std::string expected = "Yarn: файл не в кодировке UTF-8: ";
  for (const auto& message :
       {test_support::error_of([&] { dialogue::YarnProgram program(dir / "broken.yarn"); }),
        test_support::error_of([&] { dialogue::FinalYarnProgram program(dir / "broken.yarn"); }),
        test_support::error_of([&] { dialogue::YarnProgram::from_text(script); })}) {
    EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
  }
}
