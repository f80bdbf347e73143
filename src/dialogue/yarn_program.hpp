#pragma once
// Yarn scripts compiled into one flat list of instructions. The game accepts a
// small subset of the language: nodes with a title, spoken lines, shortcut
// options grouped by indentation, <<jump Node>> and <<stop>>; the story script
// adds <<if>> blocks and <<set>>/<<declare>> of the four story variables. Every
// fault of a script is found here, when it loads, never in the middle of play.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/story_variables.hpp"

namespace dialogue {

namespace fs = std::filesystem;

enum class Op { Say, Choice, Goto, Jump, Stop, Set, Declare, Test };

// The name of an instruction as it appears in the log and in tests ("say", ...).
const char* op_name(Op op);

struct ChoiceOption {
  std::string text;
  std::size_t target = 0;
  std::string line;  // the line tag ("line:intro_05"), empty when untagged
};

// One instruction; only the fields of its kind are used.
struct Instruction {
  Op op = Op::Stop;
  std::string text;                    // say: the line, speaker prefix included
  std::string line;                    // say: the line tag ("line:intro_05"), empty when untagged
  std::vector<ChoiceOption> options;   // choice
  std::size_t target = 0;              // goto, jump (the node's start), test (when false)
  std::string node;                    // jump
  std::string name;                    // set, declare
  int value = 0;                       // set, declare
  std::string expression;              // test
};

// A line's own text and its tag: "Мак-о: Да. #line:intro_05" is
// {"Мак-о: Да.", "line:intro_05"}. The tag names the line's entry in the
// translation catalogues and survives edits elsewhere in its node.
struct TaggedText {
  std::string text;
  std::string line;
};
TaggedText split_line_tag(std::string_view text);
// A script's bytes with every line tag taken out: what a save's digest is
// taken over, so tagging lines does not turn saves away.
std::string without_line_tags(std::string_view bytes);

class YarnProgram {
 public:
  // The default program: LightHouseV2.yarn then Day3.yarn of the dialogs folder.
  YarnProgram();
  // A program of one file.
  explicit YarnProgram(const fs::path& path);
  // A program of one text, given as the bytes a file would hold.
  static YarnProgram from_text(std::string_view bytes);

  // All nodes of all files, in file order and node order.
  std::vector<Instruction> code;
  // Node title → index in `code` of the node's first instruction.
  std::map<std::string, std::size_t> nodes;

  bool has_node(const std::string& title) const { return nodes.count(title) != 0; }
  // The marker stored with saved dialogues; empty for plain programs.
  const std::string& id() const { return id_; }

  static constexpr const char* DEFAULT_FILES[] = {"LightHouseV2.yarn", "Day3.yarn"};

 protected:
  enum class Grammar { Plain, Story };
  YarnProgram(Grammar grammar, std::string id);

  // Reads a script file (UTF-8, a leading byte-order mark skipped) and
  // compiles its nodes; `source` names it in the log.
  void load_file(const fs::path& path);
  void load_text(std::string_view bytes, const std::string& source);
  // Gives every jump its node's start; called once all files are in.
  void resolve_jumps();

 private:
  Grammar grammar_ = Grammar::Plain;
  std::string id_;
  // For the log: where each node came from, by start index.
  struct NodeOrigin {
    std::size_t start;
    std::string where;
  };
  std::vector<NodeOrigin> origins_;
  std::string where_of(std::size_t index) const;
};

// The campaign's story program: FinalFinal.yarn alone, with the story grammar.
class FinalYarnProgram : public YarnProgram {
 public:
  static constexpr const char* ID = "final_v1";
  static constexpr const char* FILE_NAME = "FinalFinal.yarn";

  FinalYarnProgram();
  explicit FinalYarnProgram(const fs::path& path);
  static FinalYarnProgram from_text(std::string_view bytes);

 private:
  struct Empty {};
  explicit FinalYarnProgram(Empty);
};

}  // namespace dialogue
