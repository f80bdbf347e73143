/*
 * Turns geometric shapes into rows of coverage between 0 and 1. The primitives estimate a signed
 * distance, negative inside, and pass it through one shared ramp, while combined shapes merge the
 * rows of their two operands. The factory functions at the end wrap these private classes in
 * shared pointers to const, so one shape can serve as an operand in several others. A caller asks
 * for bounds() first and then for rows within that box.
 */
#include "raster/shapes.hpp"

#include <algorithm>
#include <cmath>

namespace art {

float segment_distance(Vec2 p, Vec2 a, Vec2 b, float* tout) {
  Vec2 ab = b - a, ap = p - a;
  float len2 = dot(ab, ab);
  // Clamping t makes points beyond an end measure to that end: for a = (0,0), b = (2,0) and p =
  // (5,4), t is 1 and the distance 5. A segment of no length counts as the point a.
  float t = len2 > 1e-12f ? clamp01(dot(ap, ab) / len2) : 0.0f;
  if (tout) *tout = t;
  return length(ap - ab * t);
}

namespace {

// Coverage is 0.5 on the edge, 1 from half of aa inside and 0 from half of aa outside. With aa =
// 0.5, a point 0.125 outside gets 0.25.
inline float ramp(float signed_distance, float aa) { return clamp01(0.5f - signed_distance / aa); }

// Inside or outside comes from the winding number and edge softness from the distance to the
// nearest edge; row() works out both and joins them at the end.
class PolygonShape : public Shape {
 public:
  explicit PolygonShape(std::vector<std::vector<Vec2>> contours) {
    box_ = {1e30f, 1e30f, -1e30f, -1e30f};
    for (auto& c : contours) {
      for (size_t i = 0; i < c.size(); ++i) {
        // The modulo closes the contour, so the first point need not be repeated at the end. Each
        // point is `a` exactly once, which is why the box needs only `a`.
        Vec2 a = c[i], b = c[(i + 1) % c.size()];
        edges_.push_back({a, b});
        box_ = {std::min(box_.x0, a.x), std::min(box_.y0, a.y), std::max(box_.x1, a.x), std::max(box_.y1, a.y)};
      }
    }
  }
  Box bounds() const override { return grow(box_, 1.0f); }
  void row(float y, float x0, float step, int n, float aa, float* out) const override {
    struct Cross {
      float x;
      int dir;
    };
    std::vector<Cross> cross;
    std::vector<float> dist(n, 1e9f);
    for (const Edge& e : edges_) {
      float ymin = std::min(e.a.y, e.b.y), ymax = std::max(e.a.y, e.b.y);
      // The half-open test counts a vertex shared by a rising pair of edges once, not twice.
      // Horizontal edges never pass it, so the division below cannot be by zero.
      if (y >= ymin && y < ymax) {
        float t = (y - e.a.y) / (e.b.y - e.a.y);
        cross.push_back({e.a.x + (e.b.x - e.a.x) * t, e.b.y > e.a.y ? 1 : -1});
      }
      if (y < ymin - aa || y > ymax + aa) continue;
      // Only samples within one ramp of the edge need its distance.
      float xa = std::min(e.a.x, e.b.x) - aa, xb = std::max(e.a.x, e.b.x) + aa;
      // Narrows a slanted edge to the stretch within aa of this row, so a long diagonal does not
      // visit every sample under it. Near-horizontal edges keep the full span, as the division
      // would blow up.
      if (std::fabs(e.b.y - e.a.y) > 1e-6f) {
        float t0 = clamp01((y - aa - e.a.y) / (e.b.y - e.a.y)), t1 = clamp01((y + aa - e.a.y) / (e.b.y - e.a.y));
        float xa2 = e.a.x + (e.b.x - e.a.x) * t0, xb2 = e.a.x + (e.b.x - e.a.x) * t1;
        xa = std::max(xa, std::min(xa2, xb2) - aa), xb = std::min(xb, std::max(xa2, xb2) + aa);
      }
      int i0 = std::max(0, static_cast<int>(std::floor((xa - x0) / step)));
      int i1 = std::min(n - 1, static_cast<int>(std::ceil((xb - x0) / step)));
      for (int i = i0; i <= i1; ++i) {
        float d = segment_distance({x0 + i * step, y}, e.a, e.b);
        if (d < dist[i]) dist[i] = d;
      }
    }
    // The sweep below moves left to right and adds up crossings as it passes them, so they must be
    // in x order.
    std::sort(cross.begin(), cross.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    size_t ci = 0;
    int winding = 0;
    for (int i = 0; i < n; ++i) {
      float x = x0 + i * step;
      while (ci < cross.size() && cross[ci].x < x) winding += cross[ci++].dir;
      // Samples no edge reached still hold 1e9. Capping at aa is enough to saturate the ramp: 1
      // inside, 0 outside.
      float d = std::min(dist[i], aa);
      out[i] = winding != 0 ? ramp(-d, aa) : ramp(d, aa);
    }
  }

 private:
  struct Edge {
    Vec2 a, b;
  };
  std::vector<Edge> edges_;
  Box box_{};
};

class EllipseShape : public Shape {
 public:
  EllipseShape(Vec2 c, float rx, float ry, float ang) : c_(c), rx_(rx), ry_(ry), cs_(std::cos(ang)), sn_(std::sin(ang)) {}
  Box bounds() const override {
    // Half-extents of the turned ellipse: radii 3 and 1 turned by a quarter circle give ex = 1 and
    // ey = 3.
    float ex = std::sqrt(rx_ * rx_ * cs_ * cs_ + ry_ * ry_ * sn_ * sn_);
    float ey = std::sqrt(rx_ * rx_ * sn_ * sn_ + ry_ * ry_ * cs_ * cs_);
    return {c_.x - ex - 1, c_.y - ey - 1, c_.x + ex + 1, c_.y + ey + 1};
  }
  void row(float y, float x0, float step, int n, float aa, float* out) const override {
    const float ia2 = 1.0f / (rx_ * rx_), ib2 = 1.0f / (ry_ * ry_);
    for (int i = 0; i < n; ++i) {
      float dx = x0 + i * step - c_.x, dy = y - c_.y;
      float u = dx * cs_ + dy * sn_, v = -dx * sn_ + dy * cs_;
      // f is zero on the outline, and dividing it by its gradient length g approximates the
      // distance close to the edge. For a circle of radius 2, a point at 2.1 gives 0.1025 / 1.05,
      // about 0.098. At the centre g is 0, and the floor on it leaves a large negative d, so full
      // coverage. Both radii must be non-zero.
      float f = u * u * ia2 + v * v * ib2 - 1.0f;
      float g = 2.0f * std::sqrt(u * u * ia2 * ia2 + v * v * ib2 * ib2);
      float d = f / std::max(g, 1e-6f);
      out[i] = ramp(d, aa);
    }
  }

 private:
  Vec2 c_;
  float rx_, ry_, cs_, sn_;
};

class StrokeShape : public Shape {
 public:
  // Needs at least one point and a radius for each, since both lists are read with the same index.
  StrokeShape(std::vector<Vec2> pts, std::vector<float> radii) : p_(std::move(pts)), r_(std::move(radii)) {
    box_ = {1e30f, 1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < p_.size(); ++i)
      box_ = {std::min(box_.x0, p_[i].x - r_[i]), std::min(box_.y0, p_[i].y - r_[i]), std::max(box_.x1, p_[i].x + r_[i]),
              std::max(box_.y1, p_[i].y + r_[i])};
  }
  Box bounds() const override { return grow(box_, 1.0f); }
  void row(float y, float x0, float step, int n, float aa, float* out) const override {
    std::fill(out, out + n, 0.0f);
    // A single point is drawn as a segment of no length, which makes a round dot.
    size_t segs = p_.size() > 1 ? p_.size() - 1 : 1;
    for (size_t s = 0; s < segs; ++s) {
      Vec2 a = p_[s], b = p_.size() > 1 ? p_[s + 1] : p_[s];
      float ra = r_[s], rb = p_.size() > 1 ? r_[s + 1] : r_[s];
      float rmax = std::max(ra, rb) + aa;
      if (y < std::min(a.y, b.y) - rmax || y > std::max(a.y, b.y) + rmax) continue;
      float xa = std::min(a.x, b.x) - rmax, xb = std::max(a.x, b.x) + rmax;
      int i0 = std::max(0, static_cast<int>(std::floor((xa - x0) / step)));
      int i1 = std::min(n - 1, static_cast<int>(std::ceil((xb - x0) / step)));
      for (int i = i0; i <= i1; ++i) {
        float t;
        // The radius is interpolated at the foot of the perpendicular: radii 1 and 3 at t = 0.5
        // give 2.
        float d = segment_distance({x0 + i * step, y}, a, b, &t) - lerpf(ra, rb, t);
        // Taking the maximum keeps joints, where neighbouring segments overlap, from counting
        // twice.
        out[i] = std::max(out[i], ramp(d, aa));
      }
    }
  }

 private:
  std::vector<Vec2> p_;
  std::vector<float> r_;
  Box box_{};
};

class SdfShape : public Shape {
 public:
  SdfShape(Box b, std::function<float(Vec2)> f) : b_(b), f_(std::move(f)) {}
  // The box is returned without a margin, so whoever supplies it must leave room for the soft
  // edge, as rect() does with its extra pixel.
  Box bounds() const override { return b_; }
  void row(float y, float x0, float step, int n, float aa, float* out) const override {
    for (int i = 0; i < n; ++i) out[i] = ramp(f_({x0 + i * step, y}), aa);
  }

 private:
  Box b_;
  std::function<float(Vec2)> f_;
};

class CombineShape : public Shape {
 public:
  enum Op { Union, Intersect, Subtract };
  CombineShape(ShapeRef a, ShapeRef b, Op op) : a_(std::move(a)), b_(std::move(b)), op_(op) {}
  // Subtraction can only remove coverage, so the first shape's box is enough.
  Box bounds() const override {
    switch (op_) {
      case Union: return unite(a_->bounds(), b_->bounds());
      case Intersect: return intersect(a_->bounds(), b_->bounds());
      case Subtract: return a_->bounds();
    }
    return a_->bounds();
  }
  void row(float y, float x0, float step, int n, float aa, float* out) const override {
    std::vector<float> tmp(n);
    a_->row(y, x0, step, n, aa, out);
    // Rows outside the second shape's box have no coverage from it.
    Box bb = b_->bounds();
    if (y < bb.y0 || y >= bb.y1) std::fill(tmp.begin(), tmp.end(), 0.0f);
    else b_->row(y, x0, step, n, aa, tmp.data());
    for (int i = 0; i < n; ++i) {
      switch (op_) {
        case Union: out[i] = std::max(out[i], tmp[i]); break;
        case Intersect: out[i] = std::min(out[i], tmp[i]); break;
        // Coverage 1 minus a cutter covering 0.25 leaves 0.75, so the cut edge stays smooth.
        case Subtract: out[i] = std::min(out[i], 1.0f - tmp[i]); break;
      }
    }
  }

 private:
  ShapeRef a_, b_;
  Op op_;
};

}  // namespace

ShapeRef polygon(std::vector<Vec2> pts) { return std::make_shared<PolygonShape>(std::vector<std::vector<Vec2>>{std::move(pts)}); }
ShapeRef polygon(std::vector<std::vector<Vec2>> contours) { return std::make_shared<PolygonShape>(std::move(contours)); }
ShapeRef ellipse(Vec2 c, float rx, float ry, float angle) { return std::make_shared<EllipseShape>(c, rx, ry, angle); }
ShapeRef capsule(Vec2 a, Vec2 b, float ra, float rb) {
  return std::make_shared<StrokeShape>(std::vector<Vec2>{a, b}, std::vector<float>{ra, rb});
}
ShapeRef stroke(std::vector<Vec2> pts, std::vector<float> widths) {
  // Callers give full widths, but StrokeShape works with radii. capsule() already takes radii and
  // skips this step.
  for (float& w : widths) w *= 0.5f;
  return std::make_shared<StrokeShape>(std::move(pts), std::move(widths));
}
ShapeRef stroke(std::vector<Vec2> pts, float width) {
  std::vector<float> w(pts.size(), width);
  return stroke(std::move(pts), std::move(w));
}
ShapeRef rect(float x0, float y0, float x1, float y1, float radius) {
  Vec2 c{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
  // The core box shrinks by the radius, and the distance below subtracts it again, so the outer
  // sides stay put. For 0..10 by 0..4 with radius 1, h is (4, 1) and the point (10, 2) gets
  // distance 0. The radius should not exceed half the shorter side.
  Vec2 h{(x1 - x0) * 0.5f - radius, (y1 - y0) * 0.5f - radius};
  return sdf({x0 - 1, y0 - 1, x1 + 1, y1 + 1}, [c, h, radius](Vec2 p) {
    float qx = std::fabs(p.x - c.x) - h.x, qy = std::fabs(p.y - c.y) - h.y;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The root measures points outside the core box; the min term is the negative depth of points
    // inside it.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
  });
}
ShapeRef sdf(Box bounds, std::function<float(Vec2)> distance) { return std::make_shared<SdfShape>(bounds, std::move(distance)); }
ShapeRef unite(ShapeRef a, ShapeRef b) { return std::make_shared<CombineShape>(std::move(a), std::move(b), CombineShape::Union); }
ShapeRef intersect(ShapeRef a, ShapeRef b) { return std::make_shared<CombineShape>(std::move(a), std::move(b), CombineShape::Intersect); }
ShapeRef subtract(ShapeRef a, ShapeRef b) { return std::make_shared<CombineShape>(std::move(a), std::move(b), CombineShape::Subtract); }

}  // namespace art
