// artgen: paints the game's scene artwork into a data root.
//   artgen <output-root> [group...]
// Pictures go below <output-root>/rendering/assets/images/ (the instrument
// panel frames below <output-root>/ui/assets/), and a labelled
// overview of all of them to <output-root>/artwork_contact_sheet.png.
// Output is byte-identical from run to run: all randomness is seeded hashing.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include <time.h>

#include "art/artwork.hpp"
#include "raster/effects.hpp"
#include "raster/png_writer.hpp"

namespace {

struct Group {
  const char* name;
  art::Artworks (*paint)();
};

const Group kGroups[] = {
    {"ground", art::paint_ground},       {"horizon", art::paint_horizon},
    {"craters", art::paint_craters},     {"fissures", art::paint_fissures},
    {"rocks", art::paint_rocks},         {"hills", art::paint_hills},
    {"buildings", art::paint_buildings}, {"objects", art::paint_small_objects},
    {"astronaut", art::paint_astronaut}, {"rover", art::paint_rover},
    {"interface", art::paint_interface}, {"loading", art::paint_loading},
    {"screens", art::paint_screens},     {"portraits", art::paint_portraits},
};
constexpr size_t kGroupCount = sizeof(kGroups) / sizeof(kGroups[0]);

// Processor time of the calling thread, for the per-group report.
double thread_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: artgen <output-root> [group...]\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::filesystem::path images = root / "rendering" / "assets" / "images";
  bool wanted[kGroupCount];
  for (size_t g = 0; g < kGroupCount; ++g) {
    wanted[g] = argc == 2;
    for (int a = 2; a < argc; ++a)
      if (std::strcmp(argv[a], kGroups[g].name) == 0) wanted[g] = true;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<art::Artworks> results(kGroupCount);
  std::vector<double> seconds(kGroupCount, 0.0);
  // Groups are independent, so two workers share them; each result depends
  // only on its own seeds, never on timing.
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (size_t g; (g = next++) < kGroupCount;) {
      if (!wanted[g]) continue;
      const double t0 = thread_seconds();
      results[g] = kGroups[g].paint();
      for (art::Artwork& a : results[g]) {
        if (!a.opaque) {
          art::clean_alpha(a.image, 0.5f / 255.0f);
          art::bleed(a.image);
        }
        art::write_png((a.from_root ? root : images) / a.path, a.image, a.opaque);
      }
      seconds[g] = thread_seconds() - t0;
    }
  };
  std::thread helper(worker);
  worker();
  helper.join();

  std::vector<const art::Artwork*> all;
  for (const auto& group : results)
    for (const auto& a : group) all.push_back(&a);
  art::write_png(root / "artwork_contact_sheet.png", art::contact_sheet(all), true);

  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("artgen: %zu pictures in %.2f s (processor seconds: ", all.size(), total);
  const char* sep = "";
  for (size_t g = 0; g < kGroupCount; ++g)
    if (wanted[g]) std::printf("%s%s %.2f", sep, kGroups[g].name, seconds[g]), sep = ", ";
  std::printf(")\n");
  return 0;
}
