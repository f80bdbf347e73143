#pragma once
// What this run prepares. A check (--check) proves that a level and the
// artwork it names can be prepared and then stops: the pictures only drawing
// reads (fissure textures and tiles, the scaled ground, scaled billboards,
// crater meshes) are not made then, while every file is still read and every
// limit still measured, so a check refuses what a start refuses.

namespace core {

inline bool PREPARE_DRAWING = true;  // run-time override: --check

}  // namespace core
