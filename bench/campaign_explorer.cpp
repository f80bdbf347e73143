#include "campaign_explorer.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include "campaign/campaign.hpp"
#include "core/settings.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "levels/walking_routes.hpp"

namespace bench {

namespace {

using campaign::Phase;
using campaign::Place;
using platform::Event;
using platform::Key;

constexpr double FRAME_SECONDS = 0.05;
// Nothing that matters changed for this long: the run is stuck.
constexpr double STUCK_SECONDS = 120.0;
constexpr std::size_t LOGGED_EVENTS = 30;
// A mischief starts on about one frame in this many (every 15 s of play).
constexpr int MISCHIEF_ODDS = 300;
// The walk's plan is made again this often, and after anything that moved the player.
constexpr int REPLAN_FRAMES = 200;
// The death screen's and the pause menu's buttons on the 1280 x 720 screen.
constexpr int DEATH_LOAD_X = 436, DEATH_RESTART_X = 844, DEATH_BUTTON_Y = 622;
constexpr int PAUSE_X = 300, PAUSE_RESUME_Y = 244, PAUSE_SAVE_Y = 324, PAUSE_LOAD_Y = 408;
constexpr Key INSTRUMENT_KEYS[] = {Key::N, Key::V, Key::B, Key::M, Key::G, Key::R, Key::Tab, Key::J, Key::F6};

// What the run watches for change; equal for two minutes means stuck.
using Signature = std::tuple<int, int, long, long, bool, int, bool, bool, int, int, bool, std::size_t>;

enum class Mischief { None, Detour, Fissure, StandStill };

class Explorer {
 public:
  Explorer(game::LevelGame& game, std::uint32_t seed, const ExploreOptions& options)
      : game_(game), options_(options), random_(seed) {
    result_.seed = seed;
  }

  ExploreRun run() {
    try {
      start();
      while (!finished()) frame();
    } catch (const std::exception& e) {
      result_.failure = e.what();
    }
    release_all();
    result_.day = state().day;
    result_.last_events.assign(log_.begin(), log_.end());
    return result_;
  }

 private:
  const campaign::CampaignState& state() const { return game_.play().campaign().state(); }
  double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(double p) { return uniform() < p; }

  void start() {
    game_.running = true;
    game_.clock = [this] { return now_; };
    game_.restart_from_level_start();
    tick();
    // Drawn before the first event, as every frame is: a panel's keys act on
    // the buttons last drawn, which were the last run's ending.
    game_.draw();
    // As the title's new game does: the first morning is saved.
    if (auto error = game_.save_outing()) throw std::runtime_error("first save: " + *error);
    bundle_ = &game_.play().bundle();
  }

  bool finished() {
    const auto& st = state();
    if (st.phase == Phase::Ended || (options_.last_day > 0 && st.day >= options_.last_day)) {
      result_.ended = true;
      return true;
    }
    if (!game_.running) {
      result_.failure = "the game ended without an ending";
      return true;
    }
    if (result_.frames >= options_.frame_budget) {
      result_.failure = "no ending within the frame budget";
      return true;
    }
    if (now_ - changed_at_ >= STUCK_SECONDS) {
      result_.stuck = true;
      return true;
    }
    return false;
  }

  void frame() {
    policy();
    game_.handle_events();
    tick();
    if (result_.frames % options_.draw_every == 0 || !just_walking()) game_.draw();
    ++result_.frames;
    watch();
  }

  bool just_walking() const {
    return !game_.session().paused() && !game_.play().campaign().panel_open() && !game_.play().talk().shown() &&
           !game_.view().message_open() && !game_.view().tablet_open();
  }

  void tick() {
    now_ += FRAME_SECONDS;
    game_.update(FRAME_SECONDS);
  }

  // ---------------------------------------------------------------- events

  void log(const std::string& what) {
    char line[160];
    std::snprintf(line, sizeof line, "t=%.2f day %d: %s", now_, state().day, what.c_str());
    log_.push_back(line);
    if (log_.size() > LOGGED_EVENTS) log_.pop_front();
  }
  void send(const Event& event) { game_.input().inject(event); }
  void key(Event::Type type, Key key) {
    Event e;
    e.type = type;
    e.key = key;
    send(e);
  }
  void press(Key k) {
    key(Event::Type::KeyDown, k);
    key(Event::Type::KeyUp, k);
    log("press " + std::to_string(int(k)));
  }
  void click(int x, int y) {
    Event e;
    e.type = Event::Type::MouseDown;
    e.button = 1;
    e.x = x;
    e.y = y;
    send(e);
    e.type = Event::Type::MouseUp;
    send(e);
    log("click " + std::to_string(x) + "," + std::to_string(y));
  }
  void hold(const std::set<Key>& wanted) {
    if (wanted == held_) return;
    for (Key k : held_)
      if (!wanted.count(k)) key(Event::Type::KeyUp, k);
    for (Key k : wanted)
      if (!held_.count(k)) key(Event::Type::KeyDown, k);
    held_ = wanted;
    std::string keys;
    for (Key k : wanted) keys += std::to_string(int(k)) + " ";
    log("hold " + keys);
  }
  void release_all() {
    hold({});
    game_.handle_events();
  }

  // ---------------------------------------------------------------- watching

  void watch() {
    const auto& st = state();
    const auto& session = game_.session();
    const Vec2 p = game_.play().player().position;
    const Signature now{st.day,
                        int(st.phase),
                        std::lround(p.x * 20),
                        std::lround(p.y * 20),
                        game_.play().campaign().panel_open(),
                        session.menu.mode ? int(*session.menu.mode) : -1,
                        game_.play().talk().shown(),
                        game_.view().message_open(),
                        int(st.pending),
                        st.evening_index,
                        st.morning_done,
                        st.flags.size()};
    if (now != signature_) {
      signature_ = now;
      changed_at_ = now_;
    }
    const bool dead = session.death_shown();
    if (dead && !dead_) {
      ++result_.deaths;
      died_at_ = now_;
      log("death: " + session.menu.error);
    }
    dead_ = dead;
    if (&game_.play().bundle() != bundle_) {
      bundle_ = &game_.play().bundle();
      ++result_.loads;
      replan_ = true;
      log("a new bundle");
    }
  }

  // ---------------------------------------------------------------- the policy

  void policy() {
    auto& session = game_.session();
    if (session.death_shown()) return on_death();
    if (session.paused()) return on_pause();
    if (mischief_ == Mischief::None && chance(1.0 / MISCHIEF_ODDS)) start_mischief();
    if (wait_ > 0) {
      --wait_;
      return;
    }
    if (game_.view().message_open()) {
      hold({});
      return press(Key::E);
    }
    if (game_.play().talk().shown()) {
      hold({});
      const auto& choices = game_.play().bundle().dialog_panel->choices();
      return press(choices.empty() ? Key::E : Key(int(Key::Num1) + below(int(choices.size()))));
    }
    if (game_.view().tablet_open()) return press(Key::Tab);
    const auto& magnetometer = game_.play().bundle().magnetometer;
    if (magnetometer.duplicate_pending()) return press(chance(0.5) ? Key::N : Key::V);
    if (magnetometer.recording() && now_ - recording_since_ > 4.0) return press(Key::N);
    if (!magnetometer.recording()) recording_since_ = now_;
    const campaign::Campaign& c = game_.play().campaign();
    if (c.sleeping()) return hold({});
    if (c.panel_open()) return on_panel();
    if (mischief_ != Mischief::None) return on_mischief();
    walk_the_day();
  }

  void on_death() {
    hold({});
    // The reason is read first; then one of the two ways back.
    if (now_ - died_at_ < 1.2 + uniform()) return;
    const bool load = game_.session().menu.can_continue && chance(0.5);
    if (chance(0.7)) return click(load ? DEATH_LOAD_X : DEATH_RESTART_X, DEATH_BUTTON_Y);
    press(Key::Down);
    if (!load) press(Key::Down);
    press(Key::E);
    died_at_ = now_;  // the keys' answer is seen before the next try
  }

  void on_pause() {
    if (chance(0.8)) return;  // a moment in the menu
    switch (below(5)) {
      case 0: return click(PAUSE_X, PAUSE_SAVE_Y);
      case 1: return click(PAUSE_X, PAUSE_LOAD_Y);
      case 2: return click(PAUSE_X, PAUSE_RESUME_Y);
      case 3: return press(Key::F5);
      default: hold({}); return press(Key::Escape);
    }
  }

  void on_panel() {
    hold({});
    // The arrows show the focus on the first button, a few more move it, E presses it.
    const std::size_t actions = game_.play().campaign().panel().actions.size();
    press(Key::Down);
    for (int i = below(int(std::max<std::size_t>(1, actions))); i > 0; --i) press(Key::Down);
    press(Key::E);
    wait_ = 2;
  }

  void start_mischief() {
    const int kind = below(9);
    log("mischief " + std::to_string(kind));
    switch (kind) {
      case 0: return press(INSTRUMENT_KEYS[below(int(std::size(INSTRUMENT_KEYS)))]);
      case 1: return press(chance(0.5) ? Key::F5 : Key::F9);
      case 2: return press(Key::Escape);
      case 3: return click(below(settings::SCREEN_WIDTH), below(settings::SCREEN_HEIGHT));
      case 4: {
        Event lost;
        lost.type = Event::Type::FocusLost;
        send(lost);
        return log("focus lost");
      }
      case 5:  // a key held into the pause menu
        hold({Key::W});
        return press(Key::Escape);
      case 6: return begin(Mischief::Detour, 2.0 + 4.0 * uniform());
      case 7: return begin(Mischief::Fissure, 6.0);
      default: return begin(Mischief::StandStill, 1.0 + 5.0 * uniform());
    }
  }

  void begin(Mischief kind, double seconds) {
    mischief_ = kind;
    mischief_until_ = now_ + seconds;
    const double angle = 2 * M_PI * uniform();
    detour_ = {std::cos(angle), std::sin(angle)};
    if (kind == Mischief::Fissure) {
      // Straight at the nearest fissure.
      const Vec2 p = game_.play().player().position;
      double best = 1e18;
      for (const auto& object : game_.play().world().level.objects)
        if (object->kind() == levels::ObjectKind::Fissure) {
          const Vec2 to = Vec2{object->position.at(0), object->position.at(1)} - p;
          const double d = std::hypot(to.x, to.y);
          if (d < best && d > 0) best = d, detour_ = {to.x / d, to.y / d};
        }
    }
  }

  void on_mischief() {
    if (now_ >= mischief_until_) {
      mischief_ = Mischief::None;
      replan_ = true;
      return hold({});
    }
    if (mischief_ == Mischief::StandStill) return hold({});
    steer(detour_, mischief_ == Mischief::Fissure);
  }

  void steer(Vec2 to, bool run) { hold(steering_keys(to, run)); }

  // The day's next place, or home once its task is done.
  std::optional<Place> goal() const {
    const auto& st = state();
    if (campaign::task_done(st)) return std::nullopt;
    switch (st.day) {
      case 1: return Place::Ice;
      case 2: return Place::Debris;
      case 3: return st.has_flag(campaign::StoryFlag::Beacon2) ? Place::Station : Place::Debris;
      default: return Place::Final;
    }
  }

  bool near(Place place, Vec2 p) const {
    const auto& play = game_.play();
    return play.campaign().surroundings(play.world(), p, play.player().radius, false).near(place);
  }

  void walk_the_day() {
    const std::optional<Place> place = goal();
    const Vec2 at = game_.play().player().position;
    if (place && near(*place, at)) {
      hold({});
      // E at the place; again now and then should the first be lost.
      if (now_ - pressed_e_at_ > 2.0) {
        press(Key::E);
        pressed_e_at_ = now_;
      }
      return;
    }
    const int goal_key = place ? int(*place) : -1;
    if (replan_ || goal_key != planned_goal_ || ++since_plan_ >= REPLAN_FRAMES) plan(place);
    if (path_.empty()) return hold({});
    while (next_ + 1 < path_.size() && distance(at, path_[next_]) < 0.75) ++next_;
    steer(path_[next_] - at, true);
  }

  void plan(const std::optional<Place>& place) {
    replan_ = false;
    since_plan_ = 0;
    planned_goal_ = place ? int(*place) : -1;
    const auto& world = game_.play().world();
    const std::size_t beacons = world.player_beacons.size();
    if (!grid_ || grid_world_ != &world || grid_beacons_ != beacons) {
      grid_ = std::make_unique<levels::WalkingGrid>(world, game_.play().factory().prepared()->fissures.get(),
                                                    settings::PLAYER_RADIUS, 0.5);
      grid_world_ = &world;
      grid_beacons_ = beacons;
    }
    Vec2 start = game_.play().player().position;
    for (double r = 0.0; r <= 2.0 && !grid_->walkable(start); r += 0.125)
      for (int k = 0; k < 16 && !grid_->walkable(start); ++k)
        start = game_.play().player().position + Vec2{r * std::cos(k * M_PI / 8), r * std::sin(k * M_PI / 8)};
    std::vector<levels::ReachTest> stops;
    if (place) stops.push_back([this, p = *place](Vec2 point) { return near(p, point); });
    levels::WalkedRoute route = grid_->route(start, stops, world.return_position);
    path_.clear();
    next_ = 0;
    if (!std::isfinite(route.length)) return;
    if (place)
      for (std::size_t i = 0; i < route.path.size(); ++i)
        if (stops.front()(route.path[i])) {
          route.path.resize(i + 1);
          break;
        }
    path_ = std::move(route.path);
  }

  game::LevelGame& game_;
  const ExploreOptions& options_;
  std::mt19937 random_;
  ExploreRun result_;
  double now_ = 1000.0;
  double changed_at_ = 1000.0, died_at_ = 0.0, pressed_e_at_ = 0.0, recording_since_ = 0.0;
  Signature signature_{};
  bool dead_ = false;
  const void* bundle_ = nullptr;
  std::deque<std::string> log_;
  std::set<Key> held_;
  int wait_ = 0;
  Mischief mischief_ = Mischief::None;
  double mischief_until_ = 0.0;
  Vec2 detour_;
  std::unique_ptr<levels::WalkingGrid> grid_;
  const levels::LevelWorld* grid_world_ = nullptr;
  std::size_t grid_beacons_ = 0;
  std::vector<Vec2> path_;
  std::size_t next_ = 0;
  bool replan_ = true;
  int planned_goal_ = -2, since_plan_ = 0;
};

// The game's own log says nothing the counts do not, many times a frame.
class QuietLog {
 public:
  QuietLog() : old_(std::cout.rdbuf(nullptr)) {}
  ~QuietLog() {
    std::cout.rdbuf(old_);
    std::cout.clear();
  }

 private:
  std::streambuf* old_;
};

}  // namespace

std::set<Key> steering_keys(Vec2 to, bool run) {
  std::set<Key> keys;
  if (run) keys.insert(Key::LeftShift);
  if (std::hypot(to.x, to.y) <= 0.05) return keys;
  const double sector = std::round(std::atan2(to.y, to.x) / (M_PI / 4));
  const int dx = int(std::lround(std::cos(sector * M_PI / 4))), dy = int(std::lround(std::sin(sector * M_PI / 4)));
  if (dx > 0) keys.insert(Key::D);
  if (dx < 0) keys.insert(Key::A);
  if (dy > 0) keys.insert(Key::S);
  if (dy < 0) keys.insert(Key::W);
  return keys;
}

std::string ExploreSummary::line() const {
  return "explore runs=" + std::to_string(runs) + " endings=" + std::to_string(endings) +
         " stuck=" + std::to_string(stuck) + " deaths=" + std::to_string(deaths) + " loads=" + std::to_string(loads) +
         " frames=" + std::to_string(frames);
}

ExploreRun explore_once(game::LevelGame& game, std::uint32_t seed, const ExploreOptions& options) {
  const std::filesystem::path saves = std::filesystem::temp_directory_path() /
                                      ("hollowmere-explore-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
  std::filesystem::remove_all(saves);
  const progress::ProgressStore kept = game.progress_store;
  game.progress_store = progress::ProgressStore(saves);
  ExploreRun run;
  {
    QuietLog quiet;
    run = Explorer(game, seed, options).run();
  }
  game.progress_store = kept;
  std::filesystem::remove_all(saves);
  return run;
}

ExploreSummary explore(game::LevelGame& game, const ExploreOptions& options, std::string* report) {
  ExploreSummary summary;
  for (int i = 0; i < options.runs; ++i) {
    const ExploreRun run = explore_once(game, options.seed + static_cast<std::uint32_t>(i), options);
    ++summary.runs;
    summary.endings += run.ended ? 1 : 0;
    summary.stuck += run.stuck ? 1 : 0;
    summary.deaths += run.deaths;
    summary.loads += run.loads;
    summary.frames += run.frames;
    if (run.ended || !report) continue;
    *report += "seed " + std::to_string(run.seed) + " day " + std::to_string(run.day) + ": " +
               (run.stuck ? std::string("stuck") : run.failure) + "\n";
    for (const auto& event : run.last_events) *report += "  " + event + "\n";
  }
  return summary;
}

}  // namespace bench
