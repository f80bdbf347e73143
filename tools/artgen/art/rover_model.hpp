#pragma once
// The rover's model, shared by its scene sprite and its dialogue portrait.

#include <vector>

#include "raster/mesh.hpp"

namespace art {

// The rover facing +x, wheels on z = 0; fills `mats` with its materials.
Mesh rover_model(std::vector<Material>& mats);

}  // namespace art
