#include "game/overlays.hpp"

#include "game/campaign_steps.hpp"
#include "game/level_game.hpp"

namespace game {

using platform::Event;

namespace {

// An open message takes every event but on the death screen, the close
// request included: closing the window must not drop what the player reads.
class MessageOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!game.message_shown() || game.death_shown()) return false;
    game.state().message_panel->handle_event(event);
    return true;
  }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.message_shown() ? PlayHold::Movement : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Message; }
  void draw(LevelGame& game, platform::Surface& screen) override { game.state().message_panel->draw(screen); }
};

// An open conversation takes its keys and clicks, and swallows the rest so
// nothing acts on play behind it; Esc and the close request go on to the
// session. A message over it comes first, and the death screen ends it.
class DialogueOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!game.dialogue_shown() || game.message_shown() || game.session().paused()) return false;
    if (event.type == Event::Type::Quit || event.is_key_down(platform::Key::Escape) || asks_for_pause(event))
      return false;
    try {
      game.state().dialog_panel->handle_event(event);
    } catch (const std::exception& e) {
      game.dialogue_failed(e);
      return true;
    }
    if (!game.dialogue_shown()) game.dialogue_closed();
    return true;
  }
  DrawLayer layer() const override { return DrawLayer::Dialogue; }
  void draw(LevelGame& game, platform::Surface& screen) override {
    if (game.dialogue_shown() && !game.message_shown()) game.state().dialog_panel->draw(screen);
  }
};

// The session: the title, pause and death menus, Esc and the window's
// close request. While a menu is up it takes everything and draws the frame.
class SessionOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    return game.session().handle_event(game, event);
  }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.session().paused() ? PlayHold::Simulation : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Backdrop; }
  void draw(LevelGame&, platform::Surface&) override {}
};

// The briefing of a free level takes every event while open; the
// conversation it starts comes before it, and the session's close request too.
class BriefingOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!game.briefing_open()) return false;
    return game.briefing().handle_event(game, event);
  }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.briefing_open() ? PlayHold::Panel : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Briefing; }
  void draw(LevelGame& game, platform::Surface&) override {
    if (game.briefing_open()) game.briefing().draw(game);
  }
};

// The open tablet takes every key and mouse event, so nothing acts on play
// behind it; the close request goes on to whoever handles it.
class NavigationTabletOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!game.tablet_open() || event.type == Event::Type::Quit) return false;
    game.state().navigation_tablet->handle_event(event);
    return true;
  }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.tablet_open() ? PlayHold::Movement : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Tablet; }
  void draw(LevelGame& game, platform::Surface&) override {
    game.draw_navigation_tablet();
  }
};

// The magnetic panel takes its tab clicks and, on the navigation tab, the
// zoom, and on the map tab the map view's clicks. It comes after the tablet:
// while the full-screen tablet is open the panel under it must not take
// clicks meant for the tablet.
class MagneticPanelOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    auto& panel = *game.state().magnetic_panel;
    if (!panel.visible) return false;
    return panel.handle_event(event, *game.state().navigation_tablet, game.state().magnetometer);
  }
  DrawLayer layer() const override { return DrawLayer::Instruments; }
  // It gives way to an open dialogue, whose box would show it through.
  void draw(LevelGame& game, platform::Surface&) override {
    if (!game.dialogue_shown()) game.draw_magnetic_panel();
  }
};

class PlayKeysOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    game.handle_play_key(event);
    return true;
  }
  DrawLayer layer() const override { return DrawLayer::Hud; }
  // The condition bars; they give way to an open dialogue.
  void draw(LevelGame& game, platform::Surface& screen) override {
    if (!game.dialogue_shown()) game.state().vitals_hud->draw(screen, game.state().vitals);
  }
};

// Layers that only draw.
class PromptLayer final : public Overlay {
 public:
  bool handle_event(LevelGame&, const Event&) override { return false; }
  DrawLayer layer() const override { return DrawLayer::Prompt; }
  void draw(LevelGame& game, platform::Surface&) override {
    if (!game.message_shown() && !game.tablet_open() && !game.dialogue_shown())
      game.draw_interaction_prompt();
  }
};

class FadeLayer final : public Overlay {
 public:
  bool handle_event(LevelGame&, const Event&) override { return false; }
  DrawLayer layer() const override { return DrawLayer::Fade; }
  void draw(LevelGame& game, platform::Surface&) override {
    game.draw_fall_fade();
  }
};

}  // namespace

std::vector<std::unique_ptr<Overlay>> make_play_overlays() {
  std::vector<std::unique_ptr<Overlay>> out;
  out.push_back(std::make_unique<MessageOverlay>());
  out.push_back(std::make_unique<DialogueOverlay>());
  out.push_back(std::make_unique<SessionOverlay>());
  out.push_back(make_campaign_overlay());
  out.push_back(std::make_unique<BriefingOverlay>());
  out.push_back(std::make_unique<NavigationTabletOverlay>());
  out.push_back(std::make_unique<MagneticPanelOverlay>());
  out.push_back(std::make_unique<PlayKeysOverlay>());
  out.push_back(std::make_unique<PromptLayer>());
  out.push_back(std::make_unique<FadeLayer>());
  return out;
}

}  // namespace game
