/*
 * Satisfies calls to four painters with empty results, drawing nothing.
 */
#include "art/artwork.hpp"
namespace art {
Artworks paint_buildings() { return {}; }
Artworks paint_small_objects() { return {}; }
Artworks paint_astronaut() { return {}; }
Artworks paint_rover() { return {}; }
}
