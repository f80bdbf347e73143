#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

namespace {

constexpr int AUDIO_RATE = 44100;
constexpr int AUDIO_CHUNK = 2048;  // frames per mixer call: low enough latency for a fade

bool device_open = false;

std::string mixer_error(const std::string& what) { return what + ": " + Mix_GetError(); }

}  // namespace

struct MusicTrack::Impl {
  Mix_Music* music = nullptr;
};

void open_audio() {
  if (device_open) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw AudioError(std::string("No audio: ") + SDL_GetError());
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16SYS, 2, AUDIO_CHUNK) != 0) {
    const std::string reason = mixer_error("Cannot open the audio device");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw AudioError(reason);
  }
  device_open = true;
}

bool audio_open() { return device_open; }

void close_audio() {
  if (!device_open) return;
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_open = false;
}

void set_music_volume(double volume) {
  if (!device_open) return;
  Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)));
}

MusicTrack::MusicTrack(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
  if (!device_open) throw AudioError("The audio device is not open");
  impl_->music = Mix_LoadMUS(path.string().c_str());
  if (!impl_->music) throw AudioError(mixer_error("Cannot load " + path.string()));
}

MusicTrack::~MusicTrack() {
  // Freeing the playing music stops it first.
  if (impl_->music) Mix_FreeMusic(impl_->music);
}

void MusicTrack::play_looped(int fade_in_ms) {
  if (Mix_FadeInMusic(impl_->music, -1, fade_in_ms) != 0) throw AudioError(mixer_error("Cannot play music"));
}

}  // namespace platform
