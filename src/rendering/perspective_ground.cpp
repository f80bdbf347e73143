/*
 * Paints the backdrop of the perspective view: the sky, mountains or a plain ridge, the horizon
 * line and the textured ground. StaticHorizon and HorizonLine scale their pictures when the size
 * they depend on changes, keep the tiles, and shift them by a share of the camera's movement.
 * HorizonLine also gives the row at which the ground begins in each column, in the form
 * GroundArtwork takes as its boundary. The sky has to be on the screen before the ground, whose
 * edge pixels are mixed with what is already there.
 */
#include "rendering/perspective_ground.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "core/numbers.hpp"
#include "core/run_mode.hpp"
#include "core/settings.hpp"
#include "platform/draw.hpp"
#include "platform/image_ops.hpp"
#include "platform/row_blend.hpp"
#include "platform/scaled_draw.hpp"
#include "rendering/angled_renderer.hpp"
#include "rendering/polygon_spans.hpp"

namespace rendering {

using numbers::floor_mod;
using numbers::round_px;
using platform::Color;

namespace {

// The sky is drawn looping, scaled to the rows above the horizon; a single
// fitted copy would need the fit rule, which nothing configures.
static_assert(settings::HORIZON_SKY_LOOP, "only a looping sky is drawn");

// Fill of sky rows the sky picture leaves uncovered.
constexpr Color NIGHT{5, 7, 11, 255};
// Alpha from which a horizon line pixel counts as drawn.
constexpr int LINE_ALPHA = 8;
// The fallback ridge: (fraction of the width, fraction of its height).
constexpr double RIDGE[][2] = {{0, 0.36},    {0.05, 0.44}, {0.1, 0.3},   {0.15, 0.5},  {0.2, 0.42}, {0.25, 0.72},
                               {0.3, 0.64},  {0.34, 0.86}, {0.39, 0.76}, {0.44, 1},    {0.49, 0.8}, {0.54, 0.88},
                               {0.59, 0.63}, {0.64, 0.73}, {0.69, 0.48}, {0.74, 0.59}, {0.79, 0.36}, {0.84, 0.47},
                               {0.89, 0.28}, {0.94, 0.36}, {1, 0.22}};

// Columns A B C become A B C C B A. Equal columns then meet in the middle and also where the pair
// repeats, so tiling shows no jump.
platform::Image mirrored_pair(const platform::Image& image) {
  platform::Image pair(image.width() * 2, image.height());
  const platform::Image mirror = image.flipped(true, false);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(pair.pixel(0, y), image.pixel(0, y), static_cast<std::size_t>(image.width()) * 4);
    std::memcpy(pair.pixel(image.width(), y), mirror.pixel(0, y), static_cast<std::size_t>(image.width()) * 4);
  }
  return pair;
}

bool fully_transparent(const platform::Image& image) { return !image.alpha_bounds(1).has_value(); }

// Samples across a pixel of the ground's far edge, which runs straight from
// column centre to column centre through the boundary's rows.
constexpr double EDGE_SAMPLES[] = {0.125, 0.375, 0.625, 0.875};

// How much of pixel (c, r) lies below the far edge, 0..255: the edge drawn
// anti-aliased instead of stepping a whole row at a column.
int edge_share(const int* starts, int width, int c, int r) {
  // `starts` holds the first ground row of each column. At the screen's sides the missing
  // neighbour is replaced by the column itself, which makes the edge level there.
  const double here = starts[c];
  const double left = starts[std::max(0, c - 1)], right = starts[std::min(width - 1, c + 1)];
  // Rows grow downward and the pixel spans r to r + 1. If it lies wholly above or wholly below the
  // three heights, the answer is known without sampling.
  if (r + 1 <= std::min({here, left, right})) return 0;
  if (r >= std::max({here, left, right})) return 255;
  double covered = 0;
  for (double x : EDGE_SAMPLES) {
    // The edge runs from the midpoint with the left neighbour, through `here` at 0.5, to the
    // midpoint with the right one. For heights 12, 10, 10 and row 10, the four samples put the
    // edge at 10.75, 10.25, 10 and 10. The covered parts 0.25, 0.75, 1 and 1 average 0.75, a share
    // of 191.
    const double edge = x < 0.5 ? here + (left - here) * (0.5 - x) : here + (right - here) * (x - 0.5);
    covered += std::clamp(r + 1 - edge, 0.0, 1.0);
  }
  return static_cast<int>(covered / std::size(EDGE_SAMPLES) * 255 + 0.5);
}

// An opaque pixel laid over another with a share of 0..255.
std::uint32_t mix_over(std::uint32_t top, std::uint32_t under, int share) {
  // Alpha is set once, and the loop mixes just the three colour bytes at shifts 0, 8 and 16.
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= std::uint32_t(platform::blend_channel(int((top >> shift) & 0xFF), int((under >> shift) & 0xFF), share))
           << shift;
  return out;
}

}  // namespace

double parallax_shift(double camera_x, double origin_x, double parallax) { return -(camera_x - origin_x) * parallax; }

// Left edges of the copies that cover the screen. For x 30, tile width 100 and screen width 250
// they are −70, 30, 130 and 230. Starting one tile to the left of the remainder leaves no gap at
// column 0. A width of zero or less returns nothing, since it would break the modulo and the loop
// would not advance.
std::vector<int> tile_positions(double x, int tile_width, int screen_width) {
  std::vector<int> out;
  if (tile_width <= 0) return out;
  for (long long at = floor_mod(round_px(x), tile_width) - tile_width; at < screen_width; at += tile_width)
    out.push_back(static_cast<int>(at));
  return out;
}

platform::Image load_sky(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) throw std::runtime_error("Sky not found: " + path.string());
  platform::Image sky = platform::load_image(path);
  // Loaded without alpha: every pixel counts as opaque.
  for (std::size_t i = 3; i < sky.bytes().size(); i += 4) sky.bytes()[i] = 255;
  return sky;
}

// A missing file is accepted and gives no picture, whereas a file without a visible pixel is an
// error. Cropping matters for the placement: draw() sets the tile's bottom edge by the horizon, so
// empty rows below the mountains would lift them off it.
std::optional<platform::Image> load_mountains(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) {
    std::cout << "[HORIZON] Mountains not found: " << path.string() << "; using grey ridge." << std::endl;
    return std::nullopt;
  }
  platform::Image image = platform::load_image(path);
  const auto box = image.alpha_bounds(1);
  if (!box) throw std::runtime_error("Mountains are fully transparent: " + path.string());
  return image.crop(*box);
}

std::optional<platform::Image> load_horizon_line(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) {
    std::cout << "[HORIZON LINE] Image not found: " << path.string() << "; line disabled." << std::endl;
    return std::nullopt;
  }
  platform::Image image = platform::load_image(path);
  // Uses the same alpha limit as contour_of(), so fainter pixels do not stretch the box beyond
  // what the contour can see.
  const auto box = image.alpha_bounds(LINE_ALPHA);
  if (!box) throw std::runtime_error("Horizon line is fully transparent: " + path.string());
  return image.crop(*box);
}

// ---------------------------------------------------------------- sky and mountains

StaticHorizon::StaticHorizon(std::shared_ptr<const platform::Image> sky,
                             std::shared_ptr<const platform::Image> mountains, double origin_x)
    : sky_(std::move(sky)), mountains_(std::move(mountains)), origin_x_(origin_x) {
  // The sky is required, and its height is a divisor in prepare(). Mountains may be null, which
  // selects the ridge in draw().
  if (!sky_ || sky_->empty()) throw std::invalid_argument("Sky picture is empty");
  if (mountains_ && fully_transparent(*mountains_)) throw std::invalid_argument("Mountains are fully transparent");
}

// The sky tile depends on the rows above the horizon and the mountain tile on the screen's width,
// so each is rebuilt just when its own measure changes. A 2000×500 sky over 250 rows is scaled by
// 0.5 to 1000×250.
void StaticHorizon::prepare(int screen_width, int sky_rows) {
  if (sky_rows != sky_rows_) {
    // Looping: the sky's height is the rows above the horizon.
    const double factor = static_cast<double>(sky_rows) / sky_->height();
    const int w = std::max(1, round_px(sky_->width() * factor)), h = std::max(1, round_px(sky_->height() * factor));
    platform::Image scaled = platform::smooth_scale(*sky_, w, h);
    if (settings::HORIZON_SKY_MIRROR_LOOP) scaled = mirrored_pair(scaled);
    sky_tile_ = scaled.to_surface();
    // Recorded after the tile is built, so if scaling throws, the next call tries again.
    sky_rows_ = sky_rows;
  }
  if (mountains_ && screen_width != mountains_screen_width_) {
    // The picture's own width cancels out: the scaled width is the screen's width times the scale
    // setting, and the height follows in proportion.
    const double factor = static_cast<double>(screen_width) / mountains_->width() * settings::HORIZON_MOUNTAINS_SCALE;
    const int w = std::max(1, round_px(mountains_->width() * factor)),
              h = std::max(1, round_px(mountains_->height() * factor));
    platform::Image scaled = settings::HORIZON_MOUNTAINS_SMOOTH ? platform::smooth_scale(*mountains_, w, h)
                                                                : platform::nearest_scale(*mountains_, w, h);
    if (settings::HORIZON_MOUNTAINS_LOOP && settings::HORIZON_MOUNTAINS_MIRROR_LOOP) scaled = mirrored_pair(scaled);
    mountains_tile_ = platform::Picture(scaled.to_surface(), platform::PictureBlend::Plain);
    mountains_screen_width_ = screen_width;
  }
}

// `covered_from` is the first row left entirely to the ground. Nothing is painted from there down,
// so the ground must fill those rows in every column.
void StaticHorizon::draw(platform::Surface& screen, double horizon_y, Color ground, Vec2 camera, int covered_from) {
  const int width = screen.width(), height = screen.height();
  // Reaches at least one row past the horizon: a horizon at 200.4 gives 202 rows.
  const int sky_rows = std::max(1, static_cast<int>(std::ceil(horizon_y)) + 1);
  prepare(width, sky_rows);
  const int last = std::min({height, covered_from});
  const int sky_end = std::min(sky_rows, last);

  // Sky, bottom-aligned on row sky_rows and tiled; rows it leaves bare are night.
  const int tile_w = sky_tile_.width(), top = sky_rows - sky_tile_.height();
  const double x = (width - tile_w) / 2.0 + parallax_shift(camera.x, origin_x_, settings::HORIZON_SKY_PARALLAX);
  const std::vector<int> lefts = tile_positions(x, tile_w, width);
  for (int r = 0; r < sky_end; ++r) {
    std::uint32_t* out = screen.row(r);
    if (r < top) {
      std::fill(out, out + width, platform::Surface::pack(NIGHT));
      continue;
    }
    const std::uint32_t* src = sky_tile_.row(r - top);
    for (int left : lefts) {
      // Cuts the copy to the screen. A tile 100 wide at −70 fills columns 0 to 29 from its own
      // column 70 on.
      const int a = std::max(0, left), b = std::min(width, left + tile_w);
      if (b > a) std::memcpy(out + a, src + (a - left), static_cast<std::size_t>(b - a) * 4);
    }
  }
  // The sky's last row runs on down to where the ground takes over.
  if (sky_end > 0)
    for (int r = sky_rows; r < last; ++r) std::memcpy(screen.row(r), screen.row(sky_rows - 1), static_cast<std::size_t>(width) * 4);

  if (!mountains_) {
    // Keeps the highest peak at least 2 rows below the top of the screen, and flattens the ridge
    // when the horizon is too high for that. With a ridge of 50 and the horizon at 200, fraction 1
    // reaches row 150 and fraction 0.36 row 182.
    const double ridge = std::max(0.0, std::min(settings::HORIZON_FALLBACK_RIDGE_HEIGHT, horizon_y - 2));
    std::vector<Vec2> points;
    for (const auto& [fx, fy] : RIDGE)
      points.push_back({std::nearbyint(fx * width), std::nearbyint(horizon_y - ridge * fy)});
    // The two bottom corners close the shape, so the area under the ridge is filled with the
    // ground colour as far as the clip allows.
    points.push_back({static_cast<double>(width), static_cast<double>(height)});
    points.push_back({0.0, static_cast<double>(height)});
    const std::uint32_t packed = platform::Surface::pack(ground);
    polygon_spans(points, platform::intersect(screen.clip_rect(), {0, 0, width, last}), [&](int y, int x0, int x1) {
      std::fill(screen.row(y) + x0, screen.row(y) + x1, packed);
    });
    return;
  }
  // A mirrored tile is two pictures wide. Halving it centres the first picture on the screen, not
  // the seam between the two.
  const int mw = mountains_tile_.width() / (settings::HORIZON_MOUNTAINS_LOOP && settings::HORIZON_MOUNTAINS_MIRROR_LOOP ? 2 : 1);
  const double mx = (width - mw) / 2.0 + settings::HORIZON_MOUNTAINS_OFFSET_X +
                    parallax_shift(camera.x, origin_x_, settings::HORIZON_MOUNTAINS_PARALLAX);
  // The tile's bottom edge sits on the horizon, moved by the offset setting.
  const int mtop = round_px(horizon_y + settings::HORIZON_MOUNTAINS_OFFSET_Y - mountains_tile_.height());
  // Only the rows the ground leaves visible.
  const platform::Rect visible = platform::intersect(screen.clip_rect(), {0, 0, width, last});
  if (visible.w <= 0 || visible.h <= 0) return;
  platform::ClipScope clip(screen, visible);
  if (settings::HORIZON_MOUNTAINS_LOOP) {
    for (int left : tile_positions(mx, mountains_tile_.width(), width)) mountains_tile_.draw(screen, left, mtop);
  } else {
    mountains_tile_.draw(screen, round_px(mx), mtop);
  }
}

// ---------------------------------------------------------------- horizon line

HorizonLine::HorizonLine(std::shared_ptr<const platform::Image> picture, double origin_x)
    : picture_(std::move(picture)), origin_x_(origin_x) {
  if (!picture_ || picture_->empty() || !picture_->alpha_bounds(LINE_ALPHA))
    throw std::invalid_argument("Horizon line is fully transparent");
}

// Finds a height for each column of the line's picture. The topmost dark pixel is preferred, where
// dark means that the brightest of its three channels is below the threshold. The topmost drawn
// pixel is noted on the way. The drawn heights are used when no column has a dark pixel, and half
// the tile's height when nothing is drawn at all.
std::vector<int> HorizonLine::contour_of(const platform::Image& tile, int threshold) {
  const int w = tile.width(), h = tile.height();
  std::vector<std::optional<int>> dark(static_cast<std::size_t>(w)), drawn(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* p = tile.pixel(x, y);
      if (p[3] < LINE_ALPHA) continue;
      if (!drawn[std::size_t(x)]) drawn[std::size_t(x)] = y;
      if (std::max({p[0], p[1], p[2]}) < threshold) {
        dark[std::size_t(x)] = y;
        break;
      }
    }
  // Gaps take the nearest value at the ends and the rounded line between two found values.
  auto filled = [w](const std::vector<std::optional<int>>& found) -> std::optional<std::vector<int>> {
    std::vector<int> known;
    for (int x = 0; x < w; ++x)
      if (found[std::size_t(x)]) known.push_back(x);
    if (known.empty()) return std::nullopt;
    std::vector<int> out(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
      // Looks for the first known column at or after x. With height 10 known at column 2 and 14 at
      // column 6, column 0 gets 10, column 3 gets 11 and column 9 gets 14.
      const auto next = std::lower_bound(known.begin(), known.end(), x);
      if (next == known.end()) {
        out[std::size_t(x)] = *found[std::size_t(known.back())];
      } else if (*next == x || next == known.begin()) {
        out[std::size_t(x)] = *found[std::size_t(*next)];
      } else {
        const int a = *(next - 1), b = *next;
        const double va = *found[std::size_t(a)], vb = *found[std::size_t(b)];
        out[std::size_t(x)] = round_px(va + (vb - va) * (x - a) / (b - a));
      }
    }
    return out;
  };
  if (auto out = filled(dark)) return *out;
  if (auto out = filled(drawn)) return *out;
  return std::vector<int>(static_cast<std::size_t>(w), h / 2);
}

void HorizonLine::prepare(int screen_width) {
  if (screen_width == screen_width_) return;
  // A looping line keeps the picture's proportion: 1000×50 at a height of 20 becomes 400 wide. A
  // line that does not loop is stretched to the screen's width instead.
  const int h = std::max(1, round_px(std::max(1.0, settings::HORIZON_LINE_HEIGHT)));
  const int w = settings::HORIZON_LINE_LOOP
                    ? std::max(1, round_px(static_cast<double>(picture_->width()) * h / picture_->height()))
                    : screen_width;
  platform::Image tile = platform::nearest_scale(*picture_, w, h);
  if (settings::HORIZON_LINE_LOOP && settings::HORIZON_LINE_MIRROR_LOOP) tile = mirrored_pair(tile);
  // Measured after mirroring, so the contour has one entry for each column of the finished tile,
  // as get_boundary() expects when it indexes by tile_width_.
  contour_ = contour_of(tile, settings::HORIZON_LINE_DARK_THRESHOLD);
  tile_ = platform::Picture(tile.to_surface(), platform::PictureBlend::Plain);
  tile_width_ = tile.width();
  tile_height_ = h;
  screen_width_ = screen_width;
}

double HorizonLine::left(Vec2 camera) const {
  return 0.0 + parallax_shift(camera.x, origin_x_, settings::HORIZON_LINE_PARALLAX);
}

// Centres the tile on the horizon: 20 rows at horizon 200 start at row 190 before the offset.
int HorizonLine::top(double horizon_y) const {
  return round_px(horizon_y + settings::HORIZON_LINE_OFFSET_Y - tile_height_ / 2.0);
}

// Gives the first ground row for each screen column, reusing the storage of `out`. It rounds the
// line's left edge as draw() does, so the boundary follows the line as it appears on screen. It
// may be called before draw(), since both prepare the tile.
void HorizonLine::get_boundary(int screen_width, double horizon_y, Vec2 camera, std::vector<int>& out) {
  prepare(screen_width);
  out.resize(static_cast<std::size_t>(screen_width));
  const int t = top(horizon_y), w = tile_width_;
  const int x = round_px(left(camera));
  for (int c = 0; c < screen_width; ++c) {
    int column;
    if (settings::HORIZON_LINE_LOOP) {
      // Same start as in tile_positions(). With x 30 and a tile 400 wide, the first copy starts at
      // −370, so screen column 0 shows tile column 370 and column 30 shows tile column 0.
      const long long first = floor_mod(x, w) - w;
      column = static_cast<int>(floor_mod(c - first, w));
    } else {
      // Beyond either end of the line, the contour's end value carries on.
      column = std::min(w - 1, std::max(0, c - x));
    }
    // The row may lie off the screen; draw_rows() limits its own range.
    out[std::size_t(c)] = round_px(t + contour_[std::size_t(column)] + settings::HORIZON_LINE_CONTOUR_OFFSET);
  }
}

void HorizonLine::draw(platform::Surface& screen, double horizon_y, Vec2 camera) {
  prepare(screen.width());
  const int t = top(horizon_y);
  if (settings::HORIZON_LINE_LOOP) {
    for (int at : tile_positions(left(camera), tile_width_, screen.width())) tile_.draw(screen, at, t);
  } else {
    tile_.draw(screen, round_px(left(camera)), t);
  }
}

// ---------------------------------------------------------------- ground

GroundArtwork::GroundArtwork(std::shared_ptr<const platform::Image> picture) : picture_(std::move(picture)) {
  if (!picture_ || picture_->empty()) throw std::invalid_argument("Ground picture is empty");
  const auto bg = settings::BACKGROUND_COLOR;
  // The far colour has to be known before flattening, because it fills the transparent parts of
  // the picture. The flattened copy lets draw_rows() copy pixels without looking at alpha. It is
  // made only with PREPARE_DRAWING, which draw_rows() therefore relies on, while
  // sample_brightness() reads the original picture.
  far_ground_ = get_far_ground_color(*picture_, {bg[0], bg[1], bg[2], 255});
  if (core::PREPARE_DRAWING) opaque_ = platform::flatten_over(*picture_, far_ground_).to_surface();
}

void GroundArtwork::draw(platform::Surface& screen, const PerspectiveCamera& camera, Vec2 centre, Vec2 size,
                         const std::vector<int>* boundary) const {
  draw_rows(screen, camera, centre, size, boundary, 0, screen.height());
}

// Draws the ground's part of rows [top_row, bottom_row). A row depends on its own number and on
// the full boundary, not on the band's limits, so several bands give the same pixels as one call.
void GroundArtwork::draw_rows(platform::Surface& screen, const PerspectiveCamera& camera, Vec2 centre, Vec2 size,
                              const std::vector<int>* boundary, int top_row, int bottom_row) const {
  const platform::Rect clip = platform::intersect(screen.clip_rect(), {0, top_row, screen.width(), bottom_row - top_row});
  // Written as negations so that NaN sizes are turned away along with zero and negative ones.
  if (!(size.x > 0 && size.y > 0) || clip.w <= 0 || clip.h <= 0 || !(camera.focal_length * camera.height > 0)) return;
  if (boundary && static_cast<int>(boundary->size()) != screen.width())
    throw std::invalid_argument("Ground boundary width must equal screen width");
  const int pw = opaque_.width(), ph = opaque_.height();
  const double left = centre.x - size.x / 2, top = centre.y - size.y / 2;

  int first = std::max(clip.y, static_cast<int>(std::floor(camera.horizon_y)) + 1);
  // Rows from `full` down are ground in every column.
  int full = first;
  if (boundary) {
    int lowest = screen.height(), highest = 0;
    for (int b : *boundary) lowest = std::min(lowest, b), highest = std::max(highest, b);
    // For boundary values from 198 to 205, drawing starts at row 198, and from row 205 on no
    // column needs an edge share.
    first = std::max(clip.y, std::min(screen.height(), std::max(0, lowest)));
    full = std::max(first, std::min(screen.height(), highest));
  }
  const int* starts = boundary ? boundary->data() : nullptr;
  for (int r = first; r < clip.y + clip.h; ++r) {
    // Rows above the horizon (a boundary drawn higher) repeat the farthest row.
    const double offset = std::max(1.0, r + 0.5 - camera.horizon_y);
    // The projection run backwards: with focal length 600 and the camera 3 m up, a row 60 pixels
    // below the horizon shows ground 30 m away. Since the offset is at least 1, the depth is at
    // most focal length times height, here 1800 m.
    const double depth = std::max(camera.near_distance, camera.focal_length * camera.height / offset);
    const double world_y = camera.position.y - depth;
    // Wrapping repeats the picture every size.y metres, to the north as well as the south. A point
    // 5 m before the top of a 20 m picture is at −0.25, which becomes 0.75, row 750 of 1000.
    const double v = numbers::floor_mod_real((world_y - top) / size.y, 1.0);
    const int source_row = std::min(ph - 1, static_cast<int>(v * ph));
    const double scale = camera.focal_length / depth;
    // One repetition's width in pixels at this depth, 400 for 20 m at 20 pixels per metre. It is
    // at least 1 because it is used as a divisor and a modulus.
    const long long w = std::max<long long>(1, std::llround(std::nearbyint(size.x * scale)));
    const long long edge = std::llround(std::nearbyint(camera.screen_width / 2.0 + (left - camera.position.x) * scale));
    const std::uint32_t* src = opaque_.row(source_row);
    std::uint32_t* out = screen.row(r);
    // Column c shows picture column floor(i · pw / w), i = (c − edge) mod w,
    // walked in 32.32 fixed point one repetition at a time: no division and
    // no wrap test per pixel. The step rounds down, so the walk never passes
    // the picture's last column.
    const std::uint64_t step = (static_cast<std::uint64_t>(pw) << 32) / static_cast<std::uint64_t>(w);
    // Just the rows that the boundary passes through need the slower work per pixel; the rest are
    // copied.
    const bool partial = starts && r < full;
    // How far into a repetition the first column lies. With the edge at −150 and a width of 400
    // this is 150, so the first run is 250 pixels long, and the loop header then restarts i at 0.
    long long i = floor_mod(clip.x - edge, w);
    for (int c = clip.x, end = clip.x + clip.w; c < end; i = 0) {
      const int n = static_cast<int>(std::min<long long>(end - c, w - i));
      // The upper 32 bits are the picture column. For 1000 columns over 400 pixels the step is
      // 2.5, so i = 3 is at 7.5 and reads column 7.
      std::uint64_t at = static_cast<std::uint64_t>(i) * step;
      if (!partial) {
        for (int k = 0; k < n; ++k, at += step) out[c + k] = src[at >> 32];
      } else {
        for (int k = 0; k < n; ++k, at += step) {
          // A share of 0 leaves the pixel already on the screen, and values in between mix the
          // ground into it.
          const int share = edge_share(starts, screen.width(), c + k, r);
          if (share == 255) out[c + k] = src[at >> 32];
          else if (share > 0) out[c + k] = mix_over(src[at >> 32], out[c + k], share);
        }
      }
      c += n;
    }
  }
}

// Averages the brightness at the position and at four points `radius` away from it, as a value
// from 0 to 1. Points outside the picture are skipped, not wrapped as in drawing. Alpha is the
// weight: a white opaque pixel and a black one of alpha 51 give 1 / 1.2, about 0.83.
std::optional<double> GroundArtwork::sample_brightness(Vec2 position, Vec2 centre, Vec2 size, double radius) const {
  const double left = centre.x - size.x / 2, top = centre.y - size.y / 2;
  const int w = picture_->width(), h = picture_->height();
  double sum = 0, weight = 0;
  const Vec2 offsets[] = {{0, 0}, {radius, 0}, {-radius, 0}, {0, -radius}, {0, radius}};
  for (const Vec2& d : offsets) {
    const double u = (position.x + d.x - left) / size.x, v = (position.y + d.y - top) / size.y;
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) continue;
    // u and v may be exactly 1 here, so the index is held to the last column and row.
    const std::uint8_t* p = picture_->pixel(std::min(w - 1, static_cast<int>(u * w)), std::min(h - 1, static_cast<int>(v * h)));
    if (p[3] == 0) continue;
    const double a = p[3] / 255.0;
    sum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0 * a;
    weight += a;
  }
  // No point hit a visible pixel, so there is no brightness to report and no division by zero.
  if (weight <= 0) return std::nullopt;
  return sum / weight;
}

}  // namespace rendering
