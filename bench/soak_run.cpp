#include "soak_run.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include "campaign/campaign_state.hpp"
#include "campaign/story_scenes.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"

namespace bench {

namespace {

using platform::Event;
using platform::Key;

double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// What the allocator has handed out and not taken back: when the resident
// size grows and this does not, the growth is the allocator's free lists, not
// the game's.
double heap_in_use_mb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Swallows the game's own log for the length of the run: hundreds of
// thousands of frames of it say nothing the counts do not.
class Silence {
 public:
  Silence() : old_(std::cout.rdbuf(&sink_)) {}
  ~Silence() { std::cout.rdbuf(old_); }

 private:
  struct Sink : std::streambuf {
    int overflow(int c) override { return c == EOF ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  } sink_;
  std::streambuf* old_;
};

// Refusals a save or a load gives by design while play is in a state that
// cannot be saved, or before the first save. A player at a fissure's edge,
// whose disk already touches it before the fall begins, may not save there
// either: that slot would not load.
bool expected_refusal(const std::string& text) {
  for (const char* allowed : {"Дождитесь окончания падения", "Сначала завершите запись аномалии",
                              "Сначала решите, сохранять ли похожий образец",
                              "Для этого уровня ещё нет сохранения", "Сохранённое положение на разломе"})
    if (text.find(allowed) != std::string::npos) return true;
  return false;
}

// The campaign's day under way, as the frame benchmark plays it: the
// morning's panel would otherwise hold every key.
void start_outing(game::LevelGame& game) {
  if (!game.play().campaign().enabled()) return;
  campaign::CampaignState outing;
  outing.phase = campaign::Phase::Active;
  outing.morning_done = true;
  const platform::Json data = outing.to_data();
  game.play().bundle().campaign = std::make_unique<campaign::Campaign>(game.play().world(), &data);
}

class Soak {
 public:
  Soak(game::LevelGame& game, std::uint32_t seed) : game_(game), random_(seed) {}

  SoakResult run(long long frames) {
    const std::filesystem::path saves =
        std::filesystem::temp_directory_path() / ("hollowmere-soak-" + std::to_string(::getpid()));
    std::filesystem::remove_all(saves);
    game_.progress_store = progress::ProgressStore(saves);
    game_.clock = [this] { return now_; };
    watch_progress_actions();
    start_outing(game_);

    SoakResult result;
    result.frames = frames;
    {
      Silence quiet;
      for (long long i = 0; i < frames; ++i) {
        step(i);
        if (i + 1 == std::max<long long>(1, frames / 10)) result.rss_start_mb = resident_mb();
        if (frames >= 10 && (i + 1) % (frames / 10) == 0)
          std::fprintf(stderr, "soak at frame %lld: rss_mb=%.1f heap_mb=%.1f errors=%d saves=%d loads=%d falls=%d\n",
                       i + 1, resident_mb(), heap_in_use_mb(), errors_, saves_, loads_, falls_);
      }
    }
    result.rss_end_mb = resident_mb();
    result.errors = errors_;
    result.saves = saves_;
    result.loads = loads_;
    result.dialogues = dialogues_;
    result.falls = falls_;
    result.restarts = restarts_;
    std::filesystem::remove_all(saves);
    return result;
  }

 private:
  void error(const std::string& what) {
    ++errors_;
    if (errors_ <= 20) std::fprintf(stderr, "soak error at %.2f s: %s\n", now_, what.c_str());
  }

  // Every save and load, from F5, F9 or a restart after a fall, is checked
  // on its way out.
  void watch_progress_actions() {
    auto save = game_.save_outing;
    auto load = game_.load_outing;
    game_.save_outing = [this, save] {
      auto refusal = save();
      if (refusal && !expected_refusal(*refusal)) error("save: " + *refusal);
      saves_ += !refusal;
      return refusal;
    };
    game_.load_outing = [this, load](bool after_fall) {
      auto refusal = load(after_fall);
      if (refusal && !expected_refusal(*refusal)) error("load: " + *refusal);
      loads_ += !refusal;
      return refusal;
    };
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random_)];
  }

  void key(Event::Type type, Key k) {
    Event e;
    e.type = type;
    e.key = k;
    game_.input().inject(e);
  }
  void tap(Key k) {
    key(Event::Type::KeyDown, k);
    key(Event::Type::KeyUp, k);
  }

  // The movement keys held for the next stretch: a direction, sometimes
  // running, sometimes standing still.
  void change_walk() {
    for (Key k : held_) key(Event::Type::KeyUp, k);
    held_.clear();
    if (!chance(0.15)) {
      if (chance(0.6)) held_.push_back(chance(0.5) ? Key::W : Key::S);
      if (chance(0.6)) held_.push_back(chance(0.5) ? Key::A : Key::D);
      if (chance(0.3)) held_.push_back(Key::LeftShift);
    }
    for (Key k : held_) key(Event::Type::KeyDown, k);
    walk_left_ = std::uniform_int_distribution<int>(20, 240)(random_);
  }

  // Next to an object with a dialogue, or into a story scene.
  void seek_dialogue() {
    if (game_.play().talk().shown() || game_.session().death_shown() || game_.play().memory().fall_started) return;
    if (chance(0.5) && game_.play().campaign().enabled()) {
      game_.play().talk().open_scene(pick(campaign::story_scenes()), {});
      return;
    }
    std::vector<levels::ObjectRef> talkers;
    for (const auto& object : game_.play().world().interactive_objects)
      if (!object->dialogue_node.empty()) talkers.push_back(object);
    if (talkers.empty()) return;
    const auto& object = pick(talkers);
    game_.play().player().position = object->position + Vec2{0.0, object->collision_radius + game_.play().player().radius + 0.3};
    tap(Key::E);
  }

  // Into the long fissure from its north side; the fall runs its course on
  // the game's clock and the death screen waits for the restart.
  void walk_into_fissure() {
    if (game_.play().talk().shown() || game_.session().death_shown() || game_.play().memory().fall_started) return;
    game_.view().panels.message->close();
    if (game_.view().tablet_open()) tap(Key::Tab);
    for (const auto& fissure : game_.play().world().fissure_records) {
      for (Key k : held_) key(Event::Type::KeyUp, k);
      held_ = {Key::S};
      key(Event::Type::KeyDown, Key::S);
      walk_left_ = 600;
      game_.play().player().position = fissure->position.pair() + Vec2{0.0, -12.0};
      return;
    }
  }

  void after_death() {
    for (Key k : held_) key(Event::Type::KeyUp, k);
    held_.clear();
    // The way back is the death screen's own: a click loads the saved outing
    // after the fall, or starts the level again when there is none.
    const bool saved = std::filesystem::exists(game_.progress_store.path(game_.level().id.str()));
    Event click;
    click.type = Event::Type::MouseDown;
    click.button = 1;
    click.x = 640;
    click.y = 360;
    game_.input().inject(click);
    try {
      game_.handle_events();
    } catch (const std::exception& e) {
      error(std::string("way back: ") + e.what());
      return;
    }
    if (game_.session().death_shown() || game_.view().message_open()) {
      error("the death screen did not lead back");
      game_.view().panels.message->close();
      return;
    }
    if (saved) {
      ++loads_;
    } else {
      start_outing(game_);
      ++restarts_;
    }
  }

  // A player who wants to save first ends a recording and answers a
  // look-alike sample, a frame apart, as the game asks; then F5 or F9.
  void ready_for_progress_key() {
    const auto& magnetometer = game_.play().bundle().magnetometer;
    if (--progress_wait_ > 0) {
      if (magnetometer.recording()) tap(Key::N);
      else if (magnetometer.duplicate_pending()) tap(Key::V);
      return;
    }
    if (game_.view().tablet_open()) tap(Key::Tab);
    game_.view().panels.message->close();
    tap(*progress_key_);
    progress_key_.reset();
  }

  void count_events() {
    const bool talking = game_.play().talk().shown(), falling = game_.play().memory().fall_started.has_value();
    dialogues_ += talking && !was_talking_;
    falls_ += falling && !was_falling_;
    was_talking_ = talking;
    was_falling_ = falling;
  }

  void step(long long frame) {
    static const std::vector<Key> PLAY_KEYS = {Key::E,    Key::R,    Key::N,     Key::B,      Key::V,    Key::G,
                                               Key::M,    Key::Tab,  Key::J,     Key::F6,     Key::Space, Key::Return,
                                               Key::Num1, Key::Num2, Key::Num3,  Key::Num4,   Key::Up,   Key::Down,
                                               Key::Minus, Key::Equals, Key::KeypadPlus, Key::KeypadMinus};
    if (--walk_left_ <= 0) change_walk();
    if (chance(0.05)) tap(pick(PLAY_KEYS));
    if (!progress_key_ && chance(0.003)) {
      progress_key_ = chance(0.6) ? Key::F5 : Key::F9;
      progress_wait_ = 3;
    }
    if (progress_key_) ready_for_progress_key();
    if (chance(0.0015)) seek_dialogue();
    if (chance(0.0004)) walk_into_fissure();
    // An open panel holds play; the player reads it and closes it.
    if (game_.view().message_open() && chance(0.02)) game_.view().panels.message->close();
    if (game_.view().tablet_open() && chance(0.02)) tap(Key::Tab);
    // A conversation is read through and answered.
    static const std::vector<Key> TALK_KEYS = {Key::E, Key::Space, Key::Return, Key::Num1, Key::Num2, Key::Num3};
    if (game_.play().talk().shown() && chance(0.03)) tap(pick(TALK_KEYS));
    if (frame % 3600 == 0) game_.play().bundle().vitals.oxygen = 100.0;

    now_ += 1.0 / 60.0;
    try {
      game_.handle_events();
      game_.update(1.0 / 60.0);
      game_.draw();
    } catch (const std::exception& e) {
      error(std::string("frame: ") + e.what());
    }
    count_events();
    if (game_.session().death_shown()) {
      if (++dead_frames_ > 90) {
        dead_frames_ = 0;
        after_death();
      }
    }
  }

  game::LevelGame& game_;
  std::mt19937 random_;
  double now_ = 1000.0;
  int errors_ = 0;
  std::vector<Key> held_;
  int walk_left_ = 0;
  int dead_frames_ = 0;
  int saves_ = 0, loads_ = 0, dialogues_ = 0, falls_ = 0, restarts_ = 0;
  bool was_talking_ = false, was_falling_ = false;
  std::optional<Key> progress_key_;
  int progress_wait_ = 0;
};

}  // namespace

SoakResult run_soak(game::LevelGame& game, long long frames, std::uint32_t seed) {
  return Soak(game, seed).run(frames);
}

}  // namespace bench
