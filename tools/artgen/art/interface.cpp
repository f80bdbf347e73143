// The game's instrument furniture: the menu button, the vitals bars, the
// dialogue frames, the morning/evening panel and the three frames of the
// magnetic panel with the base symbol of the registered map. All share one
// look: scratched dark plates in brass trim, amber lamps, dark glass.

#include <cmath>
#include <string>

#include "art/artwork.hpp"
#include "art/kit.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"

namespace art {

namespace {

using namespace kit;

constexpr int kSS = 2;

// Dark glass with a faint sheen towards the top and a darker rim.
Paint glass(const RRect& q, Rgba base, float sheen = 0.05f) {
  return [=](Vec2 p) {
    float d = -distance(q, p);
    float v = (p.y - q.y0) / std::max(1.0f, q.y1 - q.y0);
    Rgba c = add_rgb(base, sheen * (1.0f - v));
    c = scale_rgb(c, 0.55f + 0.45f * smoothstep(0, 10, d));
    c.a = 1;
    return c;
  };
}

Canvas menu_button() {
  const int w = 368, h = 52;
  Sketch s(w, h, 3);
  RRect outer{0.5f, 0.5f, w - 0.5f, h - 0.5f, 7};
  Finish body;
  body.bevel = 2, body.wear = 0.3f, body.seed = 41;
  fill_plate(s, outer, body);
  brass_ring(s, outer, 3.2f, 42);
  // A sunken face for the label; only horizontal detail, so the button can
  // be stretched to the taller volume box without visible distortion.
  RRect face{9, 7, w - 9.0f, h - 7.0f, 4};
  Finish sunk;
  sunk.albedo = rgb(0.10f, 0.105f, 0.115f), sunk.relief = -0.8f, sunk.bevel = 2.5f, sunk.grime = 0.35f, sunk.seed = 43;
  fill_plate(s, face, sunk);
  scratches(s, {12, 9, w - 12.0f, h - 9.0f}, 26, 44, 0.10f);
  // Grip grooves at both ends.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 3; ++k) {
      float x = side ? w - 18.0f - k * 5 : 16.0f + k * 5;
      s.fill(rect(x - 1, 13, x + 1, h - 13.0f, 1), rgb(0, 0, 0, 0.55f));
      s.fill(rect(x + 1, 13, x + 2, h - 13.0f, 0.5f), rgb(0.9f, 0.8f, 0.6f, 0.18f));
    }
  // Warm light spilling from behind the label.
  glow(s, {w * 0.5f, h * 0.5f}, w * 0.42f, h * 0.5f, kAmber, 0.07f);
  return s.resolve();
}

// A vitals bar: badge with its icon left of `fill_start`, the segmented
// channel from there to the right edge. `full` lights the channel.
constexpr int kBarW = 1090, kBarH = 120;

void rover_icon(Sketch& s, Vec2 c, float k, Rgba ink) {
  auto at = [&](float x, float y) { return Vec2{c.x + x * k, c.y + y * k}; };
  s.fill(rect(at(-20, -4).x, at(-20, -4).y, at(20, 6).x, at(20, 6).y, 2 * k), ink);
  s.fill(rect(at(-23, -8).x, at(-23, -8).y, at(19, -5).x, at(19, -5).y, 1 * k), ink);
  s.fill(stroke({at(12, -6), at(12, -20)}, 2.4f * k), ink);
  s.fill(rect(at(7, -26).x, at(7, -26).y, at(20, -18).x, at(20, -18).y, 1.5f * k), ink);
  for (float x : {-15.0f, 0.0f, 15.0f}) {
    s.fill(circle(at(x, 11), 6.5f * k), ink);
    s.fill(circle(at(x, 11), 2.6f * k), rgb(0.02f, 0.02f, 0.02f, 0.9f));
  }
  s.fill(stroke({at(-17, -8), at(-19, -19)}, 1.2f * k), ink);
}

std::pair<Canvas, Canvas> vitals_bar(int fill_start, bool oxygen, uint32_t seed) {
  const float w = kBarW, h = kBarH, fs = static_cast<float>(fill_start);
  const Rgba light = oxygen ? kCyan : kAmber;
  Sketch s(kBarW, kBarH, kSS);
  // Channel housing: rails along the top and bottom, open at the right edge.
  RRect housing{fs - 24, 24, w + 30, h - 24, 10};
  Finish rail;
  rail.bevel = 3, rail.wear = 0.35f, rail.seed = seed;
  fill_plate(s, housing, rail);
  s.fill(subtract(shape(housing), shape(housing.inset(3))), rgb(0.78f, 0.6f, 0.32f), Blend::Over, 0.5f);
  // Engraved ticks every tenth of the channel on the lower rail.
  for (int i = 0; i <= 10; ++i) {
    float x = fs + 6 + (w - fs - 12) * i / 10.0f;
    float len = i % 5 == 0 ? 8.0f : 5.0f;
    s.fill(rect(x - 0.9f, h - 31, x + 0.9f, h - 31 + len), rgb(0, 0, 0, 0.6f));
    s.fill(rect(x + 0.9f, h - 31, x + 1.7f, h - 31 + len), rgb(1, 0.9f, 0.7f, 0.2f));
  }
  RRect channel{fs, 36, w + 20, h - 36, 5};
  s.fill(shape(channel), glass(channel, kGlass, 0.03f));
  scratches(s, {fs - 20, 26, w, h - 26}, 60, seed + 1, 0.08f);

  // Badge: a raised plate with a round bezel holding the icon.
  RRect badge{2, 4, fs + 8, h - 4, 22};
  Finish plate;
  plate.bevel = 4, plate.wear = 0.45f, plate.seed = seed + 2;
  s.fill(shape(badge.inset(-2)), rgb(0, 0, 0, 0.5f));
  fill_plate(s, badge, plate);
  brass_ring(s, badge, 3, seed + 3);
  scratches(s, {6, 8, fs, h - 8}, 30, seed + 4, 0.1f);
  Vec2 disc{oxygen ? fs * 0.48f : 60.0f, h * 0.5f};
  const float R = 42;
  s.fill(circle(disc, R + 6), style::sphere(disc, R + 6, R + 6, kBrass, 0.5f, 0.05f, seed));
  s.fill(circle(disc, R + 1), rgb(0.02f, 0.02f, 0.02f));
  RRect face{disc.x - R, disc.y - R, disc.x + R, disc.y + R, R};
  s.fill(circle(disc, R), glass(face, rgb(0.05f, 0.055f, 0.06f), 0.08f));
  glow(s, disc, R * 0.95f, light, 0.22f);
  if (oxygen) {
    Lettering big{38, 0.15f, 0.6f}, small{18, 0.17f, 0.5f};
    float tw = text_width("O", big) + 4 + text_width("2", small);
    Vec2 at{disc.x - tw * 0.5f, disc.y - 19};
    s.fill(text_shape("O", at + Vec2{0, 0}, big), light);
    s.fill(text_shape("2", at + Vec2{text_width("O", big) + 4, 26}, small), light);
  } else {
    rover_icon(s, disc + Vec2{0, 4}, 1.25f, light);
  }
  // Glint across the bezel glass.
  s.fill(ellipse(disc + Vec2{-R * 0.3f, -R * 0.45f}, R * 0.55f, R * 0.2f, -0.5f), rgb(1, 1, 1, 0.07f));
  for (int i = 0; i < 4; ++i) {
    float a = kPi * 0.25f + i * kPi * 0.5f;
    screw(s, disc + Vec2{std::cos(a), std::sin(a)} * (R + 3), 2.4f, a + 0.7f);
  }
  if (!oxygen) {
    // Status lamps of the rover's systems between bezel and channel.
    for (int k = 0; k < 3; ++k) lamp(s, {fs - 30, 36.0f + k * 24}, 4.2f, k == 0 ? kAmber : rgb(0.4f, 0.9f, 0.5f), k != 2);
  } else {
    for (float y : {14.0f, h - 14}) rivet(s, {fs - 10, y}, 3.2f);
  }
  Canvas empty = s.resolve();

  // The lit channel: segments of light with a glass highlight.
  const float cell = 22, gap = 5;
  for (float x = fs + 4; x < w; x += cell + gap) {
    RRect seg{x, 41, std::min(x + cell, w + 6), h - 41, 2.5f};
    s.fill(shape(seg), [=](Vec2 p) {
      float v = (p.y - seg.y0) / (seg.y1 - seg.y0);
      float u = (p.x - fs) / (w - fs);
      Rgba c = mix_rgb(scale_rgb(light, 0.55f + 0.2f * u), mix_rgb(light, rgb(1, 0.98f, 0.9f), 0.55f), std::exp(-std::pow((v - 0.35f) * 3.2f, 2.0f)));
      c.a = 1;
      return c;
    });
  }
  glow(s, {(fs + w) * 0.5f, h * 0.5f}, (w - fs) * 0.62f, 40, light, 0.28f);
  s.fill(rect(fs, 42, w, 48, 3), rgb(1, 1, 1, 0.18f));
  Canvas full = s.resolve();
  // Left of the fill start the game always shows the empty picture; keep
  // the two identical there so nothing jumps when the value changes.
  for (int y = 0; y < kBarH; ++y)
    for (int x = 0; x < fill_start; ++x) full.at(x, y) = empty.at(x, y);
  return {std::move(empty), std::move(full)};
}

Canvas dialogue_background() {
  const int w = 1232, h = 300;
  Sketch s(w, h, kSS);
  RRect outer{0, 0, static_cast<float>(w), static_cast<float>(h), 14};
  // The text field: dark, plain and slightly translucent.
  s.fill(shape(outer), [=](Vec2 p) {
    float v = p.y / h;
    Rgba c = mix(rgb(0.06f, 0.07f, 0.08f, 0.97f), rgb(0.035f, 0.04f, 0.045f, 0.97f), v);
    float edge = smoothstep(0, 60, std::min({p.x, w - p.x, p.y, h - p.y}));
    return scale_rgb(c, 0.75f + 0.25f * edge);
  });
  // Header band: covers the lower part of the portraits standing on it.
  RRect header{0, 0, static_cast<float>(w), 44, 14};
  Finish head;
  head.bevel = 3, head.wear = 0.4f, head.seed = 61;
  fill_plate(s, header, head);
  scratches(s, {10, 4, w - 10.0f, 40}, 90, 62, 0.1f);
  s.fill(rect(6, 40, w - 6.0f, 45), [](Vec2 p) {
    float v = (p.y - 40) / 5;
    return style::lit(style::grain(kBrass, p, 0.06f, 65), normalize(Vec3{0, (v - 0.5f) * 1.4f, 1}), style::screen_light(), 1, 1, 0.1f);
  });
  s.fill(rect(6, 45, w - 6.0f, 49), rgb(0, 0, 0, 0.45f));
  for (float x = 24; x < w - 150; x += 56) rivet(s, {x, 22}, 3.0f);
  for (int k = 0; k < 4; ++k) lamp(s, {w - 120.0f + k * 22, 22}, 4.0f, kAmber, k < 2);
  // Name plate at about a quarter of the height, where the speaker's name goes.
  RRect plate{82, 66, 452, 118, 6};
  Finish np;
  np.albedo = rgb(0.11f, 0.105f, 0.10f), np.bevel = 2.5f, np.relief = 1, np.seed = 63, np.grime = 0.2f;
  fill_plate(s, plate, np);
  s.fill(subtract(shape(plate), shape(plate.inset(1.6f))), kBrassDark, Blend::Over, 0.9f);
  s.fill(rect(90, 113, 300, 115, 1), kAmber, Blend::Over, 0.55f);
  glow(s, {267, 115}, 180, 8, kAmber, 0.25f);
  lamp(s, {64, 92}, 4.5f, kAmber, true);
  // Side rails with vents, clear of the text field.
  for (int side = 0; side < 2; ++side) {
    float x = side ? w - 30.0f : 22.0f;
    for (int k = 0; k < 5; ++k) {
      float y = 150 + k * 16.0f;
      s.fill(rect(x - 1, y, x + 9, y + 5, 2), rgb(0, 0, 0, 0.6f));
      s.fill(rect(x - 1, y + 5, x + 9, y + 6, 0.5f), rgb(0.9f, 0.8f, 0.6f, 0.12f));
    }
  }
  brass_ring(s, outer, 4.5f, 64);
  return s.resolve();
}

// One option frame; the outer corner carries a brass bracket.
Canvas dialogue_choice(bool top, bool left, bool active) {
  const int w = 492, h = 60;
  Sketch s(w, h, kSS);
  RRect q{1, 1, w - 1.0f, h - 1.0f, 6};
  Finish f;
  f.albedo = active ? rgb(0.19f, 0.16f, 0.12f) : rgb(0.11f, 0.115f, 0.12f);
  f.bevel = 2.5f, f.relief = -0.6f, f.grime = 0.3f, f.seed = 71 + top * 2 + left;
  fill_plate(s, q, f, 0.96f);
  scratches(s, {4, 4, w - 4.0f, h - 4.0f}, 24, 72 + top * 2 + left, 0.07f);
  if (active) glow(s, {left ? 0.0f : w * 1.0f, h * 0.5f}, w * 0.9f, h * 0.9f, kAmber, 0.18f);
  Rgba edge = active ? kAmber : mix_rgb(kBrassDark, kPlate, 0.3f);
  s.fill(subtract(shape(q), shape(q.inset(active ? 2.0f : 1.5f))), edge, Blend::Over, active ? 0.95f : 0.8f);
  // Bracket in the outer corner.
  float cx = left ? 3.0f : w - 3.0f, cy = top ? 3.0f : h - 3.0f;
  float dx = left ? 1.0f : -1.0f, dy = top ? 1.0f : -1.0f;
  ShapeRef bracket = stroke({{cx + dx * 34, cy}, {cx, cy}, {cx, cy + dy * 20}}, 4.0f);
  s.fill(bracket, style::sphere({cx, cy}, 40, 40, active ? rgb(0.98f, 0.76f, 0.4f) : kBrass, 0.5f));
  // A lit marker at the inner end of the bracket.
  lamp(s, {cx + dx * 44, cy + dy * 1.5f}, 2.2f, kAmber, active);
  return s.resolve();
}

Canvas okno_message() {
  const int w = 880, h = 460;
  Sketch s(w, h, kSS);
  RRect outer{3, 3, w - 3.0f, h - 3.0f, 22};
  s.fill(shape(outer.inset(-3)), rgb(0, 0, 0, 0.5f));
  Finish body;
  body.bevel = 5, body.wear = 0.45f, body.seed = 81;
  fill_plate(s, outer, body);
  scratches(s, {10, 10, w - 10.0f, h - 10.0f}, 160, 82, 0.1f);
  brass_ring(s, outer, 6, 83);
  // The screen: the content box is 12 % .. 88 % across, 18 % .. 86 % down.
  RRect screen{w * 0.12f - 16, h * 0.18f - 16, w * 0.88f + 16, h * 0.86f + 16, 12};
  brass_ring(s, screen.inset(-5), 5, 84);
  s.fill(shape(screen), [=](Vec2 p) {
    float d = -distance(screen, p);
    float v = (p.y - screen.y0) / (screen.y1 - screen.y0);
    Rgba c = mix_rgb(rgb(0.075f, 0.085f, 0.09f), rgb(0.04f, 0.045f, 0.05f), v);
    // Faint scan lines, like an old display.
    if (static_cast<int>(std::floor(p.y)) % 3 == 0) c = scale_rgb(c, 0.9f);
    c = scale_rgb(c, 0.6f + 0.4f * smoothstep(0, 18, d));
    c.a = 1;
    return c;
  });
  glow(s, {w * 0.5f, screen.y0}, w * 0.42f, 70, kAmber, 0.07f);
  // Header: indicator lamps left, a vent grille right, rivets across.
  for (int k = 0; k < 3; ++k) lamp(s, {62.0f + k * 24, 40}, 5, k == 1 ? rgb(0.45f, 0.9f, 0.5f) : kAmber, k != 2);
  for (int k = 0; k < 9; ++k) {
    float x = w - 250.0f + k * 20;
    s.fill(rect(x, 30, x + 12, 52, 3), rgb(0, 0, 0, 0.65f));
    s.fill(rect(x, 50, x + 12, 52, 1), rgb(0.9f, 0.8f, 0.6f, 0.15f));
  }
  Lettering small{12, 0.16f, 0.7f};
  letters(s, "HOLLOWMERE BASE", {w * 0.5f - text_width("HOLLOWMERE BASE", small) * 0.5f, 34}, small, solid(rgb(0.55f, 0.5f, 0.42f)), false);
  // Side pillars with grooves, bottom with screws.
  for (int side = 0; side < 2; ++side) {
    float x = side ? w - 56.0f : 44.0f;
    for (int k = 0; k < 3; ++k) {
      float gx = x + k * 5;
      s.fill(rect(gx - 1, 120, gx + 1, h - 120.0f, 1), rgb(0, 0, 0, 0.5f));
      s.fill(rect(gx + 1, 120, gx + 2, h - 120.0f, 0.5f), rgb(0.9f, 0.8f, 0.6f, 0.14f));
    }
  }
  for (float x : {30.0f, w - 30.0f})
    for (float y : {30.0f, h - 30.0f}) screw(s, {x, y}, 6, x * 0.01f + y * 0.02f);
  for (float x = 150; x < w - 140; x += 96) rivet(s, {x, h - 24.0f}, 3.2f);
  return s.resolve();
}

// Icons of the three tabs.
void tab_icon(Sketch& s, int tab, Vec2 c, Rgba ink) {
  if (tab == 0) {
    // Horseshoe magnet.
    std::vector<Vec2> arc;
    for (int i = 0; i <= 16; ++i) {
      float a = kPi * i / 16.0f;
      arc.push_back(c + Vec2{-std::cos(a) * 7, -1 - std::sin(a) * 7});
    }
    arc.insert(arc.begin(), c + Vec2{-7, 8});
    arc.push_back(c + Vec2{7, 8});
    s.fill(stroke(arc, 3.6f), ink);
    s.fill(rect(c.x - 8.8f, c.y + 5, c.x - 5.2f, c.y + 9), rgb(0.9f, 0.9f, 0.9f, ink.a));
    s.fill(rect(c.x + 5.2f, c.y + 5, c.x + 8.8f, c.y + 9), rgb(0.9f, 0.9f, 0.9f, ink.a));
  } else if (tab == 1) {
    // Compass needle in a ring.
    s.fill(subtract(circle(c, 9), circle(c, 7.4f)), ink);
    s.fill(polygon({c + Vec2{0, -7}, c + Vec2{2.6f, 0}, c + Vec2{-2.6f, 0}}), ink);
    s.fill(polygon({c + Vec2{0, 7}, c + Vec2{2.6f, 0}, c + Vec2{-2.6f, 0}}), with_alpha(ink, ink.a * 0.45f));
  } else {
    // Folded map with a pin.
    std::vector<Vec2> sheet{c + Vec2{-10, -6}, c + Vec2{-3.5f, -8}, c + Vec2{3.5f, -6}, c + Vec2{10, -8},
                            c + Vec2{10, 7},   c + Vec2{3.5f, 9},   c + Vec2{-3.5f, 7}, c + Vec2{-10, 9}};
    s.fill(polygon(sheet), with_alpha(ink, ink.a * 0.35f));
    sheet.push_back(sheet.front());
    s.fill(stroke(sheet, 1.4f), ink);
    s.fill(stroke({c + Vec2{-3.5f, -8}, c + Vec2{-3.5f, 7}}, 1.0f), ink);
    s.fill(stroke({c + Vec2{3.5f, -6}, c + Vec2{3.5f, 9}}, 1.0f), ink);
    s.fill(circle(c + Vec2{1, -1}, 2.4f), ink);
  }
}

// A recessed well behind a graph or map, with a faint grid.
void well(Sketch& s, float x, float y, float w, float h, uint32_t seed, bool grid) {
  RRect q{x - 4, y - 4, x + w + 4, y + h + 4, 4};
  Finish f;
  f.albedo = rgb(0.05f, 0.055f, 0.06f), f.relief = -1, f.bevel = 3, f.grime = 0.3f, f.brushed = 0, f.seed = seed;
  fill_plate(s, q, f);
  if (grid) {
    for (float gx = x + 20; gx < x + w; gx += 20) s.fill(rect(gx, y, gx + 1, y + h), kAmber, Blend::Over, 0.05f);
    for (float gy = y + h; gy > y; gy -= 10) s.fill(rect(x, gy - 1, x + w, gy), kAmber, Blend::Over, 0.05f);
  }
  s.fill(subtract(shape(q), shape(q.inset(1))), kBrassDark, Blend::Over, 0.6f);
}

Canvas panel_frame(int active) {
  const int w = 480, h = 500;
  Sketch s(w, h, kSS);
  RRect outer{1, 1, w - 1.0f, h - 1.0f, 16};
  Finish body;
  body.bevel = 4, body.wear = 0.45f, body.seed = 91;
  fill_plate(s, outer, body);
  scratches(s, {6, 6, w - 6.0f, h - 6.0f}, 140, 92, 0.1f);
  brass_ring(s, outer, 5, 93);
  // The glass every tab draws its content on.
  RRect screen{28, 50, w - 28.0f, h - 16.0f, 10};
  brass_ring(s, screen.inset(-4), 4, 94);
  s.fill(shape(screen), [=](Vec2 p) {
    float d = -distance(screen, p);
    float v = (p.y - screen.y0) / (screen.y1 - screen.y0);
    Rgba c = mix_rgb(rgb(0.085f, 0.09f, 0.095f), rgb(0.05f, 0.055f, 0.06f), v);
    c = scale_rgb(c, 0.6f + 0.4f * smoothstep(0, 16, d));
    c.a = 1;
    return c;
  });
  // Tabs where the panel takes the clicks: x 36-84, 84-112, 112-145, y 5-40.
  const float tx[4] = {36, 84, 112, 145};
  for (int t = 0; t < 3; ++t) {
    RRect tab{tx[t] + 1, 6, tx[t + 1] - 1, 41, 4};
    bool on = t == active;
    if (on) {
      glow(s, {(tab.x0 + tab.x1) * 0.5f, 40}, 44, 26, kAmber, 0.35f);
      s.fill(rect(tab.x0, 36, tab.x1, 52), rgb(0.22f, 0.17f, 0.1f));
    }
    Finish f;
    f.albedo = on ? rgb(0.30f, 0.23f, 0.13f) : rgb(0.11f, 0.115f, 0.12f);
    f.relief = on ? 1.0f : -0.5f, f.bevel = 2.5f, f.wear = on ? 0.3f : 0.1f, f.seed = 95 + t;
    fill_plate(s, tab, f);
    s.fill(subtract(shape(tab), shape(tab.inset(1.2f))), on ? kAmber : kBrassDark, Blend::Over, on ? 0.9f : 0.7f);
    Vec2 c{(tab.x0 + tab.x1) * 0.5f, 23.5f};
    tab_icon(s, t, c, on ? rgb(1.0f, 0.82f, 0.5f) : rgb(0.55f, 0.5f, 0.42f, 0.9f));
  }
  screw(s, {18, 23}, 5, 0.6f);
  // Serial plate and lamps on the right of the header.
  const char* names[3] = {"MAG-3", "NAV-1", "MAP-2"};
  Lettering small{11, 0.17f, 0.6f};
  RRect tag{w - 168.0f, 13, w - 84.0f, 35, 3};
  Finish tf;
  tf.albedo = rgb(0.12f, 0.115f, 0.11f), tf.relief = -0.6f, tf.bevel = 1.5f, tf.seed = 98;
  fill_plate(s, tag, tf);
  letters(s, names[active], {tag.x0 + (tag.x1 - tag.x0 - text_width(names[active], small)) * 0.5f, 18.5f}, small, solid(rgb(0.86f, 0.66f, 0.36f)), false);
  lamp(s, {w - 62.0f, 24}, 4, kAmber, true);
  lamp(s, {w - 42.0f, 24}, 4, rgb(0.45f, 0.9f, 0.5f), active != 2);
  screw(s, {w - 20.0f, 23}, 5, 1.9f);
  for (float y : {120.0f, 250.0f, 380.0f}) {
    rivet(s, {14, y}, 3);
    rivet(s, {w - 14.0f, y}, 3);
  }
  for (float x : {120.0f, 240.0f, 360.0f}) rivet(s, {x, h - 8.0f}, 2.6f);
  // Wells where each tab draws its graphs or its map.
  if (active == 0) {
    well(s, 80, 241, 362, 38, 99, true);
    well(s, 80, 346, 362, 44, 100, true);
    s.fill(rect(40, 312, 442, 313), kAmber, Blend::Over, 0.18f);
  } else if (active == 1) {
    well(s, 40, 210, 402, 198, 101, true);
  } else {
    well(s, 40, 214, 402, 190, 102, false);
  }
  return s.resolve();
}

Canvas base_symbol() {
  const int w = 76, h = 64;
  Sketch s(w, h, 4);
  // A dome with a lit door, a mast and a landing pad: readable at 38 px.
  Rgba ink = rgb(1.0f, 0.74f, 0.32f);
  Rgba line = rgb(0.08f, 0.06f, 0.03f);
  auto shapes = [&](float grow) {
    ShapeRef dome = intersect(ellipse({38, 46}, 24 + grow, 24 + grow), rect(0, 0, w, 46 + grow));
    ShapeRef pad = rect(6 - grow, 45 - grow, 70 + grow, 54 + grow, 3);
    ShapeRef mast = stroke({{54, 30}, {62, 8}}, 3.0f + grow * 2);
    ShapeRef dish = circle({62, 8}, 4.5f + grow);
    return unite(unite(dome, pad), unite(mast, dish));
  };
  s.fill(shapes(2.6f), line);
  s.fill(shapes(0), style::sphere({38, 40}, 30, 30, ink, 0.4f));
  s.fill(rect(33, 34, 43, 46, 4), rgb(0.25f, 0.12f, 0.02f));
  s.fill(rect(35, 36, 41, 46, 3), rgb(1.0f, 0.95f, 0.75f));
  s.fill(rect(12, 48, 64, 50, 1), line, Blend::Over, 0.6f);
  return s.resolve();
}

}  // namespace

Artworks paint_interface() {
  const std::string win = "interface/Windows and bars/";
  Artworks out;
  out.push_back({"interface/menu button.png", menu_button()});
  auto [rover_empty, rover_full] = vitals_bar(154, false, 51);
  auto [oxygen_empty, oxygen_full] = vitals_bar(118, true, 55);
  out.push_back({win + "rover_durability_empty.png", std::move(rover_empty)});
  out.push_back({win + "rover_durability_full.png", std::move(rover_full)});
  out.push_back({win + "oxygen_bar_empty.png", std::move(oxygen_empty)});
  out.push_back({win + "oxygen_bar_full.png", std::move(oxygen_full)});
  out.push_back({win + "dialogue_background.png", dialogue_background()});
  for (int top = 1; top >= 0; --top)
    for (int left = 1; left >= 0; --left)
      for (int active = 1; active >= 0; --active) {
        std::string name = std::string("dialogue_choice_") + (top ? "top" : "bottom") + (left ? "_left" : "_right") +
                           (active ? "_active" : "_inactive") + ".png";
        out.push_back({win + name, dialogue_choice(top, left, active)});
      }
  out.push_back({win + "OknoMessage.png", okno_message()});
  const char* frames[3] = {"magnetic_frame.png", "navigation_frame.png", "manual_map_frame.png"};
  for (int t = 0; t < 3; ++t) out.push_back({std::string("ui/assets/") + frames[t], panel_frame(t), false, true});
  out.push_back({"ui/assets/manual_base_symbol.png", base_symbol(), false, true});
  return out;
}

}  // namespace art
