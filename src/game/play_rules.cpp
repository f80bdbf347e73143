#include "game/play_rules.hpp"

#include <algorithm>
#include <optional>

#include "campaign/story_scenes.hpp"
#include "core/key_hints.hpp"
#include "core/settings.hpp"
#include "core/translation.hpp"
#include "game/play_simulation.hpp"

namespace game {

namespace {

// Prompts of the campaign, one for each answer of its decision that names one.
std::string campaign_prompt(const campaign::InteractionPlan& plan, const campaign::CampaignState& st) {
  using campaign::Interaction;
  switch (plan.kind) {
    case Interaction::ReturnToBase: return key_hints::with_key(text::tr("{key} — вернуться к команде"), "interact");
    case Interaction::TaskNotDone:
      return text::fill(text::tr("Задание ещё не выполнено: {task}"), {{"task", campaign::objective(st)}});
    case Interaction::IceScene:
    case Interaction::IceBeacon:
      return key_hints::with_key(campaign::task_done(st) ? text::tr("{key} — поставить маяк у кратера")
                                                      : text::tr("{key} — добыть лёд и поставить маяк"),
                                  "interact");
    case Interaction::IceBeaconSet: return text::tr("Маяк уже установлен — вернитесь на базу");
    case Interaction::Goal:
      return text::fill(text::tr("{key} — {task}"), {{"key", key_hints::key("interact")}, {"task", campaign::objective(st)}});
    // A building for a later day and the second beacon's scene are found by
    // trying; the prompt keeps to the day's task.
    case Interaction::Locked:
    case Interaction::Beacon2Scene:
    case Interaction::Idle:
    case Interaction::None: break;
  }
  return {};
}

// The walk would end here, but the magnetometer waits for the player: the
// return's save would be refused and the evening's panels would hold N and
// V, so the outing goes on until the instrument is done. What it waits for.
std::optional<std::string> held_at_base(const PlaySimulation& sim) {
  const campaign::CampaignState& st = sim.campaign().state();
  if (st.phase != campaign::Phase::Active || !campaign::task_done(st) || !sim.rules().at_base(sim)) return std::nullopt;
  return sim.magnetometer_waits();
}

class CampaignRules final : public PlayRules {
 public:
  bool story() const override { return true; }

  void outfit(PlayBundle& bundle) const override {
    // The suit leaves the base with the day's ration.
    bundle.vitals.oxygen = bundle.campaign->oxygen_limit();
  }

  bool interact(PlaySimulation& sim) const override {
    if (auto waits = held_at_base(sim)) {
      sim.campaign_host().show_message(text::tr("Вылазка не завершена"), *waits);
      return true;
    }
    if (!sim.campaign().interact(sim.campaign_host(), sim.surroundings())) return false;
    sim.talk().settle_campaign_scene();
    return true;
  }

  std::string prompt(const PlaySimulation& sim) const override {
    const campaign::Campaign& c = sim.campaign();
    if (c.panel_open() || sim.talk().shown()) return {};
    if (auto waits = held_at_base(sim)) return *waits;
    return campaign_prompt(c.plan_interaction(sim.surroundings()), c.state());
  }

  bool at_base(const PlaySimulation& sim) const override {
    const auto& w = sim.world();
    return distance(sim.player().position, w.return_position) <= w.return_radius;
  }

  bool update_sleep(PlaySimulation& sim, double dt) const override {
    return sim.campaign().update_sleep(sim.campaign_host(), dt);
  }

  bool arrive(PlaySimulation& sim) const override {
    if (held_at_base(sim)) return true;
    sim.campaign().auto_base(sim.campaign_host(), sim.surroundings());
    sim.talk().settle_campaign_scene();
    return !sim.talk().shown();
  }

  bool breathe(PlaySimulation& sim, double /*dt*/, double walked) const override {
    // The base's own air: no oxygen used and no drift there.
    if (at_base(sim)) return false;
    const auto& st = sim.campaign().state();
    // The last walk home is navigated with a growing error.
    if (st.day == 4 && st.has_flag(campaign::StoryFlag::Record2))
      sim.drift_estimate_east(campaign::FINAL_DRIFT_PER_METRE * walked);
    sim.campaign().consume_oxygen(sim.campaign_host(), walked);
    return true;
  }

  // The story's places speak through the campaign's scenes only.
  bool speaks_by_itself(const PlaySimulation& sim, const levels::RuntimeObject& object) const override {
    return !sim.campaign().roles().includes(object.object_id);
  }
};

class FreeLevelRules final : public PlayRules {
 public:
  bool story() const override { return false; }
  void outfit(PlayBundle&) const override {}
  bool interact(PlaySimulation&) const override { return false; }

  std::string prompt(const PlaySimulation& sim) const override {
    if (at_base(sim)) return key_hints::with_key(text::tr("{key} — вернуться к команде"), "interact");
    if (auto object = sim.nearby_object())
      return text::fill(text::tr("{key} — действие: {object}"),
                        {{"key", key_hints::key("interact")}, {"object", text::tr(object->label)}});
    return {};
  }

  bool at_base(const PlaySimulation& sim) const override {
    return distance(sim.player().position, sim.world().base_position()) <= settings::BASE_RETURN_DISTANCE;
  }
  bool update_sleep(PlaySimulation&, double) const override { return false; }
  bool arrive(PlaySimulation&) const override { return true; }

  bool breathe(PlaySimulation& sim, double dt, double /*walked*/) const override {
    sim.bundle().vitals.consume(std::max(0.0, dt), settings::LEVEL_OXYGEN_SECONDS);
    return true;
  }

  bool speaks_by_itself(const PlaySimulation&, const levels::RuntimeObject&) const override { return true; }
};

}  // namespace

std::unique_ptr<PlayRules> make_play_rules(const levels::Level& level) {
  if (level.id.str() == campaign::CAMPAIGN_LEVEL_ID) return std::make_unique<CampaignRules>();
  return std::make_unique<FreeLevelRules>();
}

}  // namespace game
