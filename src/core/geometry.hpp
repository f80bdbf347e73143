#pragma once
// World positions in metres: x to the east, y to the south. The type is the
// platform's, so positions reach the drawing primitives as they are.

#include "platform/vec2.hpp"

using platform::distance;
using platform::Vec2;
