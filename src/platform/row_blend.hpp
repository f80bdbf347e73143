#pragma once
// Per-pixel loops of the drawing done every frame, written for the
// vectoriser: whole numbers in 16-bit lanes, no calls, no tables. Pixels are
// 32-bit ARGB, so a row's bytes run blue, green, red, alpha.

#include <cstddef>
#include <cstdint>

namespace platform {

// Each byte of `target` becomes (premultiplied + target · weight) >> 8.
// `count` is in bytes; the sum must stay below 2^16. Weights fit a byte,
// which keeps the data read per pixel to twelve bytes.
void blend_premultiplied_row(std::uint8_t* target, const std::uint16_t* premultiplied, const std::uint8_t* weights,
                             std::size_t count);

// All the pixels' bits ANDed together: its top byte is 0xFF when every
// pixel is opaque.
std::uint32_t and_of_row(const std::uint32_t* pixels, std::size_t count);

// A colour of opacity `alpha` over `pixels` opaque pixels: each channel v
// becomes (c · alpha + v · (255 − alpha) + 127) / 255, rounded down, which
// is blend_channel; the alpha byte stays 255.
void veil_opaque_row(std::uint32_t* pixels, std::size_t count, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue, std::uint8_t alpha);

}  // namespace platform
