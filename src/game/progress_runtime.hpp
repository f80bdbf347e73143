#pragma once
// Saving and loading the outing: the whole game captured into one progress
// document, checked as a load would check it before it is written, and a
// restore that builds every new component aside and swaps them in at once,
// so a refused load leaves the running game exactly as it was.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/briefing.hpp"
#include "platform/json.hpp"
#include "progress/fingerprint.hpp"
#include "rendering/scene_renderer.hpp"

namespace game {

class LevelBriefing;
class LevelGame;
class PlaySimulation;
struct PlayBundle;

// The magnetic field's sources as the fingerprint hashes them.
const std::vector<progress::MagneticSourceRow>& field_sources();

// Raises progress::ProgressError while a save or a voluntary load must wait:
// a fall, an anomaly recording, a look-alike sample awaiting its answer.
void require_ready(const PlaySimulation& play);

// The checked progress document of play and the briefing beside it.
platform::Json snapshot(PlaySimulation& play, const LevelBriefing& briefing);

// Everything a load installs, built aside; nothing of the game is changed.
struct PreparedRestore {
  std::unique_ptr<PlayBundle> bundle;
  std::unique_ptr<rendering::SceneRenderer> renderer;
  campaign::BriefingState briefing;
  std::optional<std::string> dialog_object_id;  // whose dialogue the restored panel shows
};
// `build` makes the new bundle (the game's builds its renderer beside it).
using BundleBuild = std::function<std::unique_ptr<PlayBundle>()>;
PreparedRestore prepare(PlaySimulation& play, const LevelBriefing& briefing, const platform::Json& document,
                        const BundleBuild& build);
// Swaps the prepared components in; `after_fall` makes movement wait for the
// keys to be released.
void commit(LevelGame& game, PreparedRestore restore, bool after_fall);

// The level's slots: the outing, and beside it the state of the campaign's
// latest morning (the day's start), which a save in the morning also writes.
enum class Slot { Outing, DayStart };
std::string slot_id(const LevelGame& game, Slot slot);
bool slot_exists(const LevelGame& game, Slot slot);

// Capture and write into the level's slot; the player's text on failure.
std::optional<std::string> save_to_store(LevelGame& game);
// Read, prepare and commit; the player's text on failure.
std::optional<std::string> load_from_store(LevelGame& game, bool after_fall, Slot slot = Slot::Outing);

}  // namespace game
