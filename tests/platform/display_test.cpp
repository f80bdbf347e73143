#include "platform/display.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

// A player without a reachable display must get an error, not a game that
// runs on in memory with no window.
TEST(Display, RefusesToRunWithoutAReachableDisplay) {
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  ScopedEnv x11("DISPLAY", ":9999");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  try {
    platform::Display::open(64, 48, false);
    platform::Display::shutdown();
    FAIL() << "a window was opened without a display";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_TRUE(message.find("No display") != std::string::npos || message.find("video system") != std::string::npos)
        << message;
  }
  EXPECT_FALSE(platform::Display::is_open());
}

TEST(Display, OpensOnTheDriverAskedFor) {
  ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
  platform::Display& display = platform::Display::open(64, 48, false);
  EXPECT_EQ(display.screen().width(), 64);
  platform::Display::shutdown();
}
