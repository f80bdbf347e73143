#pragma once
// WAV output: 16-bit PCM, mono, 44.1 kHz. Plain and quick to load: the game
// reads every effect at start-up.

#include <filesystem>
#include <string>
#include <vector>

namespace sfxgen {

// Samples in -1 … 1 (anything beyond is clipped). Returns false with a
// message on failure.
bool write_wav(const std::filesystem::path& path, const std::vector<float>& mono, int rate, std::string& error);

}  // namespace sfxgen
