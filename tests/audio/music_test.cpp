// The generated music tracks: present, playable by SDL_mixer, of a sensible
// length and level, looping without a click where the end meets the start,
// and the same bytes from every run of the generator.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/asset_paths.hpp"
#include "support/file_tree.hpp"
#include "support/process_runner.hpp"

namespace {

struct TrackCase {
  const char* file;
  const char* name;     // for the test names
  double min_peak_db;   // decoded peak level window, dBFS
  double max_peak_db;
};

const TrackCase kTracks[] = {
    {"menu theme.mp3", "menu_theme", -6.0, -1.0},
    {"main theme.mp3", "main_theme", -6.0, -1.0},
    {"ending_theme.mp3", "ending_theme", -6.0, -1.0},
    {"suit_rustle.mp3", "suit_rustle", -16.0, -9.0},
};

// Readable test output: the file name rather than the struct's bytes.
void PrintTo(const TrackCase& t, std::ostream* os) { *os << '"' << t.file << '"'; }

constexpr int kRate = 44100;

std::filesystem::path track_path(const TrackCase& t) { return asset_paths::catalogue().MUSIC_DIR / t.file; }

// Interleaved 16-bit stereo as SDL_mixer hands it to the device.
struct Pcm {
  std::vector<std::int16_t> samples;
  std::size_t frames() const { return samples.size() / 2; }
  int at(std::size_t frame, int channel) const { return samples[2 * frame + channel]; }
};

class MusicTrack : public ::testing::TestWithParam<TrackCase> {
 protected:
  void SetUp() override {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    opened_ = true;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ASSERT_EQ(rate, kRate);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
  }
  void TearDown() override {
    if (opened_) Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  // Whole track decoded to PCM. Mix_LoadWAV goes through the same MP3
  // decoder as music playback, including its trimming of encoder padding.
  const Pcm& decoded() {
    static std::map<std::string, Pcm> cache;
    auto path = track_path(GetParam());
    auto it = cache.find(path.string());
    if (it != cache.end()) return it->second;
    Pcm pcm;
    if (Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str())) {
      pcm.samples.resize(chunk->alen / sizeof(std::int16_t));
      std::memcpy(pcm.samples.data(), chunk->abuf, pcm.samples.size() * sizeof(std::int16_t));
      Mix_FreeChunk(chunk);
    } else {
      ADD_FAILURE() << "Mix_LoadWAV " << path << ": " << Mix_GetError();
    }
    return cache.emplace(path.string(), std::move(pcm)).first->second;
  }

 private:
  bool opened_ = false;
};

TEST_P(MusicTrack, FileIsPresent) {
  auto path = track_path(GetParam());
  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_GT(std::filesystem::file_size(path), 100'000u) << path;
}

TEST_P(MusicTrack, LoadsAndPlaysAsLoopingMusic) {
  auto path = track_path(GetParam());
  Mix_Music* music = Mix_LoadMUS(path.string().c_str());
  ASSERT_NE(music, nullptr) << path << ": " << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
  EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
  Mix_HaltMusic();
  Mix_FreeMusic(music);
}

TEST_P(MusicTrack, LastsOneToThreeMinutes) {
  const Pcm& pcm = decoded();
  double seconds = double(pcm.frames()) / kRate;
  EXPECT_GE(seconds, 60.0);
  EXPECT_LE(seconds, 180.0);
}

TEST_P(MusicTrack, PeakLevelIsRightAndNothingClips) {
  const Pcm& pcm = decoded();
  ASSERT_GT(pcm.frames(), 0u);
  int peak = 0;
  std::size_t at_rail = 0;
  for (std::int16_t s : pcm.samples) {
    peak = std::max(peak, std::abs(int(s)));
    if (s >= 32767 || s <= -32767) ++at_rail;
  }
  double peak_db = 20.0 * std::log10(std::max(peak, 1) / 32768.0);
  EXPECT_EQ(at_rail, 0u) << "samples at full scale";
  EXPECT_GE(peak_db, GetParam().min_peak_db);
  EXPECT_LE(peak_db, GetParam().max_peak_db);
}

// Playing the loop joins the last frame to the first. That join must look
// like any other pair of neighbours: the step across it, and the change of
// slope, no bigger than four times the typical (RMS) step and slope change
// around the seam. A cut at an arbitrary point of a waveform fails this.
TEST_P(MusicTrack, LoopSeamIsSmooth) {
  const Pcm& pcm = decoded();
  const std::size_t n = pcm.frames();
  ASSERT_GT(n, 20'000u);
  auto wrap = [&](long long i, int ch) { return pcm.at(std::size_t((i % (long long)n + n) % n), ch); };
  constexpr long long kAround = 4096;
  for (int ch = 0; ch < 2; ++ch) {
    double step_sq = 0.0, bend_sq = 0.0;
    int count = 0;
    for (long long i = -kAround; i < kAround; ++i) {
      if (i == -1 || i == 0) continue;  // the pairs that cross the seam
      double step = wrap(i + 1, ch) - wrap(i, ch);
      double bend = wrap(i + 1, ch) - 2.0 * wrap(i, ch) + wrap(i - 1, ch);
      step_sq += step * step;
      bend_sq += bend * bend;
      ++count;
    }
    const double typical_step = std::sqrt(step_sq / count), typical_bend = std::sqrt(bend_sq / count);
    const int first = wrap(0, ch), last = wrap(-1, ch);
    const double seam_step = std::abs(first - last);
    const double seam_bend = std::max(std::abs(wrap(1, ch) - 2.0 * first + last),
                                      std::abs(first - 2.0 * last + wrap(-2, ch)));
    EXPECT_LE(std::abs(first - last), 0.02 * 32768) << "channel " << ch << ": first " << first << ", last " << last;
    EXPECT_LE(seam_step, 4.0 * typical_step + 8.0) << "channel " << ch << ", typical step " << typical_step;
    EXPECT_LE(seam_bend, 4.0 * typical_bend + 8.0) << "channel " << ch << ", typical bend " << typical_bend;
  }
}

// A decoder that does not trim the encoder's delay and padding, or a track
// with silence at either end, plays a short hole at every repeat while the
// join itself looks smooth (silence meets silence). So no 10 ms stretch
// within 200 ms of the seam may be much quieter than the quiet moments
// elsewhere in the track (its 1st percentile of 10 ms loudness).
TEST_P(MusicTrack, LoopSeamHasNoGap) {
  const Pcm& pcm = decoded();
  const long long n = static_cast<long long>(pcm.frames());
  constexpr long long kBlock = kRate / 100;
  ASSERT_GT(n, 100 * kBlock);
  auto rms = [&](long long start) {
    double sum = 0.0;
    for (long long i = start; i < start + kBlock; ++i) {
      std::size_t f = std::size_t((i % n + n) % n);
      sum += double(pcm.at(f, 0)) * pcm.at(f, 0) + double(pcm.at(f, 1)) * pcm.at(f, 1);
    }
    return std::sqrt(sum / (2.0 * kBlock));
  };
  std::vector<double> levels;
  for (long long i = 0; i + kBlock <= n; i += kBlock) levels.push_back(rms(i));
  auto p1 = levels.begin() + levels.size() / 100;
  std::nth_element(levels.begin(), p1, levels.end());
  const double quiet = *p1;
  double quietest_near_seam = 1e9;
  for (long long start = -20 * kBlock; start <= 20 * kBlock; start += kBlock / 2)
    quietest_near_seam = std::min(quietest_near_seam, rms(start));
  EXPECT_GE(quietest_near_seam, 0.25 * quiet) << "1st percentile of 10 ms RMS: " << quiet;
}

INSTANTIATE_TEST_SUITE_P(Music, MusicTrack, ::testing::ValuesIn(kTracks),
                         [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

TEST(MusicGenerator, WritesIdenticalBytesEveryRun) {
  // The generator is built beside the data root, in <build>/tools/musicgen.
  namespace fs = std::filesystem;
  const fs::path musicgen = asset_paths::catalogue().PROJECT_ROOT.parent_path() / "tools" / "musicgen" / "musicgen";
  ASSERT_TRUE(fs::exists(musicgen)) << musicgen;
  // The build wrote the data root's tracks in a run of its own: this second
  // run must give the same bytes.
  test_support::TempDir base;
  test_support::ProcessOptions options;
  options.environment = test_support::environment_with({});
  options.give_up_after = std::chrono::seconds(600);  // slow on a busy machine
  const auto run = test_support::run_process(musicgen, {base.path().string()}, options);
  ASSERT_EQ(run.exit_status, 0) << "musicgen (signal " << run.signal << ")";
  const auto first = test_support::read_tree(base.path());
  EXPECT_EQ(first.size(), std::size(kTracks));
  for (const auto& [rel, bytes] : first)
    EXPECT_TRUE(test_support::read_text(asset_paths::catalogue().PROJECT_ROOT / rel) == bytes) << rel;
}

}  // namespace
