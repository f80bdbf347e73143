// Test helper: saves into one progress slot in an endless loop until it is
// killed. Usage: progress_save_loop ROOT LEVEL_ID
//
// It goes on from the round already in the slot, writes one byte to standard
// output once it is about to save, and then saves rounds n + 1, n + 2, … as
// fast as it can.

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "progress/progress_store.hpp"
#include "support/save_rounds.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: progress_save_loop ROOT LEVEL_ID\n");
    return 2;
  }
  const progress::ProgressStore store(argv[1]);
  const std::string level_id = argv[2];
  try {
    long round = 0;
    if (std::filesystem::exists(store.path(level_id))) {
      const platform::Json last = store.load(level_id);
      if (!test_support::is_whole_round(last)) {
        std::fprintf(stderr, "the slot holds a broken document\n");
        return 3;
      }
      round = last["round"].get<long>();
    }
    if (::write(STDOUT_FILENO, "r", 1) != 1) return 4;
    for (;;) store.save(level_id, test_support::round_document(++round));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
