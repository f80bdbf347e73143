/*
 * Steps through a compiled program one instruction at a time and saves or restores the position.
 * The caller repeats next() until it returns null, and answers a returned choice with choose()
 * before going on. The program is shared and constant; the position, variables, visited nodes and
 * awaited choice belong to each dialogue. restore() builds an ordinary dialogue first and then
 * overwrites its position with the checked saved one.
 */
#include "dialogue/yarn_dialogue.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "progress/section_fields.hpp"

namespace dialogue {

namespace {

using progress::SectionError;

// A JSON integer (never a boolean or a float) that indexes `size` items.
std::optional<std::size_t> read_index(const platform::Json& value, std::size_t size) {
  if (!value.is_number_integer()) return std::nullopt;
  // Unsigned values are compared as unsigned, so one beyond the int64 range is refused instead of
  // wrapping to a negative. For 5 items, 4 is the last index accepted.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u >= size) return std::nullopt;
    return static_cast<std::size_t>(u);
  }
  const auto i = value.get<std::int64_t>();
  if (i < 0 || static_cast<std::uint64_t>(i) >= size) return std::nullopt;
  return static_cast<std::size_t>(i);
}

// An array of titles of the program's nodes.
std::optional<std::vector<std::string>> read_titles(const platform::Json& value, const YarnProgram& program) {
  // One bad entry refuses the whole list, while an empty array is a valid, empty result.
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string() || !program.has_node(item.get<std::string>())) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

}  // namespace

YarnDialogue::YarnDialogue(const std::string& node, std::shared_ptr<const YarnProgram> program_,
                           std::vector<std::string> stop_before_, const StoryVariables& variables_)
    : program(std::move(program_)), stop_before(std::move(stop_before_)) {
  // Completes the set with zeros, so the conditions and the saved form see every variable.
  variables = validate_variables(variables_);
  if (!program) program = std::make_shared<const YarnProgram>();
  const auto start = program->nodes.find(node);
  if (start == program->nodes.end()) throw YarnError("Yarn: неизвестный узел " + node);
  pc = start->second;
  visited.push_back(node);
  for (const auto& boundary : stop_before)
    if (!program->has_node(boundary)) throw YarnError("Yarn: неизвестная граница сцены");
}

// Asked only for jumps, so a dialogue may start at a node that is itself one of its boundaries.
bool YarnDialogue::is_boundary(const std::string& node) const {
  return std::find(stop_before.begin(), stop_before.end(), node) != stop_before.end();
}

const Instruction* YarnDialogue::next() {
  const auto& code = program->code;
  // The limit is per call. A node whose only line jumps to itself uses one step a round and throws
  // after 1000.
  for (int step = 0; step < MAX_STEPS; ++step) {
    const Instruction& ins = code.at(pc);
    switch (ins.op) {
      case Op::Say:
        ++pc;
        return &ins;
      case Op::Choice:
        // `pc` stays on the choice, so calling next() again returns the same choice until choose()
        // moves on.
        waiting = pc;
        return &ins;
      case Op::Stop:
        return nullptr;
      case Op::Set:
        // No range check is needed here: the compiler validated the name and value when it read
        // the line.
        variables[ins.name] = ins.value;
        ++pc;
        break;
      // A declaration assigns nothing, so a value carried in from an earlier dialogue survives it.
      case Op::Declare:
        ++pc;
        break;
      case Op::Test:
        // When the test fails, `target` leads to the following branch, or past the block if there
        // is none.
        pc = condition(ins.expression, variables) ? pc + 1 : ins.target;
        break;
      case Op::Jump:
        // The jump stays where it is, so every later call ends here again.
        if (is_boundary(ins.node)) return nullptr;
        // Only the starting node and jumps are recorded; gotos stay inside a node. Entering a node
        // twice lists it twice.
        visited.push_back(ins.node);
        pc = ins.target;
        break;
      case Op::Goto:
        pc = ins.target;
        break;
    }
  }
  throw YarnError("Yarn: бесконечный переход между узлами.");
}

void YarnDialogue::choose(std::size_t index) {
  if (!waiting) throw YarnError("Yarn: сейчас нет выбора.");
  const auto& options = program->code.at(*waiting).options;
  if (index >= options.size()) throw YarnError("Yarn: неверный вариант.");
  // The target is the first instruction of the option's body, and clearing `waiting` makes a
  // second choose() throw until next() reaches another choice.
  pc = options[index].target;
  waiting.reset();
}

platform::Json YarnDialogue::to_data() const {
  platform::Json out = platform::Json::object();
  out["pc"] = pc;
  out["visited"] = visited;
  out["waiting"] = waiting ? platform::Json(*waiting) : platform::Json(nullptr);
  // The "program" key is what tells restore() to resume in the story program; without it the
  // default one is used.
  if (is_story()) {
    out["program"] = FinalYarnProgram::ID;
    out["variables"] = variables_to_json(variables);
  }
  if (!stop_before.empty()) out["stop_before"] = stop_before;
  return out;
}

YarnDialogue YarnDialogue::restore(const platform::Json& data, std::shared_ptr<const YarnProgram> default_program,
                                   std::shared_ptr<const YarnProgram> story_program) {
  if (!data.is_object()) throw SectionError("Некорректное состояние Yarn.");
  const bool story = data.contains("program");
  if (story && (!data.at("program").is_string() || data.at("program").get<std::string>() != FinalYarnProgram::ID))
    throw SectionError("Неизвестная версия сюжета.");

  std::shared_ptr<const YarnProgram> program = story ? std::move(story_program) : std::move(default_program);
  // Loading happens outside the try block below, so a fault in the script files is not reported as
  // a fault of the save.
  if (!program)
    program = story ? std::shared_ptr<const YarnProgram>(std::make_shared<const FinalYarnProgram>())
                    : std::make_shared<const YarnProgram>();
  // This is a mistake of the calling code rather than of the data, hence a different exception
  // type.
  if (story && program->id() != FinalYarnProgram::ID)
    throw std::invalid_argument("A saved story dialogue needs the story program");

  // A fresh start at the restore node checks the variables and the program
  // the saved position is then taken into.
  std::optional<YarnDialogue> restored;
  try {
    const StoryVariables variables =
        validate_variables(data.contains("variables") ? data.at("variables") : platform::Json::object());
    // Boundaries are left empty here because the saved ones are checked later and have their own
    // message.
    restored.emplace(RESTORE_NODE, program, std::vector<std::string>{}, variables);
  } catch (const YarnError& e) {
    throw SectionError(e.what());
  }
  const auto& code = program->code;

  const auto pc = data.contains("pc") ? read_index(data.at("pc"), code.size()) : std::nullopt;
  if (!pc) throw SectionError("Некорректное состояние Yarn.");

  auto visited = data.contains("visited") ? read_titles(data.at("visited"), *program) : std::nullopt;
  if (!visited) throw SectionError("Некорректные узлы Yarn.");

  std::optional<std::size_t> waiting;
  if (data.contains("waiting") && !data.at("waiting").is_null()) {
    waiting = read_index(data.at("waiting"), code.size());
    // next() sets `waiting` equal to `pc` on a Choice, so any other pairing cannot come from a
    // real dialogue. With `pc` 7, only 7 or null is accepted.
    if (!waiting || *waiting != *pc || code[*waiting].op != Op::Choice) throw SectionError("Некорректный выбор Yarn.");
  }

  std::vector<std::string> stop_before;
  if (data.contains("stop_before")) {
    auto titles = read_titles(data.at("stop_before"), *program);
    if (!titles) throw SectionError("Некорректные границы сцены Yarn.");
    stop_before = std::move(*titles);
  }

  // Assigned only after every check has passed; this also replaces the restore node that the
  // constructor put in `visited`.
  restored->stop_before = std::move(stop_before);
  restored->pc = *pc;
  restored->visited = std::move(*visited);
  restored->waiting = waiting;
  return std::move(*restored);
}

}  // namespace dialogue
