#pragma once
// The conversations of play: the one waiting to open at the next update,
// the one on screen and whose it is, the story's scenes, what a finished
// object dialogue gives, and the level's dialogue programs with the digests
// a save checks them by.

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "campaign/story_scenes.hpp"
#include "dialogue/story_variables.hpp"
#include "game/dialogue_progress.hpp"
#include "game/dialogue_scripts.hpp"
#include "levels/level_world.hpp"
#include "ui/dialog_panel.hpp"

namespace game {

class PlaySimulation;

class ConversationDirector {
 public:
  explicit ConversationDirector(PlaySimulation& sim) : sim_(sim) {}

  // Loads and checks the level's scripts and digests their files; a bad
  // script stops the start with its message.
  void load_programs(const levels::LevelWorld& world, const std::string& level_id) {
    use_programs(load_level_dialogues(world, level_id));
  }
  // Programs loaded aside, now the level's.
  void use_programs(DialoguePrograms programs);
  const DialoguePrograms& programs() const { return programs_; }
  const ScriptDigests& digests() const { return digests_; }
  // The default program, loaded now if the level did not need it at start.
  std::shared_ptr<const dialogue::YarnProgram> default_program() { return game::default_program(programs_); }

  ui::DialogPanel& panel();
  const ui::DialogPanel& panel() const;
  bool shown() const { return panel().is_visible(); }

  // A conversation to open at the next update; `object_id` is whose it is.
  void request(std::string node, std::optional<std::string> object_id);
  const std::optional<std::string>& pending_node() const { return pending_node_; }
  // Whose dialogue is on screen (or waiting); none for the story and the briefing.
  const std::optional<std::string>& object_id() const { return object_id_; }
  void set_object_id(std::optional<std::string> id) { object_id_ = std::move(id); }
  // A restore: whose conversation is on screen; a request still waiting is
  // dropped when a conversation came back on screen.
  void reset(std::optional<std::string> object_id);
  // A restart: nothing waits and nothing is anyone's.
  void forget() {
    pending_node_.reset();
    object_id_.reset();
  }

  // The conversation's share of an update: opens the waiting one, or types
  // the one on screen. True when it took the frame.
  bool update(double dt);
  // An object near the player whose dialogue starts by itself; it is asked
  // for and remembered until the player leaves it. True when one was.
  bool start_automatic();
  // After the dialogue panel closed: the object's dialogue counts as
  // finished, and the E press that closed it does not interact too.
  void closed();
  // A fault of the running script met in the middle of a conversation.
  void failed(const std::exception& error);
  // Starts a story scene, tied to no object.
  void open_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables& variables);
  // A story scene the campaign holds open without a dialogue on screen (a
  // scene with nothing to say) is finished at once, or the day would stall.
  void settle_campaign_scene();
  // Marks an object's dialogue completed and applies its journal reward and
  // beacon effect.
  void finish_object_dialogue(const std::string& object_id);

 private:
  bool open_pending();

  PlaySimulation& sim_;
  DialoguePrograms programs_;
  ScriptDigests digests_;
  std::optional<std::string> pending_node_;
  std::optional<std::string> object_id_;
};

}  // namespace game
