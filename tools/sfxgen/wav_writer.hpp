#pragma once
// WAV output: 16-bit PCM, 44.1 kHz, the mono sound on both sides. That is
// the mixer's own format, so loading every effect at start-up is a plain
// read; mono files, converted while loading, took three times as long.

#include <filesystem>
#include <string>
#include <vector>

namespace sfxgen {

// Samples in -1 … 1 (anything beyond is clipped). Returns false with a
// message on failure.
bool write_wav(const std::filesystem::path& path, const std::vector<float>& mono, int rate, std::string& error);

}  // namespace sfxgen
