#pragma once
// MP3 output for loops, so that a gapless decoder gives back exactly one
// period and the seam stays as smooth as the loop itself.

#include <filesystem>
#include <string>

#include "synth/dsp.hpp"

namespace musicgen {

// Constant bit rate, joint stereo, 44.1 kHz, with a LAME info tag and no ID3
// tag. Returns false with a message on failure.
bool write_loop_mp3(const std::filesystem::path& path, const synth::LoopBuffer& loop, int kbps, std::string& error);

}  // namespace musicgen
