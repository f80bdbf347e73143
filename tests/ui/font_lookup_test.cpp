/*
 * Checks how a font is found for a role, kept and measured. A lookup goes through a folder's files
 * in name order, takes the first whose normalised name contains the role's family and which has
 * Cyrillic letters, and otherwise falls back to an installed font. The tests copy real fonts under
 * made-up names into temporary folders and compare the path of the font that comes back, so the
 * name decides and not the face inside. Tests that need fonts a machine may lack, or lack of fonts
 * it may have, skip themselves.
 */
#include <gtest/gtest.h>

#include "ui/skin.hpp"
#include "ui_fixtures.hpp"

using ui::FontRole;
using ui_fixtures::dejavu;
using ui_fixtures::TempDir;

namespace {

// Letters and digits stay, in lower case for Cyrillic too, while spaces, hyphens and underscores
// go. File names and family names thus compare equal however they are written.
TEST(FontName, NormalisesCaseAndDropsPunctuation) {
  const struct {
    const char* name;
    const char* normal;
  } cases[] = {
      {"HermesRough", "hermesrough"},
      {"Hermes Rough-Bold_2", "hermesroughbold2"},
      {"DejaVu Sans Mono", "dejavusansmono"},
      {"Шрифт Ё", "шрифтё"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::normalise_font_name(c.name), c.normal) << c.name;
}

TEST(FontLookup, FolderFileIsChosenWhenItsNameContainsTheFamily) {
  // The copy is DejaVu Sans Mono so it cannot be mistaken for the Sans
  // fallback the static role would otherwise get.
  const struct {
    // "01_HERMES_ROUGH_v2.Ttf" normalises to a name containing "hermesrough", so a prefix or
    // suffix does no harm, while "Hermes.ttf" holds only half the family. The extension may be in
    // any case but has to come last, which rules out ".ttf.bak". The static role looks for
    // HermesRough, the dialogue role for CourierRough.
    const char* file;
    FontRole role;
    bool chosen;
  } cases[] = {
      {"HermesRough.ttf", FontRole::Static, true},
      {"hermes-rough Bold.OTF", FontRole::Static, true},
      {"01_HERMES_ROUGH_v2.Ttf", FontRole::Static, true},
      {"HermesRough.ttf.bak", FontRole::Static, false},
      {"Hermes.ttf", FontRole::Static, false},
      {"CourierRough.ttf", FontRole::Static, false},
      {"CourierRough.ttf", FontRole::Dialog, true},
      {"HermesRough.ttf", FontRole::Dialog, false},
  };
  const auto mono = dejavu("DejaVu Sans Mono");
  for (const auto& c : cases) {
    // A new folder each time, so the one file in it is the only candidate.
    TempDir dir;
    const auto copy = dir.add(mono, c.file);
    const auto font = ui::find_font(dir.path(), 22, c.role);
    // Compares two booleans, so a case fails both when a wrong file is taken and when a right one
    // is passed over.
    EXPECT_EQ(font->file() == copy, c.chosen) << c.file << " got " << font->file();
    EXPECT_EQ(font->point_size(), 22);
  }
}

TEST(FontLookup, CandidatesAreTriedInNameOrder) {
  TempDir dir;
  dir.add(dejavu("DejaVu Sans"), "b-HermesRough.ttf");
  // Added second on purpose: picking it shows that the name decides, not the order in which the
  // files were created.
  const auto first = dir.add(dejavu("DejaVu Serif"), "a-HermesRough.ttf");
  dir.add(dejavu("DejaVu Sans Mono"), "c-HermesRough.ttf");
  EXPECT_EQ(ui::find_font(dir.path(), 18, FontRole::Static)->file(), first);
}

TEST(FontLookup, CandidateWithoutCyrillicIsSkippedWithALogLine) {
  const auto latin = ui_fixtures::latin_only_font();
  if (!latin) GTEST_SKIP() << "no Latin-only font installed on this machine";
  TempDir dir;
  // The prefixes A and B make the Latin-only file come first, so it has to be examined and refused
  // before the good one is reached.
  dir.add(*latin, "A_HermesRough.otf");
  const auto good = dir.add(dejavu("DejaVu Sans Mono"), "B_HermesRough.ttf");
  testing::internal::CaptureStdout();
  const auto font = ui::find_font(dir.path(), 22, FontRole::Static);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(font->file(), good);
  EXPECT_NE(log.find("[FONT] No Cyrillic coverage: A_HermesRough.otf\n"), std::string::npos) << log;
}

TEST(FontLookup, OnlyLatinCandidateFallsBackToAnInstalledFontThatWritesRussian) {
  const auto latin = ui_fixtures::latin_only_font();
  if (!latin) GTEST_SKIP() << "no Latin-only font installed on this machine";
  TempDir dir;
  dir.add(*latin, "HermesRough.otf");
  // Keeps the lookup's log out of the test's own output; the text is dropped below.
  testing::internal::CaptureStdout();
  const auto font = ui::find_font(dir.path(), 22, FontRole::Static);
  testing::internal::GetCapturedStdout();
  // The folder's only file matches by name but cannot write Russian, so the answer has to come
  // from elsewhere, and it must cover the Cyrillic probe itself.
  EXPECT_NE(font->file().parent_path(), dir.path());
  EXPECT_TRUE(font->provides_all(ui::CYRILLIC_PROBE));
}

TEST(FontLookup, EmptyOrMissingFolderFallsBackToDejaVuByRole) {
  // Expected faces on our machines; a machine with Arial or Courier New
  // installed legitimately picks those first.
  if (platform::find_system_font("arial") || platform::find_system_font("couriernew") ||
      platform::find_system_font("HermesRough") || platform::find_system_font("CourierRough"))
    GTEST_SKIP() << "an earlier fallback is installed";
  TempDir dir;
  const struct {
    std::filesystem::path folder;
    FontRole role;
    const char* file;
  } cases[] = {
      {dir.path(), FontRole::Static, "DejaVuSans.ttf"},
      {dir.path(), FontRole::Dialog, "DejaVuSansMono.ttf"},
      {dir.path() / "missing", FontRole::Static, "DejaVuSans.ttf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::find_font(c.folder, 20, c.role)->file().filename(), c.file) << c.folder;
}

// The cache drops the entry unused for longest. Handles are compared here, not faces, so equality
// means the same cached font came back.
TEST(FontCache, SameSizeAndRoleShareOneFontUntilPushedOut) {
  const auto first = ui::make_font(11, FontRole::Static);
  EXPECT_EQ(ui::make_font(11, FontRole::Static), first);
  EXPECT_NE(ui::make_font(11, FontRole::Dialog), first);
  EXPECT_EQ(ui::make_font(11, FontRole::Static)->point_size(), 11);

  // 31 more entries keep it (it was just used); one more after that would
  // not, unless it is used again in between.
  for (int size = 40; size < 40 + int(ui::FONT_CACHE_LIMIT) - 2; ++size) ui::make_font(size);
  EXPECT_EQ(ui::make_font(11, FontRole::Static), first);
  // A full LIMIT of new sizes, with size 11 not asked for in between, leaves it no room.
  for (int size = 80; size < 80 + int(ui::FONT_CACHE_LIMIT); ++size) ui::make_font(size);
  EXPECT_NE(ui::make_font(11, FontRole::Static), first);
}

TEST(FontMeasure, CyrillicTextHasGlyphsAndWidth) {
  const auto font = platform::Font::open(dejavu("DejaVu Sans"), 22);
  EXPECT_TRUE(font->provides_all("Ёж «ёлка» — ↑ ↓"));
  const auto one = font->measure("Ж"), three = font->measure("ЖЖЖ");
  EXPECT_GT(one.w, 0);
  // Two pixels of slack, as rounding or spacing between letters may keep three letters from
  // measuring exactly three times one.
  EXPECT_NEAR(three.w, 3 * one.w, 2);
  EXPECT_EQ(font->measure("").w, 0);
  const auto surface = font->render("Ёж", {255, 255, 255, 255});
  ASSERT_TRUE(surface.valid());
  // Layout relies on this match: text is placed by its measured width and then drawn at its
  // rendered one.
  EXPECT_EQ(surface.width(), font->measure("Ёж").w);
  // Empty text measures 0 and gives no usable surface, so a caller has to check `valid()` before
  // drawing.
  EXPECT_FALSE(font->render("", {255, 255, 255, 255}).valid());
}

}  // namespace
