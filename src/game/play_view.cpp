#include "game/play_view.hpp"

#include <algorithm>

#include "core/settings.hpp"
#include "game/campaign_overlay.hpp"
#include "game/key_map.hpp"
#include "game/level_game.hpp"
#include "game/menu_sounds.hpp"
#include "platform/rect_ops.hpp"
#include "ui/play_marks.hpp"

namespace game {

using platform::Event;

namespace {

// An open message takes every event but on the death screen, the close
// request included: closing the window must not drop what the player reads.
class MessageOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!game.view().message_open() || game.session().death_shown()) return false;
    // The message asked for the magnetometer's key: it closes and the key acts.
    if (!game.session().paused() && magnetometer_asks(game, event)) {
      game.view().panels.message->close();
      return false;
    }
    game.view().message_event(game, KeyMap::current().for_panels(event));
    return true;
  }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.view().message_open() ? PlayHold::Movement : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Message; }
  void draw(LevelGame& game, const ShownLayers&, platform::Surface& screen) override {
    game.view().panels.message->draw(screen);
  }
};

// An open conversation takes its keys and clicks, and swallows the rest so
// nothing acts on play behind it; Esc and the close request go on to the
// session. A message over it comes first, and the death screen ends it.
class DialogueOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    ConversationDirector& talk = game.play().talk();
    if (!talk.shown() || game.view().message_open() || game.session().paused()) return false;
    if (event.type == Event::Type::Quit || is_pause_key(event) || asks_for_pause(event)) return false;
    ui::DialogPanel& panel = talk.panel();
    const Event mapped = KeyMap::current().for_panels(event);
    const auto focus_before = panel.choice_focus();
    const std::size_t made_before = panel.choices_made();
    const bool refused = refuses(panel, mapped);
    try {
      panel.handle_event(mapped);
    } catch (const std::exception& e) {
      talk.failed(e);
      return true;
    }
    sound::SoundEffects& effects = game.session().effects;
    if (panel.choices_made() != made_before) {
      effects.play(sound::SoundCue::MenuPress);
    } else if (refused) {
      effects.play(sound::SoundCue::MenuRefused);
    } else if (event.type == Event::Type::MouseMotion) {
      hover_.at(effects, option_at(panel, event.x, event.y));
    } else {
      hear_focus_move(effects, focus_before, panel.choice_focus());
    }
    if (!talk.shown()) talk.closed();
    return true;
  }
  DrawLayer layer() const override { return DrawLayer::Dialogue; }
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    if (shown.dialogue) game.play().talk().panel().draw(screen);
  }

 private:
  // A number with no answer of its own while answers are offered.
  static bool refuses(const ui::DialogPanel& panel, const Event& event) {
    if (event.type != Event::Type::KeyDown || panel.choices().empty()) return false;
    using platform::Key;
    return event.key >= Key::Num1 && event.key <= Key::Num9 &&
           std::size_t(int(event.key) - int(Key::Num1)) >= panel.choices().size();
  }
  static std::optional<std::size_t> option_at(ui::DialogPanel& panel, int x, int y) {
    for (std::size_t i = 0; i < panel.choices().size(); ++i)
      if (platform::contains(panel.visible_option_rect(i), x, y)) return i;
    return std::nullopt;
  }

  HoverSound<std::size_t> hover_;
};

// The session: the title, pause and death menus, Esc and the window's
// close request. While a menu is up it takes everything and draws the frame.
class SessionOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override { return game.session().handle_event(game, event); }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.session().paused() ? PlayHold::Simulation : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Backdrop; }
  void draw(LevelGame&, const ShownLayers&, platform::Surface&) override {}
};

// The briefing of a free level takes every event while open; the
// conversation it starts comes before it, and the session's close request too.
class BriefingOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!open(game)) return false;
    return game.view().panels.briefing->handle_event(game, event);
  }
  PlayHold holds_play(const LevelGame& game) const override { return open(game) ? PlayHold::Panel : PlayHold::None; }
  DrawLayer layer() const override { return DrawLayer::Briefing; }
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    if (shown.briefing) game.view().panels.briefing->draw(screen);
  }

 private:
  static bool open(const LevelGame& game) { return game.view().briefing_open(); }
};

// The open tablet takes every key and mouse event, so nothing acts on play
// behind it; the close request goes on to whoever handles it.
class NavigationTabletOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (!game.view().tablet_open() || event.type == Event::Type::Quit) return false;
    game.view().panels.tablet->handle_event(KeyMap::current().for_panels(event));
    return true;
  }
  PlayHold holds_play(const LevelGame& game) const override {
    return game.view().tablet_open() ? PlayHold::Movement : PlayHold::None;
  }
  DrawLayer layer() const override { return DrawLayer::Tablet; }
  // Closed, it is the small map in the corner.
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    const PlayBundle& b = game.play().bundle();
    game.view().panels.tablet->draw(screen, b.world->base_position(), b.navigation.estimated_position(),
                                    b.navigation.distance_since_fix, shown.tablet ? &b.route_history : nullptr);
  }
};

// The magnetic panel takes its tab clicks and, on the navigation tab, the
// zoom, and on the map tab the map view's clicks. It comes after the tablet:
// while the full-screen tablet is open the panel under it must not take
// clicks meant for the tablet.
class MagneticPanelOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    PlayPanels& panels = game.view().panels;
    if (!panels.magnetic->visible) return false;
    return panels.magnetic->handle_event(event, *panels.tablet, game.play().bundle().magnetometer);
  }
  DrawLayer layer() const override { return DrawLayer::Instruments; }
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    if (!shown.magnetic_panel) return;
    const PlayBundle& b = game.play().bundle();
    ui::MagneticPanel& panel = *game.view().panels.magnetic;
    // The route only while the panel shows its navigation tab.
    const bool route_shown = panel.visible && panel.active_tab == ui::MagneticTab::Navigation;
    const ui::PanelNavigation navigation{b.world->base_position(), b.navigation.estimated_position(),
                                         b.navigation.distance_since_fix, route_shown ? &b.route_history : nullptr};
    panel.draw(screen, b.magnetometer, *game.view().panels.tablet, navigation);
  }
};

// The keys of play, after every overlay above them has passed the event.
class PlayKeysOverlay final : public Overlay {
 public:
  bool handle_event(LevelGame& game, const Event& event) override {
    if (event.type == Event::Type::KeyDown)
      if (const auto command = KeyMap::current().command_for(event.key)) game.command(*command);
    return true;
  }
  DrawLayer layer() const override { return DrawLayer::Hud; }
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    if (shown.hud) game.view().panels.vitals_hud->draw(screen, game.play().bundle().vitals);
  }
};

// Layers that only draw.
class PromptLayer final : public Overlay {
 public:
  bool handle_event(LevelGame&, const Event&) override { return false; }
  DrawLayer layer() const override { return DrawLayer::Prompt; }
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    if (shown.prompt) ui::draw_prompt(screen, *game.view().panels.message->font(), game.play().interaction_prompt());
  }
};

// The radio's strip: the voice over play while the player keeps walking.
class RadioLayer final : public Overlay {
 public:
  bool handle_event(LevelGame&, const Event&) override { return false; }
  DrawLayer layer() const override { return DrawLayer::Radio; }
  void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) override {
    if (shown.radio) game.view().panels.radio->draw(screen);
  }
};

class FadeLayer final : public Overlay {
 public:
  bool handle_event(LevelGame&, const Event&) override { return false; }
  DrawLayer layer() const override { return DrawLayer::Fade; }
  void draw(LevelGame& game, const ShownLayers&, platform::Surface& screen) override {
    const auto& fall = game.play().memory().fall_started;
    if (!fall) return;
    const double fade = game.level().fall.fade_seconds.num();
    const double elapsed = game.clock() - *fall;
    ui::draw_fade(screen, fade > 0 ? std::min(1.0, elapsed / fade) : 1.0);
  }
};

// The author's notes under --watch, over every other layer.
class AuthorNotesLayer final : public Overlay {
 public:
  bool handle_event(LevelGame&, const Event&) override { return false; }
  DrawLayer layer() const override { return DrawLayer::AuthorNotes; }
  void draw(LevelGame& game, const ShownLayers&, platform::Surface& screen) override {
    ui::draw_author_notes(screen, *game.view().panels.message->font(), game.view().author_notes);
  }
};

}  // namespace

std::optional<Command> magnetometer_asks(const LevelGame& game, const Event& event) {
  if (event.type != Event::Type::KeyDown || !game.play().magnetometer_waits()) return std::nullopt;
  const auto command = KeyMap::current().command_for(event.key);
  if (command != Command::MagnetometerRecord && command != Command::MagnetometerNext) return std::nullopt;
  return command;
}

PlayView::PlayView(const levels::LevelWorld& world, bool story) : story_(story) {
  renew_panels(world);
  // Event order: the first overlay that keeps an event ends its way.
  overlays_.push_back(std::make_unique<MessageOverlay>());
  overlays_.push_back(std::make_unique<DialogueOverlay>());
  overlays_.push_back(std::make_unique<SessionOverlay>());
  overlays_.push_back(make_campaign_overlay());
  overlays_.push_back(std::make_unique<BriefingOverlay>());
  overlays_.push_back(std::make_unique<NavigationTabletOverlay>());
  overlays_.push_back(std::make_unique<MagneticPanelOverlay>());
  overlays_.push_back(std::make_unique<PlayKeysOverlay>());
  overlays_.push_back(std::make_unique<PromptLayer>());
  overlays_.push_back(std::make_unique<RadioLayer>());
  overlays_.push_back(std::make_unique<FadeLayer>());
  overlays_.push_back(std::make_unique<AuthorNotesLayer>());
  for (const auto& overlay : overlays_) layers_.push_back(overlay.get());
  std::stable_sort(layers_.begin(), layers_.end(), [](Overlay* a, Overlay* b) { return a->layer() < b->layer(); });
}

PlayView::~PlayView() = default;

void PlayView::renew_panels(const levels::LevelWorld& world) {
  panels.message = std::make_unique<ui::MessagePanel>(ui::make_font(settings::UI_FONT_SIZE),
                                                      ui::make_font(settings::UI_TITLE_SIZE));
  panels.tablet = std::make_unique<ui::NavigationTablet>(ui::make_font(settings::UI_FONT_SIZE),
                                                         ui::make_font(settings::UI_TITLE_SIZE));
  panels.tablet->map_center = world.spawn;
  panels.magnetic = std::make_unique<ui::MagneticPanel>();
  panels.vitals_hud = std::make_unique<ui::VitalsHUD>();
  panels.radio = std::make_unique<ui::RadioStrip>();
  panels.briefing = std::make_unique<LevelBriefing>(ui::make_font(settings::UI_FONT_SIZE),
                                                    ui::make_font(settings::UI_TITLE_SIZE),
                                                    campaign::level_missions(world.level));
}

void PlayView::bind(PlaySimulation& sim) {
  auto& view = panels.magnetic->manual_view;
  view.model = &sim.bundle().manual_map;
  // Looked up at the time of drawing: a restore replaces the world.
  view.beacon_provider = [&sim] {
    const LevelWorld& current = sim.world();
    ui::MapBeacons out{{}, instruments::map_projection(current)};
    for (const auto& beacon : current.player_beacons)
      out.beacons.push_back({beacon->object_id, beacon->position, beacon->beacon_state == levels::BeaconState::On});
    return out;
  };
  view.on_place_beacon = [&sim] { return sim.place_beacon(); };
  sim.placement_blocked = [this] { return message_open() || tablet_open(); };
}

void PlayView::reset() {
  close_panels();
  panels.radio->clear();
  auto& view = panels.magnetic->manual_view;
  view.cancel();
  view.beacon_status.clear();
  view.selected_id.reset();
}

void PlayView::message_event(LevelGame& game, const Event& event) {
  panels.message->handle_event(event);
  // Esc (the pad's B) is "back"; E closes it as read.
  if (!message_open() && event.is_key_down(platform::Key::Escape))
    game.session().effects.play(sound::SoundCue::MenuBack);
}

void PlayView::handle_event(LevelGame& game, const Event& event) {
  for (const auto& overlay : overlays_)
    if (overlay->handle_event(game, event)) break;
}

PlayHolds PlayView::holds(const LevelGame& game) const {
  PlayHolds out;
  for (const auto& overlay : overlays_) {
    switch (overlay->holds_play(game)) {
      case PlayHold::Simulation: out.simulation = true; break;
      case PlayHold::Panel: out.panel = true; break;
      case PlayHold::Movement: out.movement = true; break;
      case PlayHold::None: break;
    }
  }
  return out;
}

ShownLayers PlayView::shown_layers(const LevelGame& game) const {
  const bool death = game.session().death_shown();
  const bool message = message_open();
  const bool talking = game.play().talk().shown();
  const bool tablet = tablet_open();
  ShownLayers out;
  out.message = message && !death;
  out.dialogue = talking && !message;
  out.tablet = tablet;
  out.magnetic_panel = !talking;
  out.hud = !talking;
  out.prompt = !message && !tablet && !talking;
  out.briefing = briefing_open() && !talking;
  out.campaign = game.play().rules().story() && !death;
  out.radio = !radio_covered(game);
  return out;
}

bool PlayView::radio_covered(const LevelGame& game) const {
  const campaign::Campaign& c = game.play().campaign();
  return game.session().death_shown() || game.session().paused() || message_open() || game.play().talk().shown() ||
         tablet_open() || briefing_open() || c.panel_open() || c.sleeping();
}

void PlayView::draw(LevelGame& game, platform::Surface& screen) {
  const ShownLayers shown = shown_layers(game);
  for (Overlay* overlay : layers_) overlay->draw(game, shown, screen);
}

}  // namespace game
