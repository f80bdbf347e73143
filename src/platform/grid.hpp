#pragma once
// A dense 2-D array stored row by row: hazard masks, footprints, float
// textures. Cells are addressed (x, y) = (column, row), row 0 at the top.

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace platform {

template <class T>
struct Grid {
  // std::vector<bool> packs bits and hands out proxies; masks use std::uint8_t.
  static_assert(!std::is_same_v<T, bool>, "use std::uint8_t cells for boolean grids");

  int width = 0;
  int height = 0;
  std::vector<T> data;

  Grid() = default;
  Grid(int w, int h, const T& fill = T{}) : width(w), height(h) {
    if (w < 0 || h < 0) throw std::invalid_argument("Negative grid size");
    data.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
  }

  bool empty() const { return width == 0 || height == 0; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  // Unchecked, for inner loops: callers keep (x, y) inside, see `contains`.
  T& at(int x, int y) { return data[static_cast<std::size_t>(y) * width + x]; }
  const T& at(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
  T* row(int y) { return data.data() + static_cast<std::size_t>(y) * width; }
  const T* row(int y) const { return data.data() + static_cast<std::size_t>(y) * width; }

  friend bool operator==(const Grid&, const Grid&) = default;
};

}  // namespace platform
