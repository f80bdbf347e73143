#pragma once
// Straight-alpha layers blended over the opaque frame, the per-frame blend
// of the perspective view, written for the vectoriser: the bytes are those
// of platform::blend_layer_over.

#include <cstddef>
#include <cstdint>

#include "platform/surface.hpp"

namespace rendering {

// Each pixel of `source` over the pixel of `target` under it.
void blend_over_opaque_row(std::uint32_t* target, const std::uint32_t* source, std::size_t count);

// The same over a rectangle of a layer of the target's size.
void blend_layer_rect(platform::Surface& target, const platform::Surface& layer, const platform::Rect& rect);

}  // namespace rendering
