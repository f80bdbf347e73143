// The music settings file: whatever it holds, the reader gives a volume
// within 0 … 1 or nothing, and never fails.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.hpp"
#include "game/music.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::expect_refusal_or_success([&] {
    const auto volume = game::read_music_volume(fuzz::write_scratch(fuzz::as_text(data, size), ".json"));
    if (volume && !(std::isfinite(*volume) && *volume >= 0.0 && *volume <= 1.0)) std::abort();
  });
  return 0;
}
