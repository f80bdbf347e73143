// The whole suite keeps its settings files (a volume moved by a menu test,
// a display mode) in the per-user folder the tests are given, never in the
// data root a player's run reads.

#include "core/asset_paths.hpp"
#include "platform/files.hpp"

namespace settings_folder_for_tests {

const bool redirected = [] {
  asset_paths::set_settings_dir(platform::user_data_dir() / "test-settings");
  return true;
}();

}  // namespace settings_folder_for_tests
