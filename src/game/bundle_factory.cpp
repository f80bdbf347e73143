#include "game/bundle_factory.hpp"

#include "core/asset_paths.hpp"
#include "game/play_rules.hpp"

namespace game {

BundleFactory::BundleFactory(const Level& level, std::function<double()> clock, ui::DialogPanel::HeldQuery held)
    : level_(level), clock_(std::move(clock)), held_(std::move(held)) {}

std::unique_ptr<PlayBundle> BundleFactory::build(const PlayRules& rules, const BundleHook& built) const {
  auto next = std::make_unique<PlayBundle>();
  next->world = std::make_shared<LevelWorld>(levels::build_level_world(level_));
  auto& world = *next->world;
  // A campaign map missing one of the story's places stops here, before the
  // long preparation.
  next->campaign = std::make_unique<campaign::Campaign>(world);
  // A fault of the radio script refuses the start, as the story program's does.
  if (next->campaign->enabled()) {
    if (!radio_program_)
      radio_program_ = std::make_shared<const dialogue::FinalYarnProgram>(asset_paths::catalogue().DIALOGS_DIR /
                                                                          campaign::RADIO_FILE);
    next->radio = campaign::RadioDirector::for_level(level_, radio_program_);
  }
  // Gameplay's own preparation comes first and is kept for the level.
  if (prepared_)
    prepared_->attach(world);
  else
    prepared_ = levels::prepare_level(world);
  next->player = std::make_shared<entities::LevelPlayer>(world.spawn, settings::PLAYER_SPEED, settings::PLAYER_RADIUS);
  next->player->bounds = world.playable_bounds;
  next->player->hazards = prepared_->fissures;
  next->navigation = navigation::InertialNavigation(world.spawn);
  next->route_history = navigation::RouteHistory(world.spawn, settings::NAV_ROUTE_SAMPLE_DISTANCE);
  if (built) built(*next, prepared_);
  levels::validate_reference_points(world, next->player->radius, prepared_->hazard_query());
  next->magnetometer = instruments::Magnetometer(clock_);
  next->magnetometer.sync(next->player->position);
  next->manual_map.bind(instruments::map_projection(world).bounds, instruments::legacy_projection(world));
  next->dialog_panel = std::make_unique<ui::DialogPanel>(held_, clock_);
  rules.outfit(*next);
  return next;
}

}  // namespace game
