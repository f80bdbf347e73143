// artgen: paints the game's scene artwork into a data root.
//   artgen [--outputs <list>] <output-root> [group...]
// Pictures go below <output-root>/rendering/assets/images/ (the instrument
// panel frames below <output-root>/ui/assets/), and a labelled
// overview of all of them to <output-root>/artwork_contact_sheet.png.
// Output is byte-identical from run to run: all randomness is seeded hashing.
//
// With --outputs, <list> names every file a full run writes, relative to the
// output root (the build's outputs.txt). A picture missing from the list is
// not written, and a listed file left unpainted by a full run is reported;
// either fails the run, so the build's idea of its outputs cannot go stale.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// The list file's paths; blank lines and # comments are skipped.
bool read_list(const char* file, std::set<std::string>& out) {
  std::ifstream in(file);
  if (!in) return false;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.insert(line);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* list_file = nullptr;
  std::vector<const char*> positional;
  bool usage_error = false;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--outputs") != 0) positional.push_back(argv[a]);
    else if (a + 1 < argc) list_file = argv[++a];
    else usage_error = true;
  }
  if (positional.empty() || usage_error) {
    std::fprintf(stderr, "usage: artgen [--outputs <list>] <output-root> [group...]\n");
    return 2;
  }
  std::set<std::string> listed;
  if (list_file && !read_list(list_file, listed)) {
    std::fprintf(stderr, "artgen: cannot read %s\n", list_file);
    return 2;
  }
  const std::filesystem::path root = positional[0];
  const std::filesystem::path images_rel = std::filesystem::path("rendering") / "assets" / "images";
  const bool everything = positional.size() == 1;
  bool wanted[kGroupCount];
  for (size_t g = 0; g < kGroupCount; ++g) {
    wanted[g] = everything;
    for (size_t a = 1; a < positional.size(); ++a)
      if (std::strcmp(positional[a], kGroups[g].name) == 0) wanted[g] = true;
  }

  // Paths relative to the root, of what was written and what was refused.
  std::mutex seen_lock;
  std::set<std::string> written, unlisted;
  auto write = [&](const std::filesystem::path& rel, const art::Canvas& image, bool opaque) {
    const std::string name = rel.generic_string();
    if (list_file && !listed.count(name)) {
      std::lock_guard lock(seen_lock);
      unlisted.insert(name);
      return;
    }
    art::write_png(root / rel, image, opaque);
    std::lock_guard lock(seen_lock);
    written.insert(name);
  };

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
        write(a.from_root ? std::filesystem::path(a.path) : images_rel / a.path, a.image, a.opaque);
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
  write("artwork_contact_sheet.png", art::contact_sheet(all), true);

  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("artgen: %zu pictures in %.2f s (processor seconds: ", all.size(), total);
  const char* sep = "";
  for (size_t g = 0; g < kGroupCount; ++g)
    if (wanted[g]) std::printf("%s%s %.2f", sep, kGroups[g].name, seconds[g]), sep = ", ";
  std::printf(")\n");

  bool stale = false;
  for (const std::string& name : unlisted) {
    std::fprintf(stderr, "artgen: %s is not in %s; not written\n", name.c_str(), list_file);
    stale = true;
  }
  if (list_file && everything)
    for (const std::string& name : listed)
      if (!written.count(name)) {
        std::fprintf(stderr, "artgen: %s is in %s but was not painted\n", name.c_str(), list_file);
        stale = true;
      }
  return stale ? 1 : 0;
}
