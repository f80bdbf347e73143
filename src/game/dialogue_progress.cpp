/*
 * Carries the dialogue panel into the `dialogue` section of a save and back, refusing a scripted
 * conversation when its script has changed. digest_scripts reads the script files and its result
 * is handed to both directions. pack_dialogue stamps a scripted state with the digest program_hash
 * picks; restore_dialogue picks again from the saved state and compares, so both must go on
 * choosing by the same rule. Restoring checks shape, then digest, then the panel's own validation,
 * and only after that touches the panel.
 */
#include "game/dialogue_progress.hpp"


#include "core/asset_paths.hpp"
#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "progress/progress_error.hpp"

namespace game {

using platform::Json;
using progress::ProgressError;

namespace {

// The Russian source without its line tags: tagging a script (or a
// catalogue) changes no digest a save holds.
std::string script_bytes(const char* name) {
  return dialogue::without_line_tags(platform::read_file(asset_paths::catalogue().DIALOGS_DIR / name));
}

// Each file's length as eight big-endian bytes, then its bytes: no two
// different pairs of files give the same stream.
std::string framed(const std::string& bytes) {
  // The loop fills from the last byte back, so a length of 300 ends in the bytes 1 and 44. Without
  // the lengths, "ab" then "c" would digest like "a" then "bc".
  std::string out(8, '\0');
  std::uint64_t n = bytes.size();
  for (int i = 7; i >= 0; --i, n >>= 8) out[std::size_t(i)] = char(n & 0xff);
  return out + bytes;
}

// Whether a saved default-program dialogue stays within the first file.
bool within_first_file(const Json& yarn_state, const ScriptDigests& digests) {
  // With no standalone compile there is no code size or node list to compare with, so program_hash
  // falls back to both files.
  if (!digests.first_compiles) return false;
  if (yarn_state.is_null()) return true;
  if (yarn_state.contains("pc")) {
    const Json& pc = yarn_state.at("pc");
    // The position must index the first file's own code: with a size of 200, 199 passes and 200
    // does not. A negative or non-integer position counts as outside, which picks the other digest
    // instead of throwing.
    if (!pc.is_null() && !(pc.is_number_unsigned() && pc.get<std::size_t>() < digests.first_code_size)) return false;
  }
  if (yarn_state.contains("visited"))
    for (const auto& node : yarn_state.at("visited"))
      if (!node.is_string() || !digests.first_nodes.count(node.get<std::string>())) return false;
  return true;
}

// A saved object id: a text that is not blank.
bool is_id(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return !platform::is_blank(text);
}

// Counts characters, not bytes. Turns of an unexpected shape add nothing, as refusing them is not
// this function's job.
std::size_t text_length(const Json& state) {
  std::size_t total = 0;
  if (state.contains("turns") && state.at("turns").is_array())
    for (const auto& turn : state.at("turns"))
      if (turn.is_object() && turn.contains("text") && turn.at("text").is_string())
        total += platform::utf8_length(turn.at("text").get_ref<const std::string&>());
  return total;
}

}  // namespace

ScriptDigests digest_scripts() {
  ScriptDigests out;
  const auto& files = dialogue::YarnProgram::DEFAULT_FILES;
  // A level may need neither program: a missing file only means that kind
  // of conversation cannot be on screen to be saved.
  auto bytes_of = [&](const char* name) {
    try {
      return script_bytes(name);
    } catch (const std::exception&) {
      // Empty bytes stand in for an unreadable file, so the digests below can still be formed.
      return std::string();
    }
  };
  out.story = platform::sha256_hex(bytes_of(dialogue::FinalYarnProgram::FILE_NAME));
  // Kept because the same bytes serve three times: for their own digest, at the head of the joint
  // stream, and for the standalone compile.
  const std::string first = bytes_of(files[0]);
  out.first_file = platform::sha256_hex(first);
  std::string stream = framed(first);
  for (std::size_t i = 1; i < std::size(files); ++i) stream += framed(bytes_of(files[i]));
  out.both = platform::sha256_hex(stream);
  try {
    const dialogue::YarnProgram alone = dialogue::YarnProgram::from_text(first);
    out.first_code_size = alone.code.size();
    for (const auto& [title, start] : alone.nodes) out.first_nodes.insert(title);
    // Set last, so an exception above leaves it false and the size and nodes go unused.
    out.first_compiles = true;
  } catch (const std::exception&) {
    // Its jumps may lead into the second file: digest over both.
  }
  return out;
}

std::string program_hash(const Json& yarn_state, const ScriptDigests& digests) {
  // The mere presence of the key marks the story, whatever its value. It is tested first because a
  // position in the story says nothing about the default files.
  if (yarn_state.is_object() && yarn_state.contains("program")) return digests.story;
  return within_first_file(yarn_state, digests) ? digests.first_file : digests.both;
}

Json pack_dialogue(const ui::DialogPanel& panel, const std::set<std::string>& completed,
                   const std::optional<std::string>& active_object_id, const ScriptDigests& digests) {
  const Json state = panel.to_data();
  const bool scripted = state.is_object() && state.contains("yarn") && !state.at("yarn").is_null();
  Json section = Json::object();
  section["version"] = DIALOGUE_SECTION_VERSION;
  section["hint_seen"] = panel.hint_seen;
  section["state"] = state;
  // A conversation without a script has nothing to compare, and restore_dialogue asks for a digest
  // only when `yarn` is set.
  section["program_sha256"] = scripted ? Json(program_hash(state.at("yarn"), digests)) : Json(nullptr);
  section["completed"] = Json(std::vector<std::string>(completed.begin(), completed.end()));
  section["active_object_id"] = active_object_id ? Json(*active_object_id) : Json(nullptr);
  return section;
}

// The panel is changed midway, and checks after that can still throw, so on an exception the
// caller must discard the panel.
DialogueRestore restore_dialogue(const Json& document, ui::DialogPanel& panel,
                                 std::shared_ptr<const dialogue::YarnProgram> default_program,
                                 std::shared_ptr<const dialogue::YarnProgram> story_program,
                                 const ScriptDigests& digests) {
  DialogueRestore out;
  // A document without the section is no error: the panel stays untouched and `present` stays
  // false.
  if (!document.contains("dialogue")) return out;
  out.present = true;
  const Json& section = document.at("dialogue");
  if (!section.is_object() || !section.contains("version") || !section.at("version").is_number_integer())
    throw ProgressError("Неизвестный формат сохранения диалога.");
  const auto version = section.at("version").get<std::int64_t>();
  if (version != 1 && version != 2) throw ProgressError("Неизвестная версия сохранения диалога.");
  if (!section.contains("hint_seen") || !section.at("hint_seen").is_boolean())
    throw ProgressError("Некорректное состояние подсказки диалога.");
  if (!section.contains("state")) throw ProgressError("Нет состояния диалога.");
  const Json& state = section.at("state");
  if (!state.is_null()) {
    if (!state.is_object()) throw ProgressError("Некорректное состояние диалога.");
    if (state.contains("yarn") && !state.at("yarn").is_null()) {
      const Json& digest = section.contains("program_sha256") ? section.at("program_sha256") : Json();
      // Since the choice is made anew, a conversation lying wholly in the first file survives a
      // change to the second.
      if (!digest.is_string() || digest.get_ref<const std::string&>() != program_hash(state.at("yarn"), digests))
        throw ProgressError("Файл диалогов изменился. Этот разговор нельзя восстановить из старого сохранения.");
    }
    try {
      ui::DialogPanel::validate_data(state, default_program, story_program);
    } catch (const std::exception& e) {
      throw ProgressError(e.what());
    }
    if (text_length(state) > MAX_SAVED_DIALOGUE_CHARS) throw ProgressError("Слишком большой сохранённый диалог.");
    panel.restore(Json(state), default_program, story_program);
    const Json& layout = state.contains("layout_version") ? state.at("layout_version") : Json();
    // Page numbers compare only under the same layout version. There, a saved page 2 that comes
    // back as page 1 is refused, and so are 40 visible characters on a page of 35.
    if (layout.is_number_integer() && layout.get<std::int64_t>() == ui::DialogPanel::LAYOUT_VERSION) {
      const bool same_page = state.at("page").get<long long>() == panel.page();
      if (!same_page || state.at("visible").get<double>() > double(panel.page_length()))
        throw ProgressError("Сохранённая страница диалога не соответствует текущей разметке.");
    }
    out.state = state;
  }
  panel.hint_seen = section.at("hint_seen").get<bool>();
  out.hint_seen = panel.hint_seen;
  if (version >= 2) {
    // Version 1 sections skip this block and give no finished dialogues and no open object. The
    // limit counts the array as written; duplicates collapse only in the set.
    const Json& completed = section.contains("completed") ? section.at("completed") : Json::array();
    if (!completed.is_array() || completed.size() > MAX_COMPLETED_DIALOGUES)
      throw ProgressError("Некорректный список завершённых диалогов.");
    for (const auto& id : completed) {
      if (!is_id(id)) throw ProgressError("Некорректный идентификатор завершённого диалога.");
      out.completed.insert(id.get<std::string>());
    }
    const Json& active = section.contains("active_object_id") ? section.at("active_object_id") : Json();
    if (!active.is_null()) {
      if (!is_id(active)) throw ProgressError("Некорректный объект активного диалога.");
      out.active_object_id = active.get<std::string>();
    }
  }
  return out;
}

}  // namespace game
