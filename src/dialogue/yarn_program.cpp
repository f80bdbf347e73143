#include "dialogue/yarn_program.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/asset_paths.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace dialogue {

namespace {

// A script far larger than any conversation is a wrong file.
constexpr std::uintmax_t MAX_SCRIPT_BYTES = 8u << 20;
// Options inside options and blocks inside blocks each go one level deeper;
// no conversation needs more, and a runaway file must not exhaust the stack.
constexpr int MAX_NESTING = 100;

constexpr std::string_view BOM = "\xEF\xBB\xBF";

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Lines as a text editor sees them: every Unicode line break ends one
// ("\r\n" counts once), and the text after the last break is a line too.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  auto cut = [&](std::size_t break_length) {
    lines.push_back(text.substr(start, i - start));
    i += break_length;
    start = i;
  };
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      cut(i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
    } else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E) {
      cut(1);
    } else if (starts_with(text.substr(i), "\xC2\x85")) {
      cut(2);
    } else if (starts_with(text.substr(i), "\xE2\x80\xA8") || starts_with(text.substr(i), "\xE2\x80\xA9")) {
      cut(3);
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct Line {
  std::size_t indent;  // leading white-space characters, in code points
  std::string text;    // trimmed
};

std::vector<Line> body_lines(std::string_view body) {
  std::vector<Line> out;
  for (const std::string_view raw : split_lines(body)) {
    std::string text = platform::trim(raw);
    if (text.empty() || starts_with(text, "//")) continue;
    std::size_t indent = 0;
    for (const char32_t c : platform::utf8_decode(raw)) {
      if (!platform::is_unicode_space(c)) break;
      ++indent;
    }
    out.push_back({indent, std::move(text)});
  }
  return out;
}

// Names are written in any alphabet: a Russian author may call a node Маяк_Запад.

// Reads code points of one command line from a position; the readers return
// false on anything unexpected.
struct Cursor {
  std::u32string text;
  std::size_t i = 0;

  bool literal(std::u32string_view word) {
    if (std::u32string_view(text).substr(i, word.size()) != word) return false;
    i += word.size();
    return true;
  }
  std::size_t blanks() {
    const std::size_t from = i;
    while (i < text.size() && platform::is_unicode_space(text[i])) ++i;
    return i - from;
  }
  bool name(std::string& out) {
    const std::size_t from = i;
    while (i < text.size() && platform::is_name_char(text[i])) ++i;
    out = platform::utf8_encode(std::u32string_view(text).substr(from, i - from));
    return i > from;
  }
  // ASCII digits; the value saturates far above every variable's limit.
  bool number(int& out) {
    const std::size_t from = i;
    long long value = 0;
    while (i < text.size() && text[i] >= U'0' && text[i] <= U'9') {
      value = std::min<long long>(std::numeric_limits<int>::max(), value * 10 + (text[i] - U'0'));
      ++i;
    }
    out = static_cast<int>(value);
    return i > from;
  }
  bool at_end() const { return i == text.size(); }
};

// "<<jump Name>>": the node's name, or nothing when the line is another form.
std::optional<std::string> jump_target(const std::string& line) {
  Cursor c{platform::utf8_decode(line)};
  std::string node;
  if (c.literal(U"<<jump") && c.blanks() > 0 && c.name(node) && c.literal(U">>") && c.at_end()) return node;
  return std::nullopt;
}

struct Assignment {
  Op op;
  std::string name;
  int value;
};

// "<<set $Name = 1>>" or "<<declare $Name = 1>>", blanks around "=" optional.
std::optional<Assignment> assignment(const std::string& line) {
  Cursor c{platform::utf8_decode(line)};
  if (!c.literal(U"<<")) return std::nullopt;
  Assignment out{Op::Set, {}, 0};
  if (c.literal(U"declare"))
    out.op = Op::Declare;
  else if (!c.literal(U"set"))
    return std::nullopt;
  if (c.blanks() == 0 || !c.literal(U"$") || !c.name(out.name)) return std::nullopt;
  c.blanks();
  if (!c.literal(U"=")) return std::nullopt;
  c.blanks();
  if (!c.number(out.value) || !c.literal(U">>") || !c.at_end()) return std::nullopt;
  return out;
}

constexpr std::string_view LINE_TAG = "#line:";

}  // namespace

TaggedText split_line_tag(std::string_view text) {
  const std::size_t at = text.rfind(LINE_TAG);
  // A tag is the last word of its line, after a blank.
  if (at == std::string_view::npos || at == 0 || !platform::is_unicode_space(static_cast<unsigned char>(text[at - 1])))
    return {std::string(text), {}};
  const auto name = platform::utf8_decode(text.substr(at + LINE_TAG.size()));
  if (name.empty() || !std::all_of(name.begin(), name.end(), platform::is_name_char)) return {std::string(text), {}};
  return {platform::trim(text.substr(0, at)), std::string(text.substr(at + 1))};
}

std::string without_line_tags(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    std::string_view line = bytes.substr(at, end - at);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::string_view ending = bytes.substr(at + line.size(), end - at - line.size());
    const TaggedText split = split_line_tag(line);
    if (split.line.empty()) {
      out.append(line);
    } else {
      // Keep the indentation: it is the structure of the options.
      const std::size_t text_start = line.find_first_not_of(" \t");
      out.append(line.substr(0, text_start == std::string_view::npos ? 0 : text_start));
      out.append(split.text);
    }
    out.append(ending);
    at = end;
  }
  return out;
}

namespace {

[[noreturn]] void unsupported(const std::string& line) { throw YarnError("Yarn: неподдерживаемая команда " + line); }

// The expression of "<<if …>>" or "<<elseif …>>": the text between the
// opening word and the closing ">>", trimmed. A line without the closing ">>"
// is no command the game knows.
std::string expression_of(const std::string& line, std::string_view opening) {
  if (!ends_with(line, ">>") || line.size() < opening.size() + 2) unsupported(line);
  return platform::trim(std::string_view(line).substr(opening.size(), line.size() - opening.size() - 2));
}

class Compiler {
 public:
  Compiler(std::vector<Instruction>& code, bool story) : code_(code), story_(story) {}

  // Compiles lines[begin, end).
  void compile(const std::vector<Line>& lines, std::size_t begin, std::size_t end, int depth) {
    if (depth > MAX_NESTING) throw YarnError("Yarn: слишком глубокая вложенность");
    std::size_t i = begin;
    while (i < end) {
      const std::string& text = lines[i].text;
      if (starts_with(text, "->")) {
        i = compile_options(lines, i, end, depth);
      } else if (story_ && starts_with(text, "<<if ")) {
        i = compile_block(lines, i, end, depth);
      } else if (auto set = story_ ? assignment(text) : std::nullopt) {
        // The name and value must make a valid set of story variables.
        validate_variables(StoryVariables{{set->name, set->value}});
        Instruction ins;
        ins.op = set->op;
        ins.name = set->name;
        ins.value = set->value;
        code_.push_back(std::move(ins));
        ++i;
      } else if (starts_with(text, "<<")) {
        compile_command(text);
        ++i;
      } else {
        Instruction ins;
        ins.op = Op::Say;
        auto [said, line] = split_line_tag(text);
        ins.text = std::move(said);
        ins.line = std::move(line);
        code_.push_back(std::move(ins));
        ++i;
      }
    }
  }

 private:
  void compile_command(const std::string& text) {
    Instruction ins;
    if (auto node = jump_target(text)) {
      ins.op = Op::Jump;
      ins.node = *node;  // its start is filled in once every file is in
    } else if (text == "<<stop>>") {
      ins.op = Op::Stop;
    } else {
      unsupported(text);
    }
    code_.push_back(std::move(ins));
  }

  // A group of options at one indentation, each with the more indented lines
  // after it as its body. Returns the index of the first line after the group.
  std::size_t compile_options(const std::vector<Line>& lines, std::size_t i, std::size_t end, int depth) {
    struct Option {
      std::string label;
      std::size_t begin, end;
    };
    const std::size_t indent = lines[i].indent;
    std::vector<Option> options;
    while (i < end && starts_with(lines[i].text, "->") && lines[i].indent == indent) {
      std::size_t j = i + 1;
      while (j < end && lines[j].indent > indent) ++j;
      options.push_back({platform::trim(std::string_view(lines[i].text).substr(2)), i + 1, j});
      i = j;
    }
    const std::size_t choice = code_.size();
    Instruction ins;
    ins.op = Op::Choice;
    for (const auto& option : options) {
      auto [label, line] = split_line_tag(option.label);
      ins.options.push_back({std::move(label), 0, std::move(line)});
    }
    code_.push_back(std::move(ins));
    std::vector<std::size_t> exits;
    for (std::size_t k = 0; k < options.size(); ++k) {
      code_[choice].options[k].target = code_.size();
      compile(lines, options[k].begin, options[k].end, depth + 1);
      exits.push_back(emit_goto());
    }
    for (const std::size_t exit : exits) code_[exit].target = code_.size();
    return i;
  }

  // <<if>> … <<elseif>> … <<else>> … <<endif>>, nested blocks counted by
  // their opening and closing lines whatever their indentation. Returns the
  // index of the line after the block's own <<endif>>.
  std::size_t compile_block(const std::vector<Line>& lines, std::size_t i, std::size_t end, int depth) {
    struct Branch {
      std::optional<std::string> expression;  // none for <<else>>
      std::size_t begin, end;
    };
    std::vector<Branch> branches{{expression_of(lines[i].text, "<<if "), i + 1, end}};
    int nested = 0;
    bool closed = false, had_else = false;
    std::size_t j = i + 1;
    for (; j < end; ++j) {
      const std::string& text = lines[j].text;
      if (starts_with(text, "<<if ")) {
        ++nested;
      } else if (text == "<<endif>>") {
        if (nested == 0) {
          closed = true;
          break;
        }
        --nested;
      } else if (nested == 0 && (starts_with(text, "<<elseif ") || text == "<<else>>")) {
        // Nothing after <<else>> could ever run.
        if (had_else) unsupported(text);
        branches.back().end = j;
        if (text == "<<else>>") {
          had_else = true;
          branches.push_back({std::nullopt, j + 1, end});
        } else {
          branches.push_back({expression_of(text, "<<elseif "), j + 1, end});
        }
      }
    }
    if (!closed) throw YarnError("Yarn: нет endif");
    branches.back().end = j;

    std::vector<std::size_t> exits;
    for (const auto& branch : branches) {
      std::optional<std::size_t> test;
      if (branch.expression) {
        // Evaluated once here, so a malformed condition fails the load.
        condition(*branch.expression, {});
        test = code_.size();
        Instruction ins;
        ins.op = Op::Test;
        ins.expression = *branch.expression;
        code_.push_back(std::move(ins));
      }
      compile(lines, branch.begin, branch.end, depth + 1);
      exits.push_back(emit_goto());
      if (test) code_[*test].target = code_.size();
    }
    for (const std::size_t exit : exits) code_[exit].target = code_.size();
    return j + 1;
  }

  std::size_t emit_goto() {
    Instruction ins;
    ins.op = Op::Goto;
    code_.push_back(std::move(ins));
    return code_.size() - 1;
  }

  std::vector<Instruction>& code_;
  bool story_;
};

}  // namespace

const char* op_name(Op op) {
  switch (op) {
    case Op::Say: return "say";
    case Op::Choice: return "choice";
    case Op::Goto: return "goto";
    case Op::Jump: return "jump";
    case Op::Stop: return "stop";
    case Op::Set: return "set";
    case Op::Declare: return "declare";
    case Op::Test: return "test";
  }
  return "?";
}

YarnProgram::YarnProgram(Grammar grammar, std::string id) : grammar_(grammar), id_(std::move(id)) {}

YarnProgram::YarnProgram() : YarnProgram(Grammar::Plain, "") {
  for (const char* name : DEFAULT_FILES) load_file(asset_paths::catalogue().DIALOGS_DIR / name);
  resolve_jumps();
}

YarnProgram::YarnProgram(const fs::path& path) : YarnProgram(Grammar::Plain, "") {
  load_file(path);
  resolve_jumps();
}

YarnProgram YarnProgram::from_text(std::string_view bytes) {
  YarnProgram program(Grammar::Plain, "");
  program.load_text(bytes, "text");
  program.resolve_jumps();
  return program;
}

void YarnProgram::load_file(const fs::path& path) {
  std::string bytes;
  try {
    bytes = platform::read_file(path, MAX_SCRIPT_BYTES);
  } catch (const platform::FileError& e) {
    throw YarnError(std::string("Yarn: не удалось прочитать файл: ") + e.what(), path.string());
  }
  load_text(bytes, path.string());
}

void YarnProgram::load_text(std::string_view bytes, const std::string& source) {
  const std::size_t skipped = starts_with(bytes, BOM) ? BOM.size() : 0;
  const std::string_view text = bytes.substr(skipped);
  if (auto bad = platform::find_invalid_utf8(text))
    throw YarnError("Yarn: файл не в кодировке UTF-8: " + source + " (байт " + std::to_string(*bad + skipped) + ")",
                    source);

  Compiler compiler(code, grammar_ == Grammar::Story);
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = text.find("===", start);
    const std::string_view section = text.substr(start, cut == std::string_view::npos ? text.npos : cut - start);
    if (!platform::is_blank(section)) {
      const std::size_t dashes = section.find("---");
      std::optional<std::string> title;
      if (dashes != std::string_view::npos) {
        for (const std::string_view line : split_lines(section.substr(0, dashes))) {
          if (!starts_with(line, "title:")) continue;
          title = platform::trim(line.substr(6));
          break;
        }
      }
      // A node without a name could never be reached.
      if (!title || title->empty()) throw YarnError("Yarn: отсутствуют title или ---.", source);
      if (nodes.count(*title)) throw YarnError("Yarn: повторный узел " + *title, source);
      const std::string where = source + ", node " + *title;
      nodes[*title] = code.size();
      origins_.push_back({code.size(), where});
      const std::vector<Line> lines = body_lines(section.substr(dashes + 3));
      try {
        compiler.compile(lines, 0, lines.size(), 0);
      } catch (YarnError& e) {
        if (e.where().empty()) e.set_where(where);
        throw;
      }
      // Falling off the end of a node ends the dialogue.
      Instruction stop;
      stop.op = Op::Stop;
      code.push_back(stop);
    }
    if (cut == std::string_view::npos) break;
    start = cut + 3;
  }
}

void YarnProgram::resolve_jumps() {
  for (std::size_t i = 0; i < code.size(); ++i) {
    Instruction& ins = code[i];
    if (ins.op != Op::Jump) continue;
    const auto it = nodes.find(ins.node);
    if (it == nodes.end()) throw YarnError("Yarn: неизвестный узел " + ins.node, where_of(i));
    ins.target = it->second;
  }
}

std::string YarnProgram::where_of(std::size_t index) const {
  std::string where;
  for (const auto& origin : origins_)
    if (origin.start <= index) where = origin.where;
  return where;
}

FinalYarnProgram::FinalYarnProgram(Empty) : YarnProgram(Grammar::Story, ID) {}

FinalYarnProgram::FinalYarnProgram() : FinalYarnProgram(asset_paths::catalogue().DIALOGS_DIR / FILE_NAME) {}

FinalYarnProgram::FinalYarnProgram(const fs::path& path) : FinalYarnProgram(Empty{}) {
  load_file(path);
  resolve_jumps();
}

FinalYarnProgram FinalYarnProgram::from_text(std::string_view bytes) {
  FinalYarnProgram program{Empty{}};
  program.load_text(bytes, "text");
  program.resolve_jumps();
  return program;
}

}  // namespace dialogue
