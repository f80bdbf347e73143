// The object presets file: the reader and the beacon preset that play takes
// from it.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "levels/object_presets.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::expect_refusal_or_success([&] {
    const auto presets = levels::load_object_presets(fuzz::write_scratch(fuzz::as_text(data, size), ".json"));
    levels::beacon_preset(presets);
  });
  return 0;
}
