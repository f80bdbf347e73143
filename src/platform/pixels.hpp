#pragma once
// Pixel coordinates from real ones without undefined casts.

namespace platform {

// Screen positions beyond this are far off any window. The bound leaves room
// for adding a few of them and a size without leaving int.
inline constexpr int FAR_PX = 1 << 28;
// Truncates toward zero, clamped to +-FAR_PX and NaN to -FAR_PX: for drawing,
// where something far off is simply not drawn. (Casting a double outside int
// is undefined, hence the clamp before the cast.)
inline int saturate_px(double v) {
  if (!(v > -FAR_PX)) return -FAR_PX;
  if (v > FAR_PX) return FAR_PX;
  return static_cast<int>(v);
}

}  // namespace platform
