// Sound effects on the dummy audio driver: loading every effect (what the
// session adds to start-up) and starting one (what a step or a click costs
// the frame that asks for it). Compare with FullScreenBlit.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/asset_paths.hpp"
#include "core/sound_effects.hpp"
#include "platform/audio.hpp"

namespace {

std::filesystem::path scratch_settings() {
  return std::filesystem::temp_directory_path() / "micro_sound_settings.json";
}

bool open_dummy_audio() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  try {
    platform::open_audio();
    return true;
  } catch (const platform::AudioError&) {
    return false;
  }
}

void EffectLoading(benchmark::State& state) {
  if (!open_dummy_audio()) return state.SkipWithError("no audio device");
  for (auto _ : state) {
    sound::SoundEffects fx(asset_paths::catalogue().SOUNDS_DIR, scratch_settings());
    if (!fx.enabled()) return state.SkipWithError("effects not loaded");
    benchmark::DoNotOptimize(fx.player());
  }
  state.SetLabel("every effect, files to mixer chunks");
}
BENCHMARK(EffectLoading)->Unit(benchmark::kMillisecond);

// A step: a short one-shot on the world's channels, each start taking the
// oldest channel once all are busy, as a long walk does.
void EffectStart(benchmark::State& state) {
  if (!open_dummy_audio()) return state.SkipWithError("no audio device");
  sound::SoundEffects fx(asset_paths::catalogue().SOUNDS_DIR, scratch_settings());
  if (!fx.enabled()) return state.SkipWithError("effects not loaded");
  for (auto _ : state) fx.play(sound::SoundCue::Step);
}
BENCHMARK(EffectStart);

}  // namespace
