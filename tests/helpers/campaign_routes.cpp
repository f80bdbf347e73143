// Measures the campaign map's day routes and prints them next to the
// campaign's route lengths and oxygen allowances; with a second argument it
// also draws the walkable ground and the routes into that PPM picture.
//   campaign_routes [LEVEL [PICTURE.ppm]]   (run from the data root)

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "levels/campaign_routes.hpp"

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "maps/campaign.level.json";
  try {
    const auto map = campaign_map::load_map(path);
    const auto routes = campaign_map::measure(map);
    std::printf("%-3s %-28s %9s %9s %7s %10s\n", "day", "walk", "measured", "route", "diff", "allowance");
    for (const auto& r : routes) {
      const double route = campaign_map::ROUTE_METERS[r.day - 1];
      std::printf("%-3d %-28s %9.1f %9.2f %+6.1f%% %10.1f%s\n", r.day, r.name.c_str(), r.walk.length, route,
                  100.0 * (r.walk.length - route) / route, campaign_map::walking_allowance(r.day),
                  r.compared ? "" : "  (fit only)");
    }
    if (argc > 2) {
      const auto& grid = *map.grid;
      const int scale = 2;  // one pixel per two cells
      const int w = grid.columns() / scale, h = grid.rows() / scale;
      std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const Vec2 p{(x * scale + 0.5) * grid.cell(), (y * scale + 0.5) * grid.cell()};
          const unsigned char v = grid.walkable(p) ? 200 : 40;
          for (int c = 0; c < 3; ++c) rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = v;
        }
      const unsigned char colours[][3] = {{220, 40, 40}, {40, 160, 40}, {40, 80, 220}, {200, 120, 0}, {160, 0, 160}};
      int k = 0;
      for (const auto& r : routes) {
        if (!r.compared && r.name.find("via") == std::string::npos && r.name.find("then") == std::string::npos) continue;
        const auto* col = colours[k++ % 5];
        for (const Vec2& p : r.walk.path) {
          const int x = static_cast<int>(p.x / grid.cell()) / scale, y = static_cast<int>(p.y / grid.cell()) / scale;
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          for (int c = 0; c < 3; ++c) rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = col[c];
        }
      }
      std::ofstream out(argv[2], std::ios::binary);
      out << "P6\n" << w << " " << h << "\n255\n";
      out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
