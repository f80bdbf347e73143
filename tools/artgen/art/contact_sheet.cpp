// One overview picture of everything the generator paints, for reviewing
// the artwork at a glance: thumbnails on neutral grey, each with its path.

#include <algorithm>

#include "art/artwork.hpp"
#include "raster/font.hpp"

namespace art {

Canvas contact_sheet(const std::vector<const Artwork*>& items) {
  const int sheet_w = 2400, cell_max_w = 440, cell_max_h = 300, pad = 16, label_h = 14;
  const Rgba grey = rgb(0.5f, 0.5f, 0.5f);
  struct Placed {
    Canvas thumb;
    std::string label;
    int x, y;
  };
  std::vector<Placed> placed;
  int x = pad, y = pad, row_h = 0;
  for (const Artwork* a : items) {
    const Canvas& img = a->image;
    // Small pictures are shown at their own size, large ones shrunk to fit.
    float k = std::min({1.0f, static_cast<float>(cell_max_w) / img.width(), static_cast<float>(cell_max_h) / img.height()});
    int tw = std::max(1, static_cast<int>(img.width() * k + 0.5f)), th = std::max(1, static_cast<int>(img.height() * k + 0.5f));
    Canvas thumb = k < 1.0f ? img.resized(tw, th) : img;
    std::string label = a->path;
    int cell_w = std::max(tw, text_width(label));
    if (x + cell_w > sheet_w - pad) x = pad, y += row_h + pad, row_h = 0;
    placed.push_back({std::move(thumb), label, x, y});
    x += cell_w + pad;
    row_h = std::max(row_h, th + label_h + 4);
  }
  Canvas sheet(sheet_w, y + row_h + pad, grey);
  for (const Placed& p : placed) {
    sheet.draw(p.thumb, p.x, p.y);
    draw_text(sheet, p.x, p.y + p.thumb.height() + 4, p.label, rgb(0.05f, 0.05f, 0.06f));
  }
  return sheet;
}

}  // namespace art
