// Drawing a translucent picture over the frame: our prepared picture against
// the library's own blit of the same surface, plain and run-length encoded.
// The picture is a billboard-sized sprite whose edge and shadow are
// translucent, over a full-screen frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "core/settings.hpp"
#include "platform/draw.hpp"
#include "platform/picture.hpp"

namespace {

platform::Surface sprite(int size) {
  platform::Surface s(size, size);
  const double c = size / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Opaque inside, a soft ring around it, clear outside.
      const double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
      const double a = r < 0.6 ? 1.0 : r < 1.0 ? (1.0 - r) / 0.4 : 0.0;
      s.row(y)[x] = platform::Surface::pack(
          {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(std::lround(a * 255))});
    }
  return s;
}

platform::Surface frame() {
  platform::Surface screen(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  screen.fill({90, 90, 90, 255});
  return screen;
}

void PictureDraw(benchmark::State& state) {
  const auto blend = state.range(1) ? platform::PictureBlend::Encoded : platform::PictureBlend::Plain;
  const platform::Picture picture(sprite(int(state.range(0))), blend);
  platform::Surface screen = frame();
  for (auto _ : state) {
    picture.draw(screen, 100, 100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(PictureDraw)->ArgNames({"size", "encoded"})->Args({256, 0})->Args({256, 1});

void LibraryBlit(benchmark::State& state) {
  platform::Surface picture = sprite(int(state.range(0)));
  if (state.range(1)) picture.enable_rle();
  platform::Surface screen = frame();
  for (auto _ : state) {
    screen.blit(picture, 100, 100);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(LibraryBlit)->ArgNames({"size", "encoded"})->Args({256, 0})->Args({256, 1});

}  // namespace

namespace {

// The dimming veil under a modal panel, over a whole opaque frame.
void ScreenVeil(benchmark::State& state) {
  platform::Surface screen = frame();
  for (auto _ : state) {
    platform::overlay_rect(screen, {0, 0, screen.width(), screen.height()}, {0, 0, 0, 90});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScreenVeil);

}  // namespace
