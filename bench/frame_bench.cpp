// Frame benchmark: builds the level game head-less on a level (the campaign
// by default), walks the player along a fixed scripted route at 1/60 s per
// frame and reports the cost of update + draw per frame next to the cost of
// one full-screen opaque blit measured in the same run.
//
//   build/game/frame_bench [--frames N] [--renderer NAME] [--level FILE] [--without-panel] [--with-dialogue]
//                          [--threads N] [--digest]
//   build/game/frame_bench --soak N [--seed S] [--level FILE]
//   build/game/frame_bench --explore RUNS [--seed S]
//
// --threads sets how many threads draw the perspective view's rows (the
// renderer's own count by default); the summary line names the count used.
//
// --digest folds every drawn frame's pixels into one hash, printed as
// "digest=…", outside the timed part: a change meant to keep the pixels
// must print the same as the build before it.
//
// With --with-dialogue a conversation with a long line and two portraits
// stays open over the scene and is typed out again every few seconds.
//
// --soak N plays N frames of seeded random play instead (see soak_run.hpp)
// and prints "soak frames=N rss_start_mb=… rss_end_mb=… errors=…"; the exit
// status is 1 when anything failed.
//
// --explore RUNS plays RUNS whole campaigns (seeds S, S + 1, …; see
// campaign_explorer.hpp), prints each run that got stuck or failed with its
// seed, day and last events, then the wall and processor time of the runs
// and, last, "explore runs=N endings=E stuck=K deaths=D loads=L frames=F";
// the exit status is 1 unless every run reached an ending.

#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <iostream>
#include <vector>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "platform/surface.hpp"
#include "rendering/perspective_renderer.hpp"
#include "campaign_explorer.hpp"
#include "soak_run.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

// This thread's processor time, ms: on a machine shared with other work the
// wall clock also counts the time other processes held the core.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The whole process's processor time, ms: with row workers the frame's
// work is spread over several threads.
double process_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double ms_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Folds a frame's pixels into `hash` (64-bit FNV-1a over whole pixels).
std::uint64_t fold_pixels(std::uint64_t hash, const platform::Surface& surface) {
  constexpr std::uint64_t PRIME = 1099511628211ull;
  for (int y = 0; y < surface.height(); ++y) {
    const std::uint32_t* row = surface.row(y);
    for (int x = 0; x < surface.width(); ++x) hash = (hash ^ row[x]) * PRIME;
  }
  return hash;
}

double percentile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// The route: each leg holds a set of keys for a number of frames. From the
// campaign's spawn it runs north-east, walks north through the wide crater's
// bowl and back, and returns to the spawn, with pauses.
struct Leg {
  std::vector<platform::Key> keys;
  int frames;
  bool crater = false;  // the legs that cross the crater's picture
};

std::vector<Leg> route() {
  using K = platform::Key;
  return {{{K::D, K::W, K::LeftShift}, 280}, {{K::W}, 100},       {{K::D}, 164},
          {{K::W}, 240, true},               {{}, 30, true},      {{K::S}, 240, true},
          {{K::A}, 164},                     {{K::S}, 100},       {{K::A, K::S, K::LeftShift}, 280},
          {{}, 30}};
}

long long route_frames() {
  long long total = 0;
  for (const auto& leg : route()) total += leg.frames;
  return total;
}

// A long line (typed for several seconds) and a reply: both portraits up.
constexpr const char* DIALOGUE_TEXT =
    "Инженер: Слушай внимательно, капитан, потому что повторять я не буду: магнитометр пишет аномалии только пока "
    "ты идёшь, планшет врёт тем сильнее, чем дальше ты уходишь от базы, а поправить позицию можно только у базы, "
    "клавишей R. Вернулся, поправился, пошёл дальше, и так каждый раз, пока не найдёшь все три маяка полигона.\n"
    "Капитан: Понял. Иду к первому маяку.";
constexpr long long DIALOGUE_FRAMES = 600;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Frame benchmark of the level game", "frame_bench"};
  long long frames = route_frames();
  std::string renderer = settings::ANGLED_TOPDOWN;
  std::string level_path;
  app.add_option("--frames", frames, "Frames to measure; one lap of the route by default")->check(CLI::PositiveNumber);
  app.add_option("--renderer", renderer, "Scene renderer")
      ->check(CLI::IsMember({settings::ANGLED_TOPDOWN, settings::PERSPECTIVE}));
  app.add_option("--level", level_path, "Level file; the campaign by default");
  bool without_panel = false;
  app.add_flag("--without-panel", without_panel, "Hide the magnetic panel, shown at start in play");
  bool with_dialogue = false;
  app.add_flag("--with-dialogue", with_dialogue, "Keep a dialogue with a long line and two portraits open");
  int threads = rendering::PERSPECTIVE_DRAW_THREADS;
  app.add_option("--threads", threads, "Threads drawing the perspective view's rows")->check(CLI::PositiveNumber);
  bool digest = false;
  app.add_flag("--digest", digest, "Print a hash of every drawn frame's pixels");
  long long soak_frames = 0;
  unsigned seed = 1;
  app.add_option("--soak", soak_frames, "Frames of random play to soak the game with")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "Seed of the soak's random play, or of the first explored campaign");
  int explore_runs = 0;
  app.add_option("--explore", explore_runs, "Whole campaigns to explore with seeded play")->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  settings::FULLSCREEN = false;
  settings::LEVEL_RENDERER = *settings::parse_renderer(renderer);  // checked above
  if (level_path.empty()) level_path = (asset_paths::catalogue().MAPS_DIR / "campaign.level.json").string();

  try {
    const levels::Level level = levels::load_level(level_path);
    const auto build_start = clock_type::now();
    game::LevelGame game(level);
    game.session().start_without_menu(game);
    const double construct_s = ms_since(build_start) / 1000.0;
    // A restart (or a restore) builds a second bundle for the same level:
    // what depends only on the level is reused, so this is what a player waits.
    const auto restart_start = clock_type::now();
    {
      auto [bundle, renderer] = game.build_bundle();
      game.install(std::move(bundle), std::move(renderer), false);
    }
    const double restart_s = ms_since(restart_start) / 1000.0;
    if (explore_runs > 0) {
      bench::ExploreOptions options;
      options.seed = seed;
      options.runs = explore_runs;
      std::string report;
      const auto wall = clock_type::now();
      const double cpu = thread_cpu_ms();
      const bench::ExploreSummary summary = bench::explore(game, options, &report);
      std::fputs(report.c_str(), stdout);
      std::printf("explore time: wall %.1f s, processor %.1f s, per run %.1f s wall\n", ms_since(wall) / 1000.0,
                  (thread_cpu_ms() - cpu) / 1000.0, ms_since(wall) / 1000.0 / summary.runs);
      std::printf("%s\n", summary.line().c_str());
      return summary.endings == summary.runs ? 0 : 1;
    }
    if (soak_frames > 0) {
      const bench::SoakResult soak = bench::run_soak(game, soak_frames, seed);
      std::printf("soak frames=%lld rss_start_mb=%.1f rss_end_mb=%.1f errors=%d\n", soak.frames, soak.rss_start_mb,
                  soak.rss_end_mb, soak.errors);
      std::printf("soak went through: saves=%d loads=%d dialogues=%d falls=%d restarts=%d\n", soak.saves, soak.loads,
                  soak.dialogues, soak.falls, soak.restarts);
      return soak.errors == 0 ? 0 : 1;
    }
    if (without_panel) game.view().panels.magnetic->visible = false;
    auto* perspective = dynamic_cast<rendering::LevelRenderer*>(&game.renderer());
    if (perspective) perspective->set_draw_threads(threads);
    const int used_threads = perspective ? perspective->draw_threads() : 1;
    // On the campaign the day's outing is under way, so the route measures
    // play rather than the morning's panel.
    if (game.play().campaign().enabled()) {
      campaign::CampaignState outing;
      outing.phase = campaign::Phase::Active;
      outing.morning_done = true;
      const platform::Json data = outing.to_data();
      game.play().bundle().campaign = std::make_unique<campaign::Campaign>(game.play().world(), &data);
    }

    // One full-screen opaque copy, the yardstick of per-frame work.
    platform::Surface opaque(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
    opaque.fill({90, 90, 90, 255});
    opaque.set_opaque_copy();
    std::vector<double> blits;
    for (int i = 0; i < 200; ++i) {
      const auto t = clock_type::now();
      game.screen().blit(opaque, 0, 0);
      blits.push_back(ms_since(t));
    }
    const double blit_ms = percentile(blits, 0.5);

    std::uint64_t frames_hash = 14695981039346656037ull;  // FNV-1a's offset basis
    std::vector<double> times, crater_times, cpu_times, crater_cpu_times, all_cpu_times;
    times.reserve(static_cast<std::size_t>(frames));
    const auto legs = route();
    std::size_t leg = 0;
    int left_in_leg = 0;
    for (long long i = 0; i < frames; ++i) {
      if (left_in_leg == 0) {
        // Each lap starts with a full suit, so a long run never ends in the
        // death screen.
        if (leg == 0) game.play().bundle().vitals.oxygen = 100.0;
        game.input().hold_only(legs[leg].keys);
        left_in_leg = legs[leg].frames;
        leg = (leg + 1) % legs.size();
      }
      --left_in_leg;
      if (with_dialogue && i % DIALOGUE_FRAMES == 0) {
        auto& panel = *game.play().bundle().dialog_panel;
        panel.close();
        panel.open("Диалог", DIALOGUE_TEXT);
      }
      const bool in_crater = legs[(leg + legs.size() - 1) % legs.size()].crater;
      const auto t = clock_type::now();
      const double cpu = thread_cpu_ms(), all_cpu = process_cpu_ms();
      game.update(1.0 / 60.0);
      game.draw();
      times.push_back(ms_since(t));
      cpu_times.push_back(thread_cpu_ms() - cpu);
      all_cpu_times.push_back(process_cpu_ms() - all_cpu);
      if (in_crater) crater_times.push_back(times.back()), crater_cpu_times.push_back(cpu_times.back());
      if (digest) frames_hash = fold_pixels(frames_hash, game.screen());
    }

    // F9 after F5 where the route ended: capture, write, read, rebuild and swap.
    const std::filesystem::path saves = std::filesystem::temp_directory_path() /
                                        ("hollowmere-bench-" + std::to_string(::getpid()));
    game.progress_store = progress::ProgressStore(saves);
    game.input().release_all();
    game.update(0.0);  // a release wait would refuse the save
    const auto restore_start = clock_type::now();
    if (auto error = game::save_to_store(game)) throw std::runtime_error("save: " + *error);
    if (auto error = game::load_from_store(game, false)) throw std::runtime_error("load: " + *error);
    const double restore_s = ms_since(restore_start) / 1000.0;
    std::filesystem::remove_all(saves);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double median = percentile(times, 0.5), p95 = percentile(times, 0.95), p99 = percentile(times, 0.99);
    std::printf("frames: %lld, construction: %.3f s, second bundle: %.3f s\n", frames, construct_s, restart_s);
    std::printf("update+draw per frame: median %.3f ms, p95 %.3f ms, p99 %.3f ms\n", median, p95, p99);
    if (!crater_times.empty())
      std::printf("crossing the crater (%zu frames): median %.3f ms, p99 %.3f ms\n", crater_times.size(),
                  percentile(crater_times, 0.5), percentile(crater_times, 0.99));
    std::printf("processor time per frame: median %.3f ms, p99 %.3f ms; crossing the crater: median %.3f ms; "
                "all threads: median %.3f ms\n",
                percentile(cpu_times, 0.5), percentile(cpu_times, 0.99),
                crater_cpu_times.empty() ? 0.0 : percentile(crater_cpu_times, 0.5), percentile(all_cpu_times, 0.5));
    std::printf("full-screen opaque blit: %.3f ms; median / blit = %.2f\n", blit_ms, median / blit_ms);
    std::string name = renderer == settings::ANGLED_TOPDOWN ? "angled" : "perspective";
    if (with_dialogue) name += "+dialogue";
    const double crater_median = crater_times.empty() ? 0.0 : percentile(crater_times, 0.5);
    const double crater_p99 = crater_times.empty() ? 0.0 : percentile(crater_times, 0.99);
    std::printf("bench %s frames=%lld median_ms=%.3f p95_ms=%.3f p99_ms=%.3f crater_median_ms=%.3f "
                "crater_p99_ms=%.3f blit_ms=%.3f ratio=%.2f construct_s=%.3f restart_s=%.3f peak_rss_mb=%.1f "
                "restore_s=%.3f threads=%d\n",
                name.c_str(), frames, median, p95, p99, crater_median, crater_p99, blit_ms, median / blit_ms,
                construct_s, restart_s, usage.ru_maxrss / 1024.0, restore_s, used_threads);
    if (digest) std::printf("digest=%016llx\n", static_cast<unsigned long long>(frames_hash));
  } catch (const std::exception& e) {
    std::cerr << "frame_bench: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
