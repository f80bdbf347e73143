// The English edition: the catalogue covers every script line and nothing
// else, each translation fits the box that shows it, and a conversation
// switches language at once and is saved the same in either language.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "core/asset_paths.hpp"
#include "core/translation.hpp"
#include "dialogue/yarn_program.hpp"
#include "test_paths.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "support/language_guard.hpp"
#include "ui/dialog_panel.hpp"
#include "ui/skin.hpp"

namespace fs = std::filesystem;

// Named, not anonymous: the folder's tests are compiled as one unit.
namespace english_edition {

const fs::path SOURCE_ROOT = HOLLOWMERE_SOURCE_DIR;
const fs::path CATALOGUE = SOURCE_ROOT / "data" / "locale" / "en.po";
constexpr const char* HOW_TO_MEND = "run python3 scripts/catalogue.py, then translate the entry in data/locale/en.po";

// Each script with the grammar the game reads it in.
struct Script {
  const char* file;
  bool story;
};
constexpr Script SCRIPTS[] = {
    {"FinalFinal.yarn", true}, {"Radio.yarn", true}, {"LightHouseV2.yarn", false}, {"Day3.yarn", false}};

// A line the player reads: its tag, its spoken source and where it is.
struct ScriptLine {
  std::string tag, source, where;
  bool answer = false;
};

std::vector<ScriptLine> script_lines() {
  std::vector<ScriptLine> out;
  for (const Script& script : SCRIPTS) {
    const fs::path path = SOURCE_ROOT / "data" / "dialogs" / script.file;
    const dialogue::YarnProgram program =
        script.story ? dialogue::FinalYarnProgram(path) : dialogue::YarnProgram(path);
    for (const auto& ins : program.code) {
      if (ins.op == dialogue::Op::Say) {
        // The catalogue holds what is said, the speaker's name apart.
        const auto turns = ui::parse_dialog_turns(ins.text);
        out.push_back({ins.line, turns.empty() ? "" : turns.front().text, std::string(script.file) + ": " + ins.text});
      }
      for (const auto& option : ins.options)
        out.push_back({option.line, option.text, std::string(script.file) + ": -> " + option.text, true});
    }
  }
  return out;
}

std::vector<text::CatalogueEntry> english() { return text::read_catalogue(platform::read_file(CATALOGUE)); }

// The game's own dialogue face, as the box measures it in play.
ui::FontHandle dialogue_face(int size) { return ui::make_font(size, ui::FontRole::Dialog); }

// The text sizes the player may choose, as a scale of the fonts; a new size
// is one more row here.
constexpr double TEXT_SCALES[] = {1.0};

}  // namespace english_edition

using namespace english_edition;

TEST(EnglishCatalogue, EveryScriptLineHasItsCurrentEntryAndEveryEntryALine) {
  std::map<std::string, const text::CatalogueEntry*> by_tag;
  const auto entries = english();
  for (const auto& entry : entries) {
    EXPECT_FALSE(entry.fuzzy) << "a fuzzy entry is not shown: «" << entry.source << "»; check its translation";
    EXPECT_FALSE(entry.translation.empty()) << "untranslated: «" << entry.source << "»; " << HOW_TO_MEND;
    if (!entry.context.empty()) by_tag[entry.context] = &entry;
  }
  std::set<std::string> used;
  for (const auto& line : script_lines()) {
    ASSERT_FALSE(line.tag.empty()) << line.where << "\n  has no #line: tag; " << HOW_TO_MEND;
    EXPECT_TRUE(used.insert(line.tag).second) << "the tag " << line.tag << " is on two lines";
    const auto found = by_tag.find(line.tag);
    if (found == by_tag.end()) {
      ADD_FAILURE() << "no English entry for " << line.tag << ": " << line.where << "\n  " << HOW_TO_MEND;
      continue;
    }
    EXPECT_EQ(found->second->source, line.source)
        << "the entry for " << line.tag << " was written for another text of the line; " << HOW_TO_MEND;
  }
  for (const auto& [tag, entry] : by_tag)
    EXPECT_TRUE(used.count(tag)) << "no script line uses the entry " << tag << " «" << entry->source
                                 << "»; run python3 scripts/catalogue.py to drop it";
}

// The code's texts, the levels' and the presets' are checked by the same
// script the translators run: it lists what is new, changed or unused.
TEST(EnglishCatalogue, IsInStepWithTheCodeAndTheShippedLevels) {
  const std::string command = "python3 " + (SOURCE_ROOT / "scripts" / "catalogue.py").string() + " --check 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "see the lines above; " << HOW_TO_MEND;
}

// A translated line may not need a smaller font or a taller box than the
// Russian it stands for, at every text size: the box grows and the font
// shrinks for long lines, and what fits in Russian fits the screen.
TEST(EnglishCatalogue, EveryLineAndAnswerFitsTheDialogueBoxAsTheRussianDoes) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::set<std::string> answers;
  for (const auto& line : script_lines())
    if (line.answer) answers.insert(line.tag);
  for (const double scale : TEXT_SCALES) {
    const ui::DialogFonts fonts = [scale](int size) { return dialogue_face(int(size * scale + 0.5)); };
    for (const auto& entry : english()) {
      if (entry.context.empty()) continue;
      const auto russian = ui::layout_dialog(1280, 720, entry.source, {}, fonts);
      const auto shown = ui::layout_dialog(1280, 720, entry.translation, {}, fonts);
      EXPECT_GE(shown.font_size, std::min(russian.font_size, ui::DialogLayout::MAX_FONT_SIZE))
          << entry.context << " at scale " << scale << ": " << entry.translation;
      EXPECT_LE(shown.box.h, russian.box.h) << entry.context << " at scale " << scale;
      if (!answers.count(entry.context)) continue;
      // An answer: in its column of the box, no more lines than the Russian.
      const auto as_answer = ui::layout_dialog(1280, 720, "…", {entry.translation}, fonts);
      const auto russian_answer = ui::layout_dialog(1280, 720, "…", {entry.source}, fonts);
      EXPECT_LE(as_answer.option_lines.front().size(), russian_answer.option_lines.front().size())
          << entry.context << " as an answer at scale " << scale;
    }
  }
}

class EnglishConversation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  ui::DialogPanel make() { return ui::DialogPanel(nullptr, [this] { return now; }, ui::DialogFonts(dialogue_face)); }
  std::shared_ptr<const dialogue::YarnProgram> story = std::make_shared<const dialogue::FinalYarnProgram>();
  double now = 100.0;
};

TEST_F(EnglishConversation, SwitchingMidLineShowsTheSameLineInTheOtherLanguageAtOnce) {
  ui::DialogPanel panel = make();
  panel.open_yarn("Intro", {}, story);
  panel.update(0.4);  // fourteen letters typed
  ASSERT_EQ(panel.turns().front().line, "line:story_intro_01");
  EXPECT_EQ(panel.page_text().rfind("Тессарил, говорит Центр.", 0), 0u) << panel.page_text();
  const double typed = panel.typed();
  {
    fixtures::LanguageGuard english(text::Language::English);
    panel.update(0.0);
    EXPECT_EQ(panel.page_text().rfind("Tessaril, this is Centre.", 0), 0u) << panel.page_text();
    EXPECT_EQ(panel.typed(), typed) << "the line goes on where it was";
    EXPECT_EQ(panel.turns().front().text.rfind("Тессарил", 0), 0u) << "the turn keeps its Russian source";
  }
  panel.update(0.0);
  EXPECT_EQ(panel.page_text().rfind("Тессарил, говорит Центр.", 0), 0u);
}

// A save made in Russian in the middle of a line continues at that line in
// English and back; a typed count longer than the shown line is cut to it.
TEST_F(EnglishConversation, ASaveMidLineLoadsMidLineInTheOtherLanguage) {
  ui::DialogPanel russian = make();
  russian.open_yarn("Intro", {}, story);
  russian.next_phrase();
  russian.next_phrase();  // the second line, then ten letters of it
  russian.update(10.0 / ui::DialogPanel::SPEED);
  platform::Json saved = russian.to_data();
  EXPECT_EQ(saved["turns"][0]["text"], "Слышим хорошо, Центр. Утро было бы добрым, если бы не рециркулятор.")
      << "saves hold the Russian source";
  {
    fixtures::LanguageGuard english(text::Language::English);
    ui::DialogPanel loaded = make();
    loaded.restore(saved, nullptr, story);
    EXPECT_EQ(loaded.page_text().rfind("Loud and clear, Centre.", 0), 0u) << loaded.page_text();
    EXPECT_DOUBLE_EQ(loaded.typed(), 10.0);
    EXPECT_EQ(loaded.to_data()["turns"], saved["turns"]) << "saved again in English, the same";

    saved["visible"] = 10000.0;
    loaded.restore(saved, nullptr, story);
    EXPECT_EQ(loaded.typed(), double(loaded.page_length())) << "clamped to the English line";
    EXPECT_TRUE(loaded.fully_typed());
  }
  ui::DialogPanel back = make();
  back.restore(saved, nullptr, story);
  EXPECT_EQ(back.typed(), double(back.page_length())) << "clamped to the Russian line";
  EXPECT_EQ(back.page_text().rfind("Слышим хорошо", 0), 0u);
}

TEST_F(EnglishConversation, AnswersAndSpeakersAreShownInTheLanguageOfTheMoment) {
  fixtures::LanguageGuard english(text::Language::English);
  ui::DialogPanel panel = make();
  panel.open_yarn("Intro", {}, story);
  while (panel.choices().empty() && panel.next_phrase()) {
  }
  ASSERT_EQ(panel.choices().size(), 2u);
  EXPECT_EQ(ui::shown_text(panel.choices()[0]), "We'll take Centre's route.");
  EXPECT_EQ(panel.choices()[0].text, "Пойдём по маршруту Центра.");
  EXPECT_EQ(panel.layout().option_lines[0].front(), "1. We'll take Centre's route.");
  EXPECT_EQ(ui::shown_speaker("Мак-о"), "Mak-O");
}
