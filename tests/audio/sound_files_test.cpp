// The generated sound effects: every cue's files present as 16-bit WAV,
// no peak above -1 dBFS, one-shots ending in silence and loops joining
// without a click, the families heard side by side within 3 dB of each
// other, and the same bytes from every run of the generator.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/asset_paths.hpp"
#include "core/sound_cue.hpp"
#include "support/file_tree.hpp"
#include "support/process_runner.hpp"

namespace sound_files_test {

namespace fs = std::filesystem;
using sound::SoundCue;

constexpr int kRate = 44100;
constexpr double kCeilingDb = -1.0;
constexpr double kFamilySpreadDb = 3.0;

struct Wav {
  std::vector<double> samples;  // -1 … 1
  double seconds() const { return double(samples.size()) / kRate; }
};

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Reads the generator's own layout: a 16-byte PCM fmt chunk, then data, in
// the mixer's format (stereo, both sides the same sound).
Wav read_wav(const fs::path& path) {
  const std::string b = test_support::read_text(path);
  Wav w;
  EXPECT_GE(b.size(), 44u) << path;
  if (b.size() < 44) return w;
  EXPECT_EQ(b.substr(0, 4), "RIFF") << path;
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ") << path;
  EXPECT_EQ(le(b, 20, 2), 1u) << path << ": PCM";
  EXPECT_EQ(le(b, 22, 2), 2u) << path << ": stereo";
  EXPECT_EQ(le(b, 24, 4), std::uint32_t(kRate)) << path;
  EXPECT_EQ(le(b, 34, 2), 16u) << path << ": 16 bits";
  EXPECT_EQ(b.substr(36, 4), "data") << path;
  const std::size_t bytes = std::min<std::size_t>(le(b, 40, 4), b.size() - 44);
  std::size_t different = 0;
  for (std::size_t i = 0; i + 3 < bytes; i += 4) {
    w.samples.push_back(static_cast<std::int16_t>(le(b, 44 + i, 2)) / 32768.0);
    different += le(b, 44 + i, 2) != le(b, 46 + i, 2);
  }
  EXPECT_EQ(different, 0u) << path << ": the sides differ";
  return w;
}

double db(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

double peak_db(const Wav& w) {
  double p = 0.0;
  for (double s : w.samples) p = std::max(p, std::fabs(s));
  return db(p);
}

// Loudness as heard in a game: the RMS of the loudest 50 ms, which holds a
// whole click or step and ignores a long sound's quiet tail.
double loudness_db(const Wav& w) {
  const std::size_t n = w.samples.size(), win = std::min<std::size_t>(n, kRate / 20);
  std::vector<double> sq(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) sq[i + 1] = sq[i] + w.samples[i] * w.samples[i];
  double best = 0.0;
  for (std::size_t s = 0; s + win <= n; ++s) best = std::max(best, sq[s + win] - sq[s]);
  return db(std::sqrt(best / double(win)));
}

struct CueFile {
  SoundCue cue;
  fs::path path;
};

std::vector<CueFile> all_files() {
  std::vector<CueFile> files;
  for (const auto& info : sound::SOUND_CUES)
    for (const auto& p : sound::cue_files(asset_paths::catalogue().SOUNDS_DIR, info.cue))
      files.push_back({info.cue, p});
  return files;
}

const Wav& decoded(const fs::path& path) {
  static std::map<std::string, Wav> cache;
  auto it = cache.find(path.string());
  if (it == cache.end()) it = cache.emplace(path.string(), read_wav(path)).first;
  return it->second;
}

TEST(SoundFiles, EveryCueHasItsFilesAndTheFolderNothingElse) {
  std::set<std::string> expected;
  for (const CueFile& f : all_files()) {
    expected.insert(f.path.filename().string());
    ASSERT_TRUE(fs::is_regular_file(f.path)) << f.path;
    const Wav& w = decoded(f.path);
    EXPECT_GT(w.seconds(), 0.02) << f.path;
    EXPECT_LT(w.seconds(), 8.0) << f.path << ": effects are short; loading all of them is part of start-up";
  }
  for (const auto& e : fs::directory_iterator(asset_paths::catalogue().SOUNDS_DIR))
    EXPECT_TRUE(expected.count(e.path().filename().string())) << "not a cue's file: " << e.path();
}

// The ceiling, and the shape at the ends: a one-shot starts and ends at
// silence (a cut at full level clicks); a loop's seam is a step like any
// other, no bigger than four times the typical step near it.
TEST(SoundFiles, PeaksStayBelowTheCeilingAndTheEndsDoNotClick) {
  constexpr double kQuiet = 0.002;  // -54 dBFS
  for (const CueFile& f : all_files()) {
    SCOPED_TRACE(f.path.filename().string());
    const Wav& w = decoded(f.path);
    ASSERT_GT(w.samples.size(), 100u);
    EXPECT_LE(peak_db(w), kCeilingDb);
    EXPECT_GT(peak_db(w), -40.0) << "silent";
    const auto& s = w.samples;
    if (!sound::info(f.cue).loops) {
      EXPECT_LE(std::fabs(s.front()), kQuiet);
      EXPECT_LE(std::fabs(s.back()), kQuiet);
      continue;
    }
    double step_sq = 0.0;
    constexpr std::size_t kAround = 4096;
    for (std::size_t i = 1; i < kAround; ++i) {
      step_sq += std::pow(s[i] - s[i - 1], 2) + std::pow(s[s.size() - i] - s[s.size() - i - 1], 2);
    }
    const double typical = std::sqrt(step_sq / (2.0 * (kAround - 1)));
    EXPECT_LE(std::fabs(s.front() - s.back()), 4.0 * typical + 2.0 / 32768.0) << "typical step " << typical;
  }
}

TEST(SoundFiles, FamiliesHeardSideBySideAreWithinThreeDecibels) {
  const std::map<std::string, std::vector<SoundCue>> families{
      {"steps", {SoundCue::Step}},
      {"instruments",
       {SoundCue::RecordingStart, SoundCue::RecordingStop, SoundCue::MatchFound, SoundCue::ComparisonRestart,
        SoundCue::NextSample, SoundCue::LookAlikeQuestion, SoundCue::ScannerSweep, SoundCue::FixTaken,
        SoundCue::FixRefused, SoundCue::TabletOpen, SoundCue::TabletClose, SoundCue::PanelOpen, SoundCue::PanelClose}},
      {"menus", {SoundCue::MenuHover, SoundCue::MenuPress, SoundCue::MenuBack, SoundCue::MenuRefused}},
  };
  for (const auto& [family, cues] : families) {
    double lo = 1e9, hi = -1e9;
    std::string loudest, quietest;
    for (SoundCue cue : cues)
      for (const auto& path : sound::cue_files(asset_paths::catalogue().SOUNDS_DIR, cue)) {
        const double l = loudness_db(decoded(path));
        if (l < lo) lo = l, quietest = path.filename().string();
        if (l > hi) hi = l, loudest = path.filename().string();
      }
    EXPECT_LE(hi - lo, kFamilySpreadDb) << family << ": " << loudest << " " << hi << " dB, " << quietest << " " << lo
                                        << " dB";
  }
}

TEST(SoundGenerator, WritesIdenticalBytesEveryRun) {
  // The generator is built beside the data root, in <build>/tools/sfxgen.
  const fs::path sfxgen = asset_paths::catalogue().PROJECT_ROOT.parent_path() / "tools" / "sfxgen" / "sfxgen";
  ASSERT_TRUE(fs::exists(sfxgen)) << sfxgen;
  test_support::TempDir base;
  test_support::ProcessOptions options;
  options.environment = test_support::environment_with({});
  const auto run = test_support::run_process(sfxgen, {base.path().string()}, options);
  ASSERT_EQ(run.exit_status, 0) << "sfxgen (signal " << run.signal << ")";
  const auto written = test_support::read_tree(base.path());
  EXPECT_EQ(written.size(), all_files().size());
  for (const auto& [rel, bytes] : written)
    EXPECT_TRUE(test_support::read_text(asset_paths::catalogue().PROJECT_ROOT / rel) == bytes) << rel;
}

}  // namespace sound_files_test
