// sfxgen <data-root>: synthesises the game's sound effects into
// <data-root>/sounds as WAV files, levelled: no peak above -1 dBFS, and the
// effects of one family (steps, instruments, menus) equally loud. The output
// depends only on this code, so every run writes the same bytes.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sounds.hpp"
#include "wav_writer.hpp"

namespace {

using sfxgen::LoopBuffer;

// Effects heard side by side are levelled together to one loudness.
enum class Family { Steps, Instruments, Menus, Own };

struct Effect {
  const char* stem;
  int variants;
  bool loops;  // loudness measured round the seam
  LoopBuffer (*render)(int);
  Family family;
  double loudness_db;  // the wanted loudness (see loudness_db below)
};

// Loudness targets: steps and breathing sit low (they never stop), the
// instruments and menus at a comfortable level over the music, the alarm
// and the stingers above it.
constexpr Effect kEffects[] = {
    {"step", 6, false, sfxgen::step, Family::Steps, -26.0},
    {"breath", 1, true, sfxgen::breath_calm, Family::Own, -31.0},
    {"breath_fast", 1, true, sfxgen::breath_fast, Family::Own, -28.0},
    {"oxygen_alarm", 1, true, sfxgen::oxygen_alarm, Family::Own, -17.0},
    {"oxygen_alarm_critical", 1, true, sfxgen::oxygen_alarm_critical, Family::Own, -15.0},
    {"recording_start", 1, false, sfxgen::recording_start, Family::Instruments, -19.0},
    {"recording_stop", 1, false, sfxgen::recording_stop, Family::Instruments, -19.0},
    {"match_found", 1, false, sfxgen::match_found, Family::Instruments, -19.0},
    {"comparison_restart", 1, false, sfxgen::comparison_restart, Family::Instruments, -19.0},
    {"next_sample", 2, false, sfxgen::next_sample, Family::Instruments, -19.0},
    {"look_alike", 1, false, sfxgen::look_alike, Family::Instruments, -19.0},
    {"scanner_sweep", 1, false, sfxgen::scanner_sweep, Family::Instruments, -19.0},
    {"fix_taken", 1, false, sfxgen::fix_taken, Family::Instruments, -19.0},
    {"fix_refused", 1, false, sfxgen::fix_refused, Family::Instruments, -19.0},
    {"tablet_open", 1, false, sfxgen::tablet_open, Family::Instruments, -19.0},
    {"tablet_close", 1, false, sfxgen::tablet_close, Family::Instruments, -19.0},
    {"panel_open", 1, false, sfxgen::panel_open, Family::Instruments, -19.0},
    {"panel_close", 1, false, sfxgen::panel_close, Family::Instruments, -19.0},
    {"beacon_placed", 1, false, sfxgen::beacon_placed, Family::Own, -18.0},
    {"beacon_switched", 1, false, sfxgen::beacon_switched, Family::Own, -19.0},
    {"debris_collected", 1, false, sfxgen::debris_collected, Family::Own, -18.0},
    {"fall_impact", 1, false, sfxgen::fall_impact, Family::Own, -12.0},
    {"death_sting", 1, false, sfxgen::death_sting, Family::Own, -16.0},
    {"radio_in", 1, false, sfxgen::radio_in, Family::Own, -21.0},
    {"radio_out", 1, false, sfxgen::radio_out, Family::Own, -21.0},
    {"typing_tick", 4, false, sfxgen::typing_tick, Family::Own, -32.0},
    {"menu_hover", 3, false, sfxgen::menu_hover, Family::Menus, -22.0},
    {"menu_press", 1, false, sfxgen::menu_press, Family::Menus, -22.0},
    {"menu_back", 1, false, sfxgen::menu_back, Family::Menus, -22.0},
    {"menu_refused", 1, false, sfxgen::menu_refused, Family::Menus, -22.0},
    {"morning", 1, false, sfxgen::morning, Family::Own, -17.0},
    {"sleep", 1, false, sfxgen::sleep, Family::Own, -18.0},
    {"ending_earth", 1, false, sfxgen::ending_earth, Family::Own, -17.0},
    {"ending_stay", 1, false, sfxgen::ending_stay, Family::Own, -17.0},
};

// Highest sample, with room below -1 dBFS for the rounding to 16 bits.
constexpr double kPeakCeilingDb = -1.5;
// Loudness is the RMS of the loudest 50 ms: long enough to hold a whole
// click or step, short enough that a long sound's quiet tail does not count.
constexpr double kWindowSeconds = 0.05;

struct Rendered {
  const Effect* effect;
  std::string file;
  std::vector<float> mono;
  double peak_db = 0.0, loudness_db = 0.0;
};

double to_db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

std::vector<float> mono_of(const LoopBuffer& b) {
  std::vector<float> m(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) m[i] = 0.5f * (b.l[i] + b.r[i]);
  return m;
}

double peak_db(const std::vector<float>& m) {
  double p = 0.0;
  for (float s : m) p = std::max(p, std::fabs(double(s)));
  return to_db(p);
}

// A loop's windows run on round the seam.
double loudness_db(const std::vector<float>& m, bool loops) {
  const std::size_t n = m.size();
  const std::size_t w = std::min(n, static_cast<std::size_t>(std::llround(kWindowSeconds * synth::kRate)));
  const std::size_t starts = loops ? n : n - w + 1;
  double sum = 0.0, best = 0.0;
  for (std::size_t i = 0; i < w; ++i) sum += double(m[i]) * m[i];
  for (std::size_t s = 0;; ++s) {
    best = std::max(best, sum);
    if (s + 1 >= starts) break;
    const double out = m[s], in = m[(s + w) % n];
    sum += in * in - out * out;
  }
  return to_db(std::sqrt(std::max(best, 0.0) / double(w)));
}

// Levels one family: all at the lowest of their targets, or lower when
// that would put a peak over the ceiling.
void level(std::vector<Rendered*>& members) {
  double target = 0.0;
  for (const Rendered* r : members)
    target = std::min({target, r->effect->loudness_db, r->loudness_db + (kPeakCeilingDb - r->peak_db)});
  for (Rendered* r : members) {
    const auto gain = static_cast<float>(std::pow(10.0, (target - r->loudness_db) / 20.0));
    for (float& s : r->mono) s *= gain;
    r->peak_db += target - r->loudness_db;
    r->loudness_db = target;
  }
}

std::string file_name(const Effect& e, int variant) {
  std::string name = e.stem;
  if (e.variants > 1) name += "_" + std::to_string(variant + 1);
  return name + ".wav";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfxgen <data-root>\n");
    return 2;
  }
  const auto begin = std::chrono::steady_clock::now();
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "sounds";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<Rendered> sounds;
  for (const Effect& e : kEffects)
    for (int v = 0; v < e.variants; ++v) {
      Rendered r{&e, file_name(e, v), mono_of(e.render(v))};
      r.peak_db = peak_db(r.mono);
      r.loudness_db = loudness_db(r.mono, e.loops);
      sounds.push_back(std::move(r));
    }
  for (Family f : {Family::Steps, Family::Instruments, Family::Menus}) {
    std::vector<Rendered*> members;
    for (Rendered& r : sounds)
      if (r.effect->family == f) members.push_back(&r);
    level(members);
  }
  for (Rendered& r : sounds)
    if (r.effect->family == Family::Own) {
      std::vector<Rendered*> alone{&r};
      level(alone);
    }

  double seconds = 0.0;
  for (const Rendered& r : sounds) {
    std::string error;
    if (!sfxgen::write_wav(dir / r.file, r.mono, synth::kRate, error)) {
      std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
      return 1;
    }
    const double length = double(r.mono.size()) / synth::kRate;
    seconds += length;
    std::printf("sfxgen: sounds/%-28s %5.2f s  peak %6.1f dBFS  loudness %6.1f dB\n", r.file.c_str(), length, r.peak_db,
                r.loudness_db);
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("sfxgen: %zu files, %.1f s of sound (%.2f s to make)\n", sounds.size(), seconds, took);
  return 0;
}
