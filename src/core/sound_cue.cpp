/*
 * Expands the cue table into file paths for the effect player, after a compile-time check that
 * each row stands at its enum value.
 */
#include "core/sound_cue.hpp"

#include <string>

namespace sound {

namespace {

// info() indexes the table by enum value, so a misplaced row would describe another cue. A row
// left out at the end is zero-filled and fails on its variants.
constexpr bool table_in_cue_order() {
  for (std::size_t i = 0; i < SOUND_CUES.size(); ++i)
    if (static_cast<std::size_t>(SOUND_CUES[i].cue) != i || SOUND_CUES[i].variants == 0) return false;
  return true;
}
static_assert(table_in_cue_order(), "SOUND_CUES lists every cue once, in the enum's order, with a file");

}  // namespace

std::vector<std::filesystem::path> cue_files(const std::filesystem::path& sounds_dir, SoundCue cue) {
  const SoundCueInfo& i = info(cue);
  const std::string stem(i.stem);
  // A single file has no number: "breath" gives breath.wav, while "step" with six variants gives
  // step_1.wav to step_6.wav.
  if (i.variants == 1) return {sounds_dir / (stem + ".wav")};
  std::vector<std::filesystem::path> files;
  for (int v = 1; v <= i.variants; ++v) files.push_back(sounds_dir / (stem + "_" + std::to_string(v) + ".wav"));
  return files;
}

// A cue's enum value is also its index in the result.
std::vector<platform::EffectSource> effect_sources(const std::filesystem::path& sounds_dir) {
  std::vector<platform::EffectSource> sources;
  for (const SoundCueInfo& i : SOUND_CUES) sources.push_back({cue_files(sounds_dir, i.cue), i.group});
  return sources;
}

}  // namespace sound
