#pragma once
// The campaign inside the level game: what the game does when the campaign
// asks (save, messages, story scenes, beacons, debris), and the overlay of
// its panels, sleep veil and ending screen.

#include <memory>
#include <optional>
#include <string>

#include "campaign/campaign.hpp"
#include "game/overlays.hpp"

namespace game {

class LevelGame;

class GameCampaignHost final : public campaign::CampaignHost {
 public:
  explicit GameCampaignHost(LevelGame& game) : game_(game) {}

  bool save() override;
  std::string save_error() const override { return save_error_; }
  void show_message(const std::string& title, const std::string& text) override;
  void open_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables& variables) override;
  std::string place_beacon() override;
  void collect_debris(const std::string& object_id) override;
  campaign::OutingVitals& vitals() override;
  void quit() override;

 private:
  LevelGame& game_;
  std::string save_error_;
};

// The morning and evening panels, the sleep veil and the ending: while one
// is up it takes every event, and a click on a button runs its action.
std::unique_ptr<Overlay> make_campaign_overlay();

}  // namespace game
