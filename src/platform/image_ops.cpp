#include "platform/image_ops.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/pixels.hpp"

namespace platform {

namespace {

// Premultiplied float pixels, row-major.
struct FloatImage {
  int w = 0, h = 0;
  std::vector<float> px;  // r, g, b (premultiplied), a — each 0..1
  float* at(int x, int y) { return px.data() + (static_cast<std::size_t>(y) * w + x) * 4; }
  const float* at(int x, int y) const { return px.data() + (static_cast<std::size_t>(y) * w + x) * 4; }
};

FloatImage to_float(const Image& src) {
  FloatImage out{src.width(), src.height(), std::vector<float>(static_cast<std::size_t>(src.width()) * src.height() * 4)};
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      const std::uint8_t* p = src.pixel(x, y);
      float* q = out.at(x, y);
      const float a = p[3] / 255.0f;
      q[0] = p[0] / 255.0f * a;
      q[1] = p[1] / 255.0f * a;
      q[2] = p[2] / 255.0f * a;
      q[3] = a;
    }
  return out;
}

Image to_image(const FloatImage& src) {
  Image out(src.w, src.h);
  auto byte = [](float v) {
    const float r = std::nearbyint(v * 255.0f);
    return static_cast<std::uint8_t>(r > 0.0f ? std::min(r, 255.0f) : 0.0f);  // NaN to 0, never cast out of range
  };
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const float* q = src.at(x, y);
      std::uint8_t* p = out.pixel(x, y);
      const float a = q[3];
      if (a <= 1e-6f) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      p[0] = byte(q[0] / a);
      p[1] = byte(q[1] / a);
      p[2] = byte(q[2] / a);
      p[3] = byte(a);
    }
  return out;
}

// Weights of source samples for each destination sample along one axis.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Tap> axis_taps(int src, int dst) {
  std::vector<Tap> taps(static_cast<std::size_t>(dst));
  const double scale = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    Tap& tap = taps[static_cast<std::size_t>(i)];
    if (scale > 1.0) {
      // Shrinking: the destination pixel covers [i*scale, (i+1)*scale).
      const double lo = i * scale, hi = (i + 1) * scale;
      const int a = saturate_px(std::floor(lo)), b = std::min(src, saturate_px(std::ceil(hi)));
      tap.first = a;
      for (int s = a; s < b; ++s) {
        const double cover = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
        tap.weights.push_back(static_cast<float>(cover / scale));
      }
    } else {
      // Enlarging (or same size): bilinear between pixel centres.
      const double centre = (i + 0.5) * scale - 0.5;
      int a = saturate_px(std::floor(centre));
      double f = centre - a;
      if (a < 0) {
        a = 0;
        f = 0;
      }
      if (a >= src - 1) {
        a = src - 1;
        f = 0;
      }
      tap.first = a;
      tap.weights.push_back(static_cast<float>(1 - f));
      if (f > 0) tap.weights.push_back(static_cast<float>(f));
    }
  }
  return taps;
}

FloatImage scale_x(const FloatImage& src, int width) {
  FloatImage out{width, src.h, std::vector<float>(static_cast<std::size_t>(width) * src.h * 4, 0.0f)};
  const auto taps = axis_taps(src.w, width);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < width; ++x) {
      const Tap& tap = taps[static_cast<std::size_t>(x)];
      float* q = out.at(x, y);
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const float* p = src.at(tap.first + static_cast<int>(k), y);
        for (int c = 0; c < 4; ++c) q[c] += p[c] * tap.weights[k];
      }
    }
  return out;
}

FloatImage scale_y(const FloatImage& src, int height) {
  FloatImage out{src.w, height, std::vector<float>(static_cast<std::size_t>(src.w) * height * 4, 0.0f)};
  const auto taps = axis_taps(src.h, height);
  for (int y = 0; y < height; ++y) {
    const Tap& tap = taps[static_cast<std::size_t>(y)];
    for (std::size_t k = 0; k < tap.weights.size(); ++k) {
      const float w = tap.weights[k];
      const float* p = src.at(0, tap.first + static_cast<int>(k));
      float* q = out.at(0, y);
      for (int i = 0; i < src.w * 4; ++i) q[i] += p[i] * w;
    }
  }
  return out;
}

}  // namespace

Image smooth_scale(const Image& source, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (source.empty()) return Image(width, height);
  if (width == source.width() && height == source.height()) return source;
  FloatImage f = to_float(source);
  if (width != f.w) f = scale_x(f, width);
  if (height != f.h) f = scale_y(f, height);
  return to_image(f);
}

Image nearest_scale(const Image& source, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  Image out(width, height);
  if (source.empty()) return out;
  for (int y = 0; y < height; ++y) {
    const int sy = std::min(source.height() - 1, static_cast<int>(static_cast<long long>(y) * source.height() / height));
    for (int x = 0; x < width; ++x) {
      const int sx = std::min(source.width() - 1, static_cast<int>(static_cast<long long>(x) * source.width() / width));
      const std::uint8_t* p = source.pixel(sx, sy);
      std::copy(p, p + 4, out.pixel(x, y));
    }
  }
  return out;
}

Image flatten_over(const Image& source, Color background) {
  Image out(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) {
      const std::uint8_t* p = source.pixel(x, y);
      std::uint8_t* q = out.pixel(x, y);
      const int a = p[3];
      q[0] = static_cast<std::uint8_t>(blend_channel(p[0], background.r, a));
      q[1] = static_cast<std::uint8_t>(blend_channel(p[1], background.g, a));
      q[2] = static_cast<std::uint8_t>(blend_channel(p[2], background.b, a));
      q[3] = 255;
    }
  return out;
}

}  // namespace platform
