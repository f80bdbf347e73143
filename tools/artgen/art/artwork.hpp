#pragma once
// The scene's pictures, painted group by group. Each painter returns its
// finished pictures with their paths below rendering/assets/images/.

#include <string>
#include <utility>
#include <vector>

#include "raster/canvas.hpp"

namespace art {

struct Artwork {
  std::string path;
  Canvas image;
  bool opaque = false;  // written without alpha
  bool from_root = false;  // path is below the data root, not the images folder
};
using Artworks = std::vector<Artwork>;

// Collects pictures without copying them (an initializer list would).
template <class... A>
Artworks artworks(A&&... a) {
  Artworks v;
  (v.push_back(std::forward<A>(a)), ...);
  return v;
}

Artworks paint_ground();
Artworks paint_horizon();
Artworks paint_craters();
Artworks paint_fissures();
Artworks paint_rocks();
Artworks paint_hills();
Artworks paint_buildings();
Artworks paint_small_objects();
Artworks paint_astronaut();
Artworks paint_rover();
Artworks paint_interface();
Artworks paint_loading();
Artworks paint_screens();
Artworks paint_portraits();

// Every picture on one grey sheet, each labelled with its path.
Canvas contact_sheet(const std::vector<const Artwork*>& items);

}  // namespace art
