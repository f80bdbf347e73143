/*
 * Packs a mono sound into a complete WAV image in memory, each sample written twice for left and
 * right, then writes it in one go. The helpers put the low byte first whatever the machine's own
 * order, as the format requires.
 */
#include "wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace sfxgen {

namespace {

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xffff));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool write_wav(const std::filesystem::path& path, const std::vector<float>& mono, int rate, std::string& error) {
  constexpr int kBytesPerFrame = 4;
  const auto data_bytes = static_cast<std::uint32_t>(mono.size() * kBytesPerFrame);
  std::string out;
  out.reserve(44 + data_bytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  put32(out, 36 + data_bytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 2);  // stereo
  put32(out, static_cast<std::uint32_t>(rate));
  put32(out, static_cast<std::uint32_t>(rate * kBytesPerFrame));
  put16(out, kBytesPerFrame);
  put16(out, 16);
  out += "data";
  put32(out, data_bytes);
  for (float s : mono) {
    // Clamping before scaling keeps the value within 16 bits; -1 becomes -32767.
    const long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
    const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    put16(out, sample);
    put16(out, sample);
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  // A failed open is caught here too, as writing to a failed stream fails.
  if (!f.write(out.data(), static_cast<std::streamsize>(out.size()))) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace sfxgen
