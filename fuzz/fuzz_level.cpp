// Level documents: the file reader with its size cap, byte-order mark and
// UTF-8 check, then every record's checks.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::expect_refusal_or_success([&] {
    const levels::Level level = levels::load_level(fuzz::write_scratch(fuzz::as_text(data, size), ".level.json"));
  });
  return 0;
}
