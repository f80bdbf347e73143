// musicgen <data-root>: synthesises the game's four looping tracks into
// <data-root>/music. The output depends only on this code: no clock, no
// system randomness, so every run writes the same bytes.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mp3_writer.hpp"
#include "pieces.hpp"

namespace {

struct Track {
  const char* file;
  musicgen::LoopBuffer (*render)();
  double peak_dbfs;  // the suit sounds sit well under the music
};

constexpr Track kTracks[] = {
    {"menu theme.mp3", musicgen::menu_theme, -3.0},
    {"main theme.mp3", musicgen::main_theme, -3.0},
    {"ending_theme.mp3", musicgen::ending_theme, -3.0},
    {"suit_rustle.mp3", musicgen::suit_rustle, -12.0},
};

constexpr int kBitrate = 160;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: musicgen <data-root>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "music";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "musicgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }

  // Two workers: each track is independent and seeded on its own, so the
  // order they finish in changes nothing in the files.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex print;
  auto work = [&] {
    for (std::size_t i; (i = next++) < std::size(kTracks);) {
      const Track& t = kTracks[i];
      auto begin = std::chrono::steady_clock::now();
      musicgen::LoopBuffer audio = t.render();
      musicgen::normalize_peak(audio, t.peak_dbfs);
      std::string error;
      bool ok = musicgen::write_loop_mp3(dir / t.file, audio, kBitrate, error);
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      std::lock_guard lock(print);
      if (!ok) {
        std::fprintf(stderr, "musicgen: %s: %s\n", t.file, error.c_str());
        failed = true;
      } else {
        std::printf("musicgen: music/%s  %.1f s loop  (%.1f s to make)\n", t.file, audio.seconds(), took);
      }
    }
  };
  std::thread helper(work);
  work();
  helper.join();
  return failed ? 1 : 0;
}
