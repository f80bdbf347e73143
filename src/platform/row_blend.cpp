#include "platform/row_blend.hpp"

namespace platform {

// Each loop is built twice, for the baseline vector width and for AVX2's
// twice as wide registers; the loader picks the one the processor runs.
#define HOLLOWMERE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

HOLLOWMERE_WIDE_VECTORS void blend_premultiplied_row(std::uint8_t* __restrict target,
                                                     const std::uint16_t* __restrict premultiplied,
                                                     const std::uint8_t* __restrict weights, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    target[i] = std::uint8_t((premultiplied[i] + std::uint16_t(target[i] * weights[i])) >> 8);
}

HOLLOWMERE_WIDE_VECTORS std::uint32_t and_of_row(const std::uint32_t* pixels, std::size_t count) {
  std::uint32_t all = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) all &= pixels[i];
  return all;
}

HOLLOWMERE_WIDE_VECTORS void veil_opaque_row(std::uint32_t* pixels, std::size_t count, std::uint8_t red,
                                             std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  // The colour's share and the rounding, per byte of four pixels; the alpha
  // byte is a channel of value 255, which stays 255.
  const std::uint16_t keep = std::uint16_t(255 - alpha);
  std::uint16_t add[16];
  for (int i = 0; i < 16; i += 4) {
    add[i] = std::uint16_t(blue * alpha + 127);
    add[i + 1] = std::uint16_t(green * alpha + 127);
    add[i + 2] = std::uint16_t(red * alpha + 127);
    add[i + 3] = std::uint16_t(255 * alpha + 127);
  }
  // t / 255 rounded down is (t + ((t + 257) >> 8)) >> 8 for every t up to
  // 65278; here t ≤ 255 · 255 + 127.
  auto divide = [](std::uint16_t t) {
    const std::uint16_t high = std::uint16_t(std::uint16_t(t + 257) >> 8);  // kept to 16-bit lanes
    return std::uint8_t(std::uint16_t(t + high) >> 8);
  };
  auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
  const std::size_t whole = count / 4 * 16;
  for (std::size_t i = 0; i < whole; i += 16)
    for (std::size_t j = 0; j < 16; ++j)
      bytes[i + j] = divide(std::uint16_t(add[j] + std::uint16_t(bytes[i + j] * keep)));
  for (std::size_t i = whole; i < count * 4; ++i)
    bytes[i] = divide(std::uint16_t(add[i % 16] + std::uint16_t(bytes[i] * keep)));
}

}  // namespace platform
