// The player's settings.json: whatever it holds, the reader refuses it or
// gives settings the game can use (volumes within 0 … 1, a known renderer),
// and the key map built from it never fails, giving every command a key.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/settings.hpp"
#include "core/user_settings.hpp"
#include "fuzz_support.hpp"
#include "game/key_map.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::expect_refusal_or_success([&] {
    const user_settings::Settings s = user_settings::parse(fuzz::as_text(data, size), "ru");
    auto volume_ok = [](double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; };
    if (!volume_ok(s.music_volume) || !volume_ok(s.effects_volume)) std::abort();
    if (s.renderer != settings::ANGLED_TOPDOWN && s.renderer != settings::PERSPECTIVE) std::abort();
    const game::KeyMap map = game::KeyMap::from_settings(s);
    for (game::Command c : game::bindable_commands())
      if (map.keys(c).empty()) std::abort();
  });
  return 0;
}
