/*
 * Builds one ordered list of radio cues, some per day and the rest from the map's zones, and hands
 * out at most one talk per call. Construction checks each cue's node and zone condition against
 * the script; next() then walks the list, and play() runs the script to get the lines and records
 * the id in heard_. That set is what silences a cue afterwards, and it is the one thing saved and
 * restored. A reported fall waits in fall_at_ until it is answered or grows too old.
 */
#include "campaign/radio_director.hpp"

#include <algorithm>
#include <stdexcept>

#include "campaign/script_nodes.hpp"
#include "core/asset_paths.hpp"
#include "dialogue/yarn_dialogue.hpp"
#include "progress/section_fields.hpp"

namespace campaign {

namespace {

using dialogue::Op;

// The day loops below make one fall cue and one oxygen cue for each day from 1 to this number.
constexpr int DAYS = 4;

std::string day_node(const char* what, int day) { return "Radio_D" + std::to_string(day) + "_" + what; }

// The order of this list is the priority: next() returns the first due cue that has something to
// say.
std::vector<RadioCue> make_cues(const std::vector<levels::RadioZone>& zones) {
  std::vector<RadioCue> out;
  // A fall answered first, then the oxygen, then places: the first concerns
  // what just happened, the second what must happen next.
  for (int day = 1; day <= DAYS; ++day)
    out.push_back({"fall_d" + std::to_string(day), day_node("Fall", day), RadioTrigger::Fall, {day}, std::nullopt});
  for (int day = 1; day <= DAYS; ++day)
    out.push_back(
        {"oxygen_d" + std::to_string(day), day_node("Oxygen", day), RadioTrigger::LowOxygen, {day}, std::nullopt});
  for (const auto& zone : zones) out.push_back({zone.id, zone.node, RadioTrigger::Zone, zone.days, zone});
  return out;
}

// A radio node speaks and tests conditions; it never asks, sets or leaves
// for another node. Its code runs up to the next node's start.
void check_node(const dialogue::YarnProgram& program, const RadioCue& cue) {
  const auto code = node_code(program, cue.node);
  if (!code) throw std::runtime_error("Radio cue " + cue.id + " names a missing node " + cue.node);
  // The scan covers the whole node, branches included, so a forbidden instruction is found even
  // where a condition would hide it during play.
  for (std::size_t i = code->first; i < code->second; ++i) {
    const Op op = program.code[i].op;
    if (op == Op::Choice || op == Op::Jump || op == Op::Set)
      throw std::runtime_error("Radio node " + cue.node + " may only speak and test conditions");
  }
}

bool in_zone(const levels::RadioZone& zone, Vec2 at) { return distance(at, zone.position) <= zone.radius; }

// Any fits at all times, Home only once the task is done, and any other leg only before that. For
// Home with task_done false the comparison is true == false, so the cue waits.
bool leg_fits(levels::RadioLeg leg, bool task_done) {
  return leg == levels::RadioLeg::Any || (leg == levels::RadioLeg::Home) == task_done;
}

}  // namespace

std::vector<std::string> radio_lines(const std::shared_ptr<const dialogue::YarnProgram>& program,
                                     const std::string& node, const dialogue::StoryVariables& variables) {
  dialogue::YarnDialogue d(node, program, {}, variables);
  std::vector<std::string> out;
  while (const dialogue::Instruction* item = d.next()) {
    if (item->op != Op::Say) break;  // radio nodes hold no choices; checked at the start
    // The tag rides along for the strip to translate the line by.
    out.push_back(item->line.empty() ? item->text : item->text + " #" + item->line);
  }
  return out;
}

RadioDirector::RadioDirector(const std::vector<levels::RadioZone>& zones,
                             std::shared_ptr<const dialogue::YarnProgram> program)
    : program_(program ? std::move(program)
                       : std::make_shared<const dialogue::FinalYarnProgram>(asset_paths::catalogue().DIALOGS_DIR /
                                                                            RADIO_FILE)),
      cues_(make_cues(zones)) {
  // Needs program_ and cues_ already filled; the first bad cue stops construction.
  for (const auto& cue : cues_) {
    check_node(*program_, cue);
    if (cue.zone && !cue.zone->when.empty()) {
      try {
        // The result is dropped: this trial with no variables is made only for the YarnError a
        // malformed condition raises, which is passed on with the zone's id.
        dialogue::condition(cue.zone->when, {});
      } catch (const dialogue::YarnError& e) {
        throw std::runtime_error("Radio zone " + cue.id + ": " + e.what());
      }
    }
  }
}

RadioDirector RadioDirector::for_level(const levels::Level& level,
                                       std::shared_ptr<const dialogue::YarnProgram> program) {
  return RadioDirector(
      levels::read_radio_zones(level.radio.json(), {level.world.width.num(), level.world.height.num()}),
      std::move(program));
}

std::optional<RadioCall> RadioDirector::play(const RadioCue& cue, const dialogue::StoryVariables& variables) {
  if (cue.zone && !cue.zone->when.empty() && !dialogue::condition(cue.zone->when, variables)) return std::nullopt;
  RadioCall call{cue.id, radio_lines(program_, cue.node, variables)};
  // Conditions inside the node can leave no lines. Returning before the insert below keeps such a
  // cue available for a later call.
  if (call.lines.empty()) return std::nullopt;
  heard_.insert(cue.id);
  return call;
}

std::optional<RadioCall> RadioDirector::next(const RadioMoment& moment) {
  // Expiry comes before the quiet test, so the wait runs on while a dialogue is on screen. A fall
  // at 100 seconds can still be answered at 115, but not later.
  if (fall_at_ && moment.now - *fall_at_ > FALL_ANSWER_SECONDS) fall_at_.reset();
  if (moment.quiet || !moment.outing) return std::nullopt;
  static const dialogue::StoryVariables NONE;
  const auto& variables = moment.variables ? *moment.variables : NONE;
  // With a limit of 80 the threshold is 24: oxygen at 24 is not yet low, 23.9 is.
  const bool low_oxygen = moment.oxygen < LOW_OXYGEN_SHARE * moment.oxygen_limit;
  for (const auto& cue : cues_) {
    if (heard_.count(cue.id) || std::find(cue.days.begin(), cue.days.end(), moment.day) == cue.days.end()) continue;
    bool due = false;
    switch (cue.trigger) {
      case RadioTrigger::Fall: due = fall_at_.has_value(); break;
      case RadioTrigger::LowOxygen: due = low_oxygen; break;
      case RadioTrigger::Zone:
        due = in_zone(*cue.zone, moment.position) && leg_fits(cue.zone->leg, moment.task_done);
        break;
    }
    if (!due) continue;
    // A due cue that stays silent does not end the search; the cues after it still get their turn.
    if (auto call = play(cue, variables)) {
      // One fall gets one answer. Left set, it could also make another day's fall cue due within
      // the same window.
      if (cue.trigger == RadioTrigger::Fall) fall_at_.reset();
      return call;
    }
  }
  return std::nullopt;
}

platform::Json RadioDirector::to_data() const {
  platform::Json out = platform::Json::object();
  out["heard"] = platform::Json(std::vector<std::string>(heard_.begin(), heard_.end()));
  return out;
}

void RadioDirector::restore(const platform::Json& data) {
  if (data.is_null()) return;
  const auto refuse = [] { throw progress::SectionError(RADIO_MEMORY_MESSAGE); };
  if (!data.is_object() || data.size() != 1 || !data.contains("heard") || !data.at("heard").is_array()) refuse();
  // Ids gather here first, so a refusal halfway through the list leaves heard_ untouched.
  std::set<std::string> saved;
  for (const auto& id : data.at("heard")) {
    if (!id.is_string()) refuse();
    const auto& text = id.get_ref<const std::string&>();
    const bool known = std::any_of(cues_.begin(), cues_.end(), [&](const RadioCue& c) { return c.id == text; });
    // An id that matches none of this director's cues, or comes twice, refuses the whole section.
    if (!known || !saved.insert(text).second) refuse();
  }
  heard_.insert(saved.begin(), saved.end());
}

}  // namespace campaign
