/*
 * Turns a reader's behaviour into a fuzz verdict: a return or a refusal lets the run go on, and
 * other standard exceptions abort it. A target sets up the environment once, then runs its reader
 * inside the guard for each input, through the scratch file where a path is needed.
 */
#include "fuzz_support.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "core/asset_paths.hpp"

namespace fuzz {

void init_environment() {
  // The last argument, 0, leaves a driver already set in the environment alone.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (const char* root = std::getenv("HOLLOWMERE_DATA_ROOT"); root && *root) asset_paths::set_project_root(root);
}

const std::filesystem::path& write_scratch(std::string_view bytes, const char* suffix) {
  // Made once, with the first call's suffix; later calls overwrite the same file.
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("hollowmere-fuzz-" + std::to_string(getpid()) + suffix);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
    std::abort();
  }
  return path;
}

void expect_refusal_or_success(const std::function<void()>& read) {
  try {
    read();
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "JSON library error left a reader: %s\n", e.what());
    std::abort();
  } catch (const std::runtime_error&) {
  } catch (const std::invalid_argument&) {
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s left a reader: %s\n", typeid(e).name(), e.what());
    std::abort();
  }
}

}  // namespace fuzz
