#include "platform/display.hpp"

#include <SDL.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/audio.hpp"

namespace platform {

struct Display::Impl {
  SDL_Window* window = nullptr;
  // Without a renderer the frame is drawn into the window's own surface.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // The renderer clears the window first only when the frame leaves bars
  // around it (a full screen of another shape).
  bool clear = false;
};

namespace {
std::unique_ptr<Display>& instance() {
  // Deliberately never destroyed by exit handlers: when the X server goes
  // away, Xlib calls exit() from inside a request, and closing the window
  // from there would wait forever on the dead connection. Normal runs close
  // it through shutdown().
  static auto* display = new std::unique_ptr<Display>;
  return *display;
}
}  // namespace

Display& Display::open(int width, int height, bool fullscreen) {
  auto& current = instance();
  if (current && current->screen_.width() == width && current->screen_.height() == height) return *current;
  current.reset();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("Cannot start the video system: ") + SDL_GetError());
  // Without a reachable display SDL quietly falls back to drawing into
  // memory, and the game would run on with no window anyone can see. Only a
  // run that asked for such a driver (tests, --headless) may have one.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && std::string(asked).find(driver) != std::string::npos)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("No display to open the window on (the video system fell back to \"" + driver + "\")");
  }

  // Game controllers are optional: without them the keyboard still plays.
  // Those already plugged in announce themselves as added, like later ones.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    std::cout << "[GAMEPAD] Unavailable: " << SDL_GetError() << std::endl;

  std::unique_ptr<Display> display(new Display());
  display->impl_ = new Impl();
  display->width_ = width;
  display->height_ = height;
  display->open_window(fullscreen);
  current = std::move(display);
  return *current;
}

void Display::open_window(bool fullscreen) {
  SDL_Window* window = nullptr;
  fullscreen_ = false;
  if (fullscreen) {
    window = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_,
                              SDL_WINDOW_FULLSCREEN_DESKTOP);
    fullscreen_ = window != nullptr;
  }
  if (!window)
    window = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, 0);
  if (!window) throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
  impl_->window = window;
  int window_w = 0, window_h = 0;
  SDL_GetWindowSize(window, &window_w, &window_h);
  // A window of the screen's own size shows its surface as it stands: the
  // frame is drawn straight into it and handed to the display with no copy
  // at all. Any other size needs the renderer to scale.
  if (window_w != width_ || window_h != height_ || !window_surface_fits()) use_renderer();
  lock_screen();
  screen_.fill({0, 0, 0, 255});
}

void Display::close_window() {
  // The screen is a view of the texture's or the window's pixels: it goes first.
  screen_ = Surface();
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  impl_->texture = nullptr;
  impl_->renderer = nullptr;
  impl_->window = nullptr;
  impl_->clear = false;
}

bool Display::is_open() { return instance() != nullptr; }

Display* Display::current() { return instance().get(); }

void Display::shutdown() {
  close_audio();
  instance().reset();
  SDL_Quit();
}

Display::~Display() {
  if (!impl_) return;
  close_window();
  delete impl_;
}

bool Display::set_fullscreen(bool fullscreen) {
  if (fullscreen == fullscreen_) return fullscreen_;
  // A new window in the other mode: switching the old one in place would
  // need a second renderer where the window's own surface may already hold
  // one, and the window's surface, renderer and screen all follow its size.
  close_window();
  open_window(fullscreen);
  if (fullscreen_ != fullscreen) std::cout << "[DISPLAY] Full screen refused: " << SDL_GetError() << std::endl;
  return fullscreen_;
}

void Display::window_size(int& width, int& height) const { SDL_GetWindowSize(impl_->window, &width, &height); }

unsigned Display::window_id() const { return SDL_GetWindowID(impl_->window); }

void Display::set_caption(const std::string& caption) {
  caption_ = caption;
  SDL_SetWindowTitle(impl_->window, caption.c_str());
}

void Display::use_renderer() {
  // A software renderer: there is no GPU on the machines we target, and the
  // frame is composed in a surface anyway.
  SDL_Renderer* renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) throw std::runtime_error(std::string("Cannot create the renderer: ") + SDL_GetError());
  impl_->renderer = renderer;
  SDL_RenderSetLogicalSize(renderer, width_, height_);
  // The composed frame is opaque: an alpha-less texture in the window's own
  // format is copied to it as it stands, neither blended nor converted.
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
  if (!texture) throw std::runtime_error(std::string("Cannot create the screen texture: ") + SDL_GetError());
  impl_->texture = texture;
  int output_w = 0, output_h = 0;
  SDL_GetRendererOutputSize(renderer, &output_w, &output_h);
  impl_->clear = output_w != width_ || output_h != height_;
}

bool Display::window_surface_fits() const {
  const SDL_Surface* surface = SDL_GetWindowSurface(impl_->window);
  // Pixels laid out as ours with the fourth byte ignored: blends leave the
  // screen's alpha below opaque here and there, which must not show.
  return surface && surface->w == width_ && surface->h == height_ && surface->format->format == SDL_PIXELFORMAT_RGB888;
}

void Display::lock_screen() {
  void* pixels = nullptr;
  int pitch = 0, width = 0, height = 0;
  if (impl_->texture) {
    if (SDL_LockTexture(impl_->texture, nullptr, &pixels, &pitch) != 0)
      throw std::runtime_error(std::string("Cannot draw into the screen texture: ") + SDL_GetError());
    SDL_QueryTexture(impl_->texture, nullptr, nullptr, &width, &height);
  } else {
    if (!window_surface_fits()) {
      // The window changed size after all: from now on the renderer scales.
      screen_ = Surface();
      use_renderer();
      lock_screen();
      return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(impl_->window);
    pixels = surface->pixels;
    pitch = surface->pitch;
    width = surface->w;
    height = surface->h;
  }
  // The software renderer and the window hand out the same pixels every
  // time, so the screen keeps its surface (and its content) from frame to
  // frame.
  if (screen_.valid() && screen_.sdl()->pixels == pixels && screen_.sdl_pitch() == pitch) return;
  // The texture's and the window's pixels have no alpha; the screen's
  // fourth byte lies where they ignore it.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  if (!view) throw std::runtime_error(std::string("Cannot draw into the screen texture: ") + SDL_GetError());
  screen_ = Surface(view);
}

void Display::present() {
  if (!impl_->renderer) {
    SDL_UpdateWindowSurface(impl_->window);
    lock_screen();
    return;
  }
  // The frame was drawn straight into the texture: presenting copies it to
  // the window only.
  SDL_UnlockTexture(impl_->texture);
  if (impl_->clear) SDL_RenderClear(impl_->renderer);
  SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
  SDL_RenderPresent(impl_->renderer);
  lock_screen();
}

double FrameClock::tick(int fps, double max_dt) {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto now = clock::now();
  if (!started_) {
    started_ = true;
    last_ = now;
    return 0.0;
  }
  const auto next = last_ + period;
  if (now < next) {
    std::this_thread::sleep_until(next);
    now = clock::now();
  }
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return std::min(dt, max_dt);
}

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
