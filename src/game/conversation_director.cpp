#include "game/conversation_director.hpp"

#include <iostream>
#include <vector>

#include "game/play_simulation.hpp"
#include "levels/level_format.hpp"

namespace game {

namespace {

// A soft tick for every this many letters typed.
constexpr int LETTERS_PER_TICK = 2;

int typed_ticks(const ui::DialogPanel& panel) { return static_cast<int>(panel.typed()) / LETTERS_PER_TICK; }

}  // namespace

void ConversationDirector::use_programs(DialoguePrograms programs) {
  programs_ = std::move(programs);
  digests_ = digest_scripts();
}

ui::DialogPanel& ConversationDirector::panel() { return *sim_.bundle().dialog_panel; }
const ui::DialogPanel& ConversationDirector::panel() const { return *sim_.bundle().dialog_panel; }

void ConversationDirector::request(std::string node, std::optional<std::string> object_id) {
  pending_node_ = std::move(node);
  object_id_ = std::move(object_id);
}

void ConversationDirector::reset(std::optional<std::string> object_id) {
  object_id_ = std::move(object_id);
  // A conversation back on screen is the one to go on with.
  if (shown()) pending_node_.reset();
}

bool ConversationDirector::update(double dt) {
  if (pending_node_) {
    open_pending();
    return true;
  }
  if (!shown()) return false;
  auto& dialog = panel();
  const double typed_before = dialog.typed();
  const int ticks_before = typed_ticks(dialog);
  dialog.update(dt);
  // A page typed whole in one frame was instant: no tick.
  const bool instant = typed_before == 0.0 && dialog.fully_typed();
  if (!instant && typed_ticks(dialog) > ticks_before) sim_.cue(sound::SoundCue::TypingTick);
  return true;
}

bool ConversationDirector::open_pending() {
  const std::string node = *pending_node_;
  std::cout << "[DIALOG PENDING] " << node << std::endl;
  const std::optional<std::string> object_id = object_id_;
  pending_node_.reset();
  auto& dialog = panel();
  try {
    dialog.open_yarn(node, {}, default_program());
  } catch (const std::exception& e) {
    std::cout << "[DIALOG] ERROR: " << e.what() << std::endl;
    dialog.close();
    object_id_.reset();
    sim_.campaign_host().show_message("Диалог не открыт", e.what());
    return false;
  }
  object_id_ = object_id;
  // A node with nothing to say ends at once; it still counts as talked through.
  if (!dialog.is_visible()) closed();
  return true;
}

bool ConversationDirector::start_automatic() {
  auto& memory = sim_.bundle().dialogues.auto_last_id;
  const levels::ObjectRef object = sim_.find_nearby_object();
  if (object && !sim_.rules().speaks_by_itself(sim_, *object)) return false;
  if (!object || (memory && *memory != object->object_id)) memory.reset();
  if (!object) return false;
  const bool qualifies = object->dialogue_auto && !object->dialogue_node.empty() &&
                         !(object->dialogue_once && object->dialogue_completed) && memory != object->object_id;
  if (!qualifies) return false;
  std::cout << "[BLOCK] auto_dialog: " << object->object_id << std::endl;
  memory = object->object_id;
  request(object->dialogue_node, object->object_id);
  return true;
}

void ConversationDirector::closed() {
  std::cout << "[DIALOG] finished " << object_id_.value_or("None") << std::endl;
  if (object_id_) {
    finish_object_dialogue(*object_id_);
    object_id_.reset();
  }
  // The story's scenes end here: the campaign takes the story's variables
  // when the closed conversation ran the story.
  const auto& yarn = panel().yarn();
  std::optional<dialogue::StoryVariables> story;
  if (yarn && yarn->is_story()) story = yarn->variables;
  sim_.campaign().finish_dialog(sim_.campaign_host(), story);
  sim_.memory().interact_latched = true;
  settle_campaign_scene();
}

void ConversationDirector::failed(const std::exception& error) {
  std::cout << "[DIALOG] ERROR: " << error.what() << std::endl;
  panel().close();
  object_id_.reset();
  sim_.memory().interact_latched = true;
  sim_.campaign_host().show_message("Диалог прерван", error.what());
}

void ConversationDirector::open_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables& variables) {
  std::cout << "[CAMPAIGN SCENE] " << scene.pending << " day " << scene.day << " at " << scene.start << std::endl;
  object_id_.reset();
  std::vector<std::string> boundary;
  if (scene.boundary) boundary.push_back(*scene.boundary);
  // Every scene was started once when the level loaded, so a failure here is
  // a fault of the game, not of the script: it ends the run.
  panel().open_yarn(scene.start, std::move(boundary), programs_.story_program, variables);
}

void ConversationDirector::settle_campaign_scene() {
  const campaign::Campaign& c = sim_.campaign();
  if (c.enabled() && c.state().pending != campaign::Scene::None && !shown()) closed();
}

void ConversationDirector::finish_object_dialogue(const std::string& object_id) {
  PlayBundle& b = sim_.bundle();
  b.dialogues.completed.insert(object_id);
  const levels::ObjectRef object = b.world->objects.find(object_id);
  if (!object) return;
  object->dialogue_completed = true;
  if (const auto& reward = object->dialogue_journal) {
    // The level was checked at load: the entry fits a saved journal.
    auto entry = levels::reward_entry(*reward, object->object_id, object->label);
    b.research_journal.add({std::move(entry.id), std::move(entry.category), std::move(entry.title),
                            std::move(entry.status), std::move(entry.text)});
  }
  const auto& new_state = object->dialogue_effect.beacon_state;
  if (object->kind == levels::ObjectKind::Beacon && new_state && object->beacon_state != *new_state) {
    object->beacon_state = *new_state;
    sim_.cue(sound::SoundCue::BeaconSwitched);
  }
}

}  // namespace game
