#include "game/campaign_overlay.hpp"

#include <algorithm>
#include <iostream>
#include <vector>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "game/level_game.hpp"
#include "game/menu_sounds.hpp"
#include "platform/draw.hpp"
#include "platform/rect_ops.hpp"
#include "ui/campaign_panel.hpp"
#include "ui/ending_screen.hpp"
#include "ui/menu_focus.hpp"
#include "ui/skin.hpp"

namespace game {

using platform::Event;

namespace {

// The story script's node of the beacon «Юг».
constexpr const char* SOUTH_BEACON_NODE = "Beacon_South";

class CampaignOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    const campaign::Campaign& c = game.play().campaign();
    if (!c.enabled() || game.session().death_shown()) return false;
    // A panel never holds the key a text on screen asks for.
    if (magnetometer_asks(game, event)) return false;
    if (c.sleeping()) return true;
    if (!c.panel_open()) return false;
    if (event.type == Event::Type::MouseDown && event.button == 1) {
      // The buttons of the last drawing; the panel changes only between frames.
      if (const ui::ActionRect* hit = ui::action_at(buttons_, event.x, event.y)) run(game, hit->action);
    } else if (event.type == Event::Type::MouseMotion) {
      const ui::ActionRect* hit = ui::action_at(buttons_, event.x, event.y);
      const auto at = hit ? std::optional<std::size_t>(hit - buttons_.data()) : std::nullopt;
      hover_.at(game.session().effects, at);
      if (at && focus_.index) focus_.index = at;
    } else if (const ui::MenuKey key = ui::menu_key(event); key != ui::MenuKey::None) {
      handle_focus_key(game, key);
    }
    return true;
  }

  PlayHold holds_play(const LevelGame& game) const override {
    return game.play().campaign().panel_open() ? PlayHold::Panel : PlayHold::None;
  }

  DrawLayer layer() const override { return DrawLayer::Campaign; }

  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    buttons_.clear();
    const campaign::Campaign& c = game.play().campaign();
    if (!shown.campaign) return;
    ensure_fonts();
    const campaign::CampaignState& st = c.state();
    if (st.phase != campaign::Phase::Ended) epilogue_for_ = nullptr;
    if (st.phase == campaign::Phase::Ended) {
      // A load brings a campaign of its own: its ending gets its own epilogue.
      if (epilogue_for_ != &c) {
        ending_.set_epilogue(campaign::epilogue(st, south_lit(game.play().world())));
        epilogue_for_ = &c;
      }
      const auto picture = asset_paths::catalogue().IMAGES_DIR / campaign::ending_picture(st);
      focus_.fit(1);
      const platform::Rect quit = ending_.draw(screen, picture, *font_, focus_.index.has_value());
      buttons_.push_back({quit, campaign::PanelActionKind::Quit});
    } else if (c.panel_open() && !game.play().talk().shown()) {
      const campaign::PanelContent content = c.panel();
      focus_.fit(content.actions.size());
      buttons_ = ui::draw_campaign_panel(screen, *font_, *title_font_, content.rows, content.actions,
                                         game.input().mouse_x(), game.input().mouse_y(), focus_.index);
    }
    if (buttons_.empty()) focus_ = {};
    if (const int alpha = c.sleep_veil_alpha(); alpha > 0)
      platform::overlay_rect(screen, {0, 0, screen.width(), screen.height()},
                             ui::veil(static_cast<std::uint8_t>(alpha)));
  }

 private:
  // A press that ends in a message (no battery, a failed save) was refused.
  void run(LevelGame& game, campaign::PanelActionKind action) {
    std::cout << "[CAMPAIGN] action " << campaign::panel_action_name(action) << std::endl;
    sound::SoundEffects& effects = game.session().effects;
    effects.play(sound::SoundCue::MenuPress);
    const bool message_before = game.view().message_open();
    game.play().campaign().action(game.play().campaign_host(), action);
    if (!message_before && game.view().message_open()) effects.play(sound::SoundCue::MenuRefused);
  }

  // Arrows (the d-pad) move over the buttons of the last drawing, E, Return
  // or Space (the A button) run the focused one.
  void handle_focus_key(LevelGame& game, ui::MenuKey key) {
    focus_.fit(buttons_.size());
    if (key == ui::MenuKey::Confirm && focus_.index) {
      const campaign::PanelActionKind action = buttons_[*focus_.index].action;
      // The next panel's buttons are new: its focus starts at the top.
      focus_.index = 0;
      run(game, action);
      return;
    }
    const auto before = focus_.index;
    focus_.move(key == ui::MenuKey::Up || key == ui::MenuKey::Left ? -1 : 1, buttons_.size());
    hear_focus_move(game.session().effects, before, focus_.index);
  }

  // The beacon «Юг» of the map, the one its own conversation relights, shines.
  static bool south_lit(const levels::LevelWorld& world) {
    return std::any_of(world.interactive_objects.begin(), world.interactive_objects.end(), [](const auto& object) {
      return object->kind == levels::ObjectKind::Beacon && object->dialogue_node == SOUTH_BEACON_NODE &&
             object->beacon_state == levels::BeaconState::On;
    });
  }

  void ensure_fonts() {
    if (font_) return;
    font_ = ui::make_font(settings::UI_FONT_SIZE);
    title_font_ = ui::make_font(settings::UI_TITLE_SIZE);
  }

  ui::FontHandle font_, title_font_;
  std::vector<ui::ActionRect> buttons_;
  ui::MenuFocus focus_;
  HoverSound<std::size_t> hover_;
  ui::EndingScreen ending_;
  // The campaign whose ending the epilogue was made for: once, not every frame.
  const campaign::Campaign* epilogue_for_ = nullptr;
};

}  // namespace

std::unique_ptr<Overlay> make_campaign_overlay() { return std::make_unique<CampaignOverlay>(); }

}  // namespace game
