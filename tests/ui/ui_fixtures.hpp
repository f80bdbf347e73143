#pragma once
// Shared helpers of the interface tests: DejaVu faces from the machine and
// throw-away fonts folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui_fixtures {

namespace fs = std::filesystem;

// Same colour, whatever the alpha.
inline bool same_rgb(platform::Color a, platform::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// DejaVu comes with fonts-dejavu-core, which every machine of ours has.
inline fs::path dejavu(const std::string& family) {
  auto file = platform::find_system_font(family);
  if (!file) throw std::runtime_error(family + " is not installed (fonts-dejavu-core)");
  return *file;
}

// An installed face that has no Cyrillic letters, if the machine has one:
// DejaVu Math TeX Gyre comes with fonts-dejavu-extra, which scripts/deps.sh
// installs.
inline std::optional<fs::path> latin_only_font() {
  for (const char* candidate : {"/usr/share/fonts/opentype/urw-base35/D050000L.otf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf",
                                "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf"}) {
    if (!fs::exists(candidate)) continue;
    if (!platform::Font::open(candidate, 12)->provides_all("АБВабвЁё")) return fs::path(candidate);
  }
  return std::nullopt;
}

// A fresh empty folder below the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "hollowmere-ui-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path add(const fs::path& source, const std::string& name) const {
    fs::copy_file(source, path_ / name);
    return path_ / name;
  }

 private:
  fs::path path_;
};

}  // namespace ui_fixtures
