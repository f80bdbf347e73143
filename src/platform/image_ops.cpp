/*
 * Resizes images smoothly or by nearest pixel, and flattens them onto a solid colour. Smooth
 * scaling works in premultiplied floats: axis_taps works out which source samples feed each output
 * position, and smooth_scale_rows applies those weights across and then down. Finished rows go one
 * at a time to a callback, which turns them back into straight-alpha bytes in an Image or directly
 * in a Surface. Source rows already scaled across wait in a sliding window and their buffers are
 * reused, so memory follows the width and the scale, not the whole picture.
 */
#include "platform/image_ops.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/pixels.hpp"

namespace platform {

namespace {

// Pixels are scaled in premultiplied floats: r, g, b (times alpha) and a,
// each 0..1.
void to_float_row(const std::uint8_t* p, int width, float* q) {
  // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding into
  // visible edges when neighbours are averaged.
  for (int x = 0; x < width; ++x, p += 4, q += 4) {
    const float a = p[3] / 255.0f;
    q[0] = p[0] / 255.0f * a;
    q[1] = p[1] / 255.0f * a;
    q[2] = p[2] / 255.0f * a;
    q[3] = a;
  }
}

// Straight-alpha bytes of one premultiplied float pixel.
void to_bytes(const float* q, std::uint8_t* p) {
  auto byte = [](float v) {
    const float r = std::nearbyint(v * 255.0f);
    return static_cast<std::uint8_t>(r > 0.0f ? std::min(r, 255.0f) : 0.0f);  // NaN to 0, never cast out of range
  };
  const float a = q[3];
  // With almost no alpha the division below would be meaningless or by zero, so the pixel becomes
  // transparent black.
  if (a <= 1e-6f) {
    p[0] = p[1] = p[2] = p[3] = 0;
    return;
  }
  // Dividing by alpha undoes the premultiplying: a red of 0.25 at alpha 0.5 returns to 0.5 and is
  // stored as 128.
  p[0] = byte(q[0] / a);
  p[1] = byte(q[1] / a);
  p[2] = byte(q[2] / a);
  p[3] = byte(a);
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
      // Each sample is weighted by the share of the span it covers. From 5 samples to 2 the scale
      // is 2.5, and the first output covers [0, 2.5): samples 0, 1 and 2 weigh 0.4, 0.4 and 0.2.
      // The cap at `src` stops a rounded-up end from reading past the last sample.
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
      // Outputs before the first centre or beyond the last one repeat the edge sample. With f at 0
      // no second weight is added, so a tap never reaches past the source.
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

// Adds `weight` times `from` to `to`, element by element.
void accumulate(float* __restrict to, const float* __restrict from, float weight, std::size_t count) {
  // __restrict promises that the two rows do not overlap, which lets the loop be vectorised.
  for (std::size_t i = 0; i < count; ++i) to[i] += from[i] * weight;
}

// Scales the source across, then down, handing each finished row of
// premultiplied floats to `sink(y, row)`. A large picture (the ground is
// tens of megapixels) is never held in floats: each source row is scaled
// across once and kept only while output rows still read it.
template <class Sink>
void smooth_scale_rows(const Image& source, int width, int height, Sink&& sink) {
  const int sw = source.width(), sh = source.height();
  const auto row_floats = static_cast<std::size_t>(width) * 4;
  // Left empty when the width stays the same; rows are then only converted to floats.
  const std::vector<Tap> across = width != sw ? axis_taps(sw, width) : std::vector<Tap>{};
  std::vector<float> source_row(static_cast<std::size_t>(sw) * 4);
  auto scaled_across = [&](int y, std::vector<float>& out) {
    out.resize(row_floats);
    if (across.empty()) {
      to_float_row(source.pixel(0, y), sw, out.data());
      return;
    }
    to_float_row(source.pixel(0, y), sw, source_row.data());
    // The buffer may be a recycled one that still holds an older row, so it is cleared before
    // summing.
    std::fill(out.begin(), out.end(), 0.0f);
    for (int x = 0; x < width; ++x) {
      const Tap& tap = across[static_cast<std::size_t>(x)];
      float* q = out.data() + static_cast<std::size_t>(x) * 4;
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const float* p = source_row.data() + (static_cast<std::size_t>(tap.first) + k) * 4;
        for (int c = 0; c < 4; ++c) q[c] += p[c] * tap.weights[k];
      }
    }
  };

  std::vector<float> row;
  // With the height unchanged, each source row is already an output row and no window is needed.
  if (height == sh) {
    for (int y = 0; y < height; ++y) {
      scaled_across(y, row);
      sink(y, row.data());
    }
    return;
  }
  // The source rows [window_first, window_first + window.size()), scaled
  // across; output rows read ever later source rows, so the window only moves on.
  std::deque<std::vector<float>> window;
  // Buffers of rows that have left the window, reused so that a long picture does not allocate one
  // for each source row.
  std::vector<std::vector<float>> spare;
  int window_first = 0;
  row.resize(row_floats);
  const std::vector<Tap> down = axis_taps(sh, height);
  for (int y = 0; y < height; ++y) {
    const Tap& tap = down[static_cast<std::size_t>(y)];
    if (tap.first < window_first) {
      for (auto& kept : window) spare.push_back(std::move(kept));
      window.clear();
    }
    // Drops rows above the ones this output needs. From 5 rows to 2, the first output reads rows 0
    // to 2 and the second rows 2 to 4: rows 0 and 1 go, row 2 stays, and only rows 3 and 4 are
    // scaled next.
    while (!window.empty() && window_first < tap.first) {
      spare.push_back(std::move(window.front()));
      window.pop_front();
      ++window_first;
    }
    if (window.empty()) window_first = tap.first;
    const auto needed = tap.weights.size() + static_cast<std::size_t>(tap.first - window_first);
    while (window.size() < needed) {
      std::vector<float> next;
      if (!spare.empty()) {
        next = std::move(spare.back());
        spare.pop_back();
      }
      // The window has no gaps, so its first row plus its size is the next source row to fetch.
      scaled_across(window_first + static_cast<int>(window.size()), next);
      window.push_back(std::move(next));
    }
    std::fill(row.begin(), row.end(), 0.0f);
    for (std::size_t k = 0; k < tap.weights.size(); ++k)
      accumulate(row.data(), window[static_cast<std::size_t>(tap.first - window_first) + k].data(), tap.weights[k],
                 row_floats);
    // `row` is overwritten for the next output, so the sink must finish with it before returning.
    sink(y, row.data());
  }
}

}  // namespace

Image smooth_scale(const Image& source, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (source.empty()) return Image(width, height);
  // An exact copy also keeps the colour of fully transparent pixels, which the trip through floats
  // would turn black.
  if (width == source.width() && height == source.height()) return source;
  Image out(width, height);
  smooth_scale_rows(source, width, height, [&](int y, const float* row) {
    std::uint8_t* p = out.pixel(0, y);
    for (int x = 0; x < width; ++x, row += 4, p += 4) to_bytes(row, p);
  });
  return out;
}

Surface smooth_scale_surface(const Image& source, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Cases without real scaling go through smooth_scale, which gives a blank picture or a plain
  // copy.
  if (source.empty() || (width == source.width() && height == source.height()))
    return smooth_scale(source, width, height).to_surface();
  Surface out(width, height);
  // Writes each finished row straight into the surface, sparing a second full-size picture in
  // between.
  smooth_scale_rows(source, width, height, [&](int y, const float* row) {
    std::uint32_t* pixels = out.row(y);
    std::uint8_t p[4];
    for (int x = 0; x < width; ++x, row += 4) {
      to_bytes(row, p);
      pixels[x] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
  });
  return out;
}

Image nearest_scale(const Image& source, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  Image out(width, height);
  if (source.empty()) return out;
  for (int y = 0; y < height; ++y) {
    // Multiplied as long long so that large sizes do not overflow, then rounded down: from 2
    // pixels to 5, outputs 0 to 2 read pixel 0 and outputs 3 and 4 read pixel 1.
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
      // Alpha has already been used up in the blend, so the result is fully opaque.
      q[3] = 255;
    }
  return out;
}

}  // namespace platform
