#pragma once
// The voice on the radio while the player walks: which short radio talk to
// play now, from where the player is (the map's radio zones), the day, the
// story's variables, the oxygen left and a fall just survived by a reload.
// Every talk plays once in a game; what was heard is saved with the progress
// and survives loading an earlier save, so F9 never replays a line.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "dialogue/yarn_program.hpp"
#include "dialogue/story_variables.hpp"
#include "levels/level_format.hpp"
#include "levels/radio_zones.hpp"
#include "platform/json.hpp"

namespace campaign {

// The radio talks' script in the dialogs folder, read with the story grammar.
inline constexpr const char* RADIO_FILE = "Radio.yarn";
// Below this share of the day's oxygen limit the crew tells the captain to turn back.
inline constexpr double LOW_OXYGEN_SHARE = 0.3;
// The crew answers a fall survived by a reload within this long after it, or not at all.
inline constexpr double FALL_ANSWER_SECONDS = 15.0;
inline constexpr const char* RADIO_MEMORY_MESSAGE = "Некорректная память радиосвязи.";

enum class RadioTrigger { Zone, LowOxygen, Fall };

// One talk that can play: a map's zone, or the day's oxygen or fall talk.
struct RadioCue {
  std::string id;    // the zone's id, or "oxygen_dN" / "fall_dN"
  std::string node;  // in the radio script
  RadioTrigger trigger = RadioTrigger::Zone;
  std::vector<int> days;
  std::optional<levels::RadioZone> zone;
};

// What the director needs to know of the moment.
struct RadioMoment {
  int day = 1;
  bool outing = false;     // the day's walk is on (the campaign's active phase)
  bool task_done = false;  // on the way home
  Vec2 position;
  const dialogue::StoryVariables* variables = nullptr;  // none: all zero
  double oxygen = 100.0, oxygen_limit = 100.0;
  double now = 0.0;    // seconds of the game's clock
  bool quiet = false;  // a dialogue, a menu or a radio line is on screen
};

// A talk to play: its id (now heard) and its lines, "Speaker: text" each.
struct RadioCall {
  std::string id;
  std::vector<std::string> lines;
};

class RadioDirector {
 public:
  // The map's zones and the radio script (loaded from the dialogs folder
  // when not given). Raises std::runtime_error when a cue's node is missing
  // or holds more than spoken lines and conditions, or a zone's condition is
  // malformed: a fault shows at the start, not in the middle of a walk.
  explicit RadioDirector(const std::vector<levels::RadioZone>& zones,
                         std::shared_ptr<const dialogue::YarnProgram> program = nullptr);
  // The director of a level's own zones.
  static RadioDirector for_level(const levels::Level& level,
                                 std::shared_ptr<const dialogue::YarnProgram> program = nullptr);

  // The talk to start now, if any; it counts as heard from here on. A talk
  // whose conditions leave it silent is not heard and may play later.
  std::optional<RadioCall> next(const RadioMoment& moment);
  // The game has just reloaded after a fall into a fissure, at `now`.
  void fall_survived(double now) { fall_at_ = now; }

  const std::vector<RadioCue>& cues() const { return cues_; }
  const std::set<std::string>& heard() const { return heard_; }

  // The saved `radio` section: {"heard": [ids, sorted]}.
  platform::Json to_data() const;
  // Adds what a saved section heard to what this game heard already, so a
  // load never replays a talk. Null adds nothing. Anything but an object
  // with exactly a list of known ids without repeats raises
  // progress::SectionError(RADIO_MEMORY_MESSAGE), and nothing is added.
  void restore(const platform::Json& data);

 private:
  std::optional<RadioCall> play(const RadioCue& cue, const dialogue::StoryVariables& variables);

  std::shared_ptr<const dialogue::YarnProgram> program_;
  std::vector<RadioCue> cues_;
  std::set<std::string> heard_;
  std::optional<double> fall_at_;
};

// The spoken lines of a radio node with these variables, in order. Raises
// dialogue::YarnError for a node that does not exist.
std::vector<std::string> radio_lines(const std::shared_ptr<const dialogue::YarnProgram>& program,
                                     const std::string& node, const dialogue::StoryVariables& variables);

}  // namespace campaign
