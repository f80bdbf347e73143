/*
 * Keeps one looped track playing to fit the situation and holds its volume. The constructor opens
 * the audio device once; update, meant to be called repeatedly, swaps tracks when the wanted name
 * changes, and set_volume passes a real change to the device and to the keep_ callback. Audio and
 * saving errors are logged, not passed on.
 */
#include "game/music.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/numbers.hpp"
#include "core/sound_effects.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"

namespace game {

std::optional<double> read_music_volume(const std::filesystem::path& settings_path) {
  return sound::read_volume(settings_path, "volume");
}

// The callback holds its own copy of the path, since it is called long after this constructor's
// argument is gone.
Music::Music(std::filesystem::path music_dir, std::filesystem::path settings_path)
    : Music(std::move(music_dir), read_music_volume(settings_path).value_or(DEFAULT_MUSIC_VOLUME),
            [settings_path](double volume) { sound::save_volume(settings_path, "volume", volume); }) {}

Music::Music(std::filesystem::path music_dir, double volume, Keep keep)
    : music_dir_(std::move(music_dir)), keep_(std::move(keep)) {
  volume_ = volume;
  open();
}

void Music::open() {
  try {
    platform::open_audio();
    platform::set_music_volume(volume_);
    enabled_ = true;
  } catch (const platform::AudioError& e) {
    std::cout << "[MUSIC] " << e.what() << std::endl;
  }
}

Music::~Music() = default;

void Music::update(bool menu, const std::optional<std::string>& track) {
  const std::string wanted = menu ? MENU_TRACK : track.value_or(PLAY_TRACK);
  if (!enabled_ || current_ == wanted || failed_.count(wanted)) return;
  // The device may have closed under us (the display's shutdown).
  if (!platform::audio_open()) {
    enabled_ = false;
    playing_.reset();
    return;
  }
  try {
    // The new track is loaded and started before playing_ is replaced, so an error leaves playing_
    // and current_ on the earlier track.
    auto next = std::make_unique<platform::MusicTrack>(music_dir_ / wanted);
    platform::set_music_volume(volume_);
    next->play_looped(MUSIC_FADE_IN_MS);
    playing_ = std::move(next);
    current_ = wanted;
  } catch (const platform::AudioError& e) {
    std::cout << "[MUSIC] " << e.what() << std::endl;
    failed_.insert(wanted);
  }
}

void Music::set_volume(double value) {
  // Rounding comes before the comparison: at 0.35, a request for 0.352 changes and saves nothing.
  const double volume = numbers::round2(std::clamp(value, 0.0, 1.0));
  if (volume == volume_) return;
  volume_ = volume;
  if (enabled_) platform::set_music_volume(volume_);
  save_volume();
}

void Music::save_volume() const {
  try {
    if (keep_) keep_(volume_);
  } catch (const std::exception& e) {
    std::cout << "[MUSIC SETTINGS] " << e.what() << std::endl;
  }
}

}  // namespace game
