#pragma once
// Anti-aliased coverage shapes. Every shape answers the coverage of a row of
// sample points, so that painting touches only its own bounding box. Edges
// ramp over one sample, computed from (approximate) signed distances.

#include <functional>
#include <memory>
#include <vector>

#include "raster/geom.hpp"

namespace art {

class Shape {
 public:
  virtual ~Shape() = default;
  virtual Box bounds() const = 0;
  // Coverage of the n samples (x0 + i * step, y); `aa` is the sample spacing.
  virtual void row(float y, float x0, float step, int n, float aa, float* out) const = 0;
};
using ShapeRef = std::shared_ptr<const Shape>;

// Filled polygon (one or more contours, non-zero winding).
ShapeRef polygon(std::vector<Vec2> pts);
ShapeRef polygon(std::vector<std::vector<Vec2>> contours);
// Ellipse with radii rx, ry, turned by `angle` radians.
ShapeRef ellipse(Vec2 c, float rx, float ry, float angle = 0);
inline ShapeRef circle(Vec2 c, float r) { return ellipse(c, r, r); }
// A segment with round ends whose radius runs from ra to rb.
ShapeRef capsule(Vec2 a, Vec2 b, float ra, float rb);
inline ShapeRef capsule(Vec2 a, Vec2 b, float r) { return capsule(a, b, r, r); }
// A polyline of round-capped segments; one width per point.
ShapeRef stroke(std::vector<Vec2> pts, std::vector<float> widths);
ShapeRef stroke(std::vector<Vec2> pts, float width);
// Axis-aligned rectangle with rounded corners.
ShapeRef rect(float x0, float y0, float x1, float y1, float radius = 0);
// Any signed distance (negative inside) inside a known box.
ShapeRef sdf(Box bounds, std::function<float(Vec2)> distance);

ShapeRef unite(ShapeRef a, ShapeRef b);
ShapeRef intersect(ShapeRef a, ShapeRef b);
ShapeRef subtract(ShapeRef a, ShapeRef b);

// Distance from p to the segment ab, and the segment parameter of the foot.
float segment_distance(Vec2 p, Vec2 a, Vec2 b, float* t = nullptr);

}  // namespace art
