// The start with a damaged data root: a required picture or script that is
// missing or unreadable stops it with a message naming the file and status 1,
// never a crash; an optional horizon picture of the perspective view is only
// logged and done without.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/data_root_copy.hpp"
#include "support/game_run.hpp"

namespace data_root_faults_test {

namespace fs = std::filesystem;

enum class Damage { Remove, Garbage, Folder };

struct Case {
  const char* name;
  const char* file;  // below the data root
  Damage damage;
  int status;
  std::vector<std::string> logged;
};

}  // namespace data_root_faults_test

TEST(DataRootFaults, RequiredFilesStopTheStartOptionalOnesAreDoneWithout) {
  using namespace data_root_faults_test;
  using testing::HasSubstr;
  const Case cases[] = {
      {"no ground picture", "rendering/assets/images/world/surface2.png", Damage::Remove, 1, {"surface2.png"}},
      {"a ground picture that is not a picture", "rendering/assets/images/world/surface2.png", Damage::Garbage, 1,
       {"surface2.png"}},
      {"no sky", "rendering/assets/images/world/horizon_sky.png", Damage::Remove, 1, {"Sky not found: ", "horizon_sky.png"}},
      {"no player picture", "rendering/assets/images/player/idle_left.png", Damage::Remove, 1, {"idle_left.png"}},
      {"a story script that cannot be read", "dialogs/FinalFinal.yarn", Damage::Folder, 1,
       {"Yarn: не удалось прочитать файл: ", "FinalFinal.yarn"}},
      {"a story script that is not UTF-8", "dialogs/FinalFinal.yarn", Damage::Garbage, 1,
       {"Yarn: файл не в кодировке UTF-8: "}},
      {"no mountains", "rendering/assets/images/world/horizon_mountains.png", Damage::Remove, 0,
       {"[HORIZON] Mountains not found: ", "horizon_mountains.png; using grey ridge."}},
      {"no horizon line", "rendering/assets/images/world/horizon_line.png", Damage::Remove, 0,
       {"[HORIZON LINE] Image not found: ", "horizon_line.png; line disabled."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::DataRootCopy root;
    const fs::path path = root.program().parent_path() / c.file;
    ASSERT_TRUE(fs::exists(path)) << path;
    // The copy shares its pictures with the built root: unlink before writing.
    fs::remove(path);
    if (c.damage == Damage::Garbage) test_support::write_text(path, "\xFF\xD8 not what it claims to be \xFF");
    if (c.damage == Damage::Folder) fs::create_directory(path);
    test_support::TempDir app_data;
    const auto run = test_support::run_game({"--headless", "--check", "--renderer", "perspective"}, app_data.path(), {}, root.program());
    EXPECT_EQ(run.process.exit_status, c.status) << run.log;
    for (const auto& text : c.logged) EXPECT_THAT(run.log, HasSubstr(text));
    if (c.status == 1) EXPECT_THAT(run.log, testing::Not(HasSubstr("[LEVEL V3] Loaded:")));
  }
}
