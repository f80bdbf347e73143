#include "mp3_writer.hpp"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace musicgen {

namespace {

// Samples of the loop's own continuation fed before its start and after its
// end. An MP3 frame is built from overlapping windows, so without real
// neighbours the first and last milliseconds would be encoded against
// silence and the decoded seam would wobble. One frame either side covers
// the window overlap; the info tag then tells the decoder to drop them.
constexpr int kSeamContext = 1152;

// CRC-16 as the LAME tag uses it (polynomial 0x8005, bit-reversed).
std::uint16_t lame_crc(const unsigned char* data, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : (crc >> 1);
  }
  return crc;
}

// Adds `extra` samples to the encoder delay and the end padding recorded in
// the LAME tag, and re-seals the tag's checksum.
bool widen_gap(std::vector<unsigned char>& tag, int extra, std::string& error) {
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i + 4 <= std::min<std::size_t>(tag.size(), 64); ++i)
    if (!std::memcmp(&tag[i], "Info", 4) || !std::memcmp(&tag[i], "Xing", 4)) {
      at = i;
      break;
    }
  if (at == std::string::npos) return error = "no info tag in the first frame", false;
  unsigned flags = tag[at + 7];
  std::size_t ext = at + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
  if (ext + 36 > tag.size() || std::memcmp(&tag[ext], "LAME", 4) != 0) return error = "no LAME extension", false;
  const std::size_t crc_at = ext + 34;
  if (lame_crc(tag.data(), crc_at) != ((tag[crc_at] << 8) | tag[crc_at + 1]))
    return error = "unexpected LAME tag checksum", false;
  int delay = (tag[ext + 21] << 4) | (tag[ext + 22] >> 4);
  int padding = ((tag[ext + 22] & 0x0F) << 8) | tag[ext + 23];
  delay += extra;
  padding += extra;
  if (delay > 0xFFF || padding > 0xFFF) return error = "gap too large for the LAME tag", false;
  tag[ext + 21] = static_cast<unsigned char>(delay >> 4);
  tag[ext + 22] = static_cast<unsigned char>(((delay & 0x0F) << 4) | (padding >> 8));
  tag[ext + 23] = static_cast<unsigned char>(padding & 0xFF);
  std::uint16_t crc = lame_crc(tag.data(), crc_at);
  tag[crc_at] = static_cast<unsigned char>(crc >> 8);
  tag[crc_at + 1] = static_cast<unsigned char>(crc & 0xFF);
  return true;
}

}  // namespace

bool write_loop_mp3(const std::filesystem::path& path, const synth::LoopBuffer& loop, int kbps, std::string& error) {
  const std::size_t n = loop.size();
  if (n < 4 * static_cast<std::size_t>(kSeamContext)) return error = "loop too short", false;

  std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
  if (!gf) return error = "lame_init failed", false;
  lame_set_in_samplerate(gf.get(), synth::kRate);
  lame_set_out_samplerate(gf.get(), synth::kRate);
  lame_set_num_channels(gf.get(), 2);
  lame_set_mode(gf.get(), JOINT_STEREO);
  lame_set_VBR(gf.get(), vbr_off);
  lame_set_brate(gf.get(), kbps);
  lame_set_quality(gf.get(), 3);  // as good as 2 at this rate, twice as fast
  lame_set_bWriteVbrTag(gf.get(), 1);
  lame_set_write_id3tag_automatic(gf.get(), 0);
  if (lame_init_params(gf.get()) < 0) return error = "lame_init_params failed", false;

  // The loop with its own end in front and its own start behind.
  const std::size_t total = n + 2 * kSeamContext;
  std::vector<float> l(total), r(total);
  for (std::size_t i = 0; i < total; ++i) {
    std::size_t src = (i + n - kSeamContext) % n;
    l[i] = loop.l[src];
    r[i] = loop.r[src];
  }

  std::vector<unsigned char> mp3;
  constexpr int kChunk = 8192;
  std::vector<unsigned char> buf(static_cast<std::size_t>(1.25 * kChunk + 7200));
  for (std::size_t i = 0; i < total; i += kChunk) {
    int count = static_cast<int>(std::min<std::size_t>(kChunk, total - i));
    int got = lame_encode_buffer_ieee_float(gf.get(), &l[i], &r[i], count, buf.data(), static_cast<int>(buf.size()));
    if (got < 0) return error = "lame_encode_buffer_ieee_float failed", false;
    mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
  }
  int got = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
  if (got < 0) return error = "lame_encode_flush failed", false;
  mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);

  // The stream began with a placeholder frame; the real tag replaces it.
  std::vector<unsigned char> tag(4096);
  std::size_t tag_size = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
  if (tag_size == 0 || tag_size > mp3.size()) return error = "no LAME tag frame", false;
  tag.resize(tag_size);
  if (!widen_gap(tag, kSeamContext, error)) return false;
  std::copy(tag.begin(), tag.end(), mp3.begin());

  // Written beside the target and renamed, so a reader never sees half a file.
  auto tmp = path;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    if (!out) return error = "cannot write " + tmp.string(), false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) return error = "cannot rename to " + path.string() + ": " + ec.message(), false;
  return true;
}

}  // namespace musicgen
