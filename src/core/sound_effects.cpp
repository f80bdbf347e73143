/*
 * Starts, loops and stops effects by cue through one platform::EffectPlayer, and dips the music
 * while a conversation runs. The constructors settle on a volume, then open() builds the player;
 * if that fails, player_ stays null and the calls that start, stop or hold sounds do nothing.
 * set_volume() passes a new value to the player first and then to keep_, which stores it. update()
 * must run each frame, since duck_ moves toward its target by elapsed time and reaches the
 * platform only when it changes.
 */
#include "core/sound_effects.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include "core/numbers.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"

namespace sound {

namespace {

// The settings file holds a couple of numbers; anything bigger is not ours.
constexpr std::uintmax_t SETTINGS_MAX_BYTES = 64 * 1024;
constexpr int SETTINGS_MAX_DEPTH = 8;

std::size_t index(SoundCue cue) { return static_cast<std::size_t>(cue); }

platform::Json read_settings(const fs::path& settings_path) {
  return platform::load_json_file(settings_path, true, SETTINGS_MAX_DEPTH, SETTINGS_MAX_BYTES);
}

}  // namespace

std::optional<double> read_volume(const fs::path& settings_path, const char* key) {
  try {
    const platform::Json doc = read_settings(settings_path);
    if (!doc.is_object() || !doc.contains(key)) return std::nullopt;
    const auto& value = doc[key];
    if (!value.is_number()) return std::nullopt;
    const double volume = value.get<double>();
    // Checked before the clamp because NaN would pass through std::clamp unchanged, and infinity
    // would turn into full volume.
    if (!std::isfinite(volume)) return std::nullopt;
    return std::clamp(volume, 0.0, 1.0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void save_volume(const fs::path& settings_path, const char* key, double volume) {
  platform::Json doc = platform::Json::object();
  try {
    doc = read_settings(settings_path);
  } catch (const std::exception&) {
    // Missing or broken: this volume starts a new file.
  }
  if (!doc.is_object()) doc = platform::Json::object();
  doc[key] = volume;
  std::error_code ec;
  fs::create_directories(settings_path.parent_path(), ec);
  if (ec) throw platform::FileError("Cannot create " + settings_path.parent_path().string() + ": " + ec.message());
  platform::atomic_write(settings_path, platform::write_json(doc, 2) + "\n", settings_path.stem().string() + ".",
                         ".tmp");
}

double next_duck_level(double level, double dt, bool conversation) {
  const double span = 1.0 - MUSIC_DUCK_LEVEL;
  if (conversation) return std::max(MUSIC_DUCK_LEVEL, level - span * dt / DUCK_DOWN_SECONDS);
  return std::min(1.0, level + span * dt / DUCK_UP_SECONDS);
}

// The lambda holds its own copy of the path, as it outlives the constructor's arguments.
SoundEffects::SoundEffects(fs::path sounds_dir, fs::path settings_path)
    : SoundEffects(sounds_dir, read_volume(settings_path, EFFECTS_VOLUME_KEY).value_or(DEFAULT_EFFECTS_VOLUME),
                   [settings_path](double volume) { save_volume(settings_path, EFFECTS_VOLUME_KEY, volume); }) {}

SoundEffects::SoundEffects(const fs::path& sounds_dir, double volume, Keep keep)
    : keep_(std::move(keep)), volume_(volume) {
  open(sounds_dir);
}

void SoundEffects::open(const fs::path& sounds_dir) {
  // The music player has said so already.
  if (platform::audio_refused() && !platform::audio_open()) return;
  try {
    platform::open_audio();
    player_ = std::make_unique<platform::EffectPlayer>(effect_sources(sounds_dir));
    player_->set_volume(volume_);
  } catch (const platform::AudioError& e) {
    std::cout << "[SOUND] " << e.what() << std::endl;
  }
}

SoundEffects::~SoundEffects() {
  // The next owner of the music finds it at full level.
  if (duck_ != 1.0) platform::set_music_duck(1.0);
}

void SoundEffects::play(SoundCue cue) {
  if (player_) player_->start(index(cue));
}

void SoundEffects::loop(SoundCue cue) {
  if (player_) player_->start_loop(index(cue));
}

void SoundEffects::stop(SoundCue cue) {
  if (player_) player_->stop(index(cue));
}

bool SoundEffects::looping(SoundCue cue) const { return player_ && player_->looping(index(cue)); }

void SoundEffects::hold_world() {
  if (player_) player_->hold(EffectGroup::World);
}

void SoundEffects::release_world() {
  if (player_) player_->release(EffectGroup::World);
}

void SoundEffects::set_volume(double value) {
  // Rounding comes before the comparison, so a move from 0.801 to 0.803 stays 0.8 and writes no
  // file.
  const double volume = numbers::round2(std::clamp(value, 0.0, 1.0));
  if (volume == volume_) return;
  volume_ = volume;
  if (player_) player_->set_volume(volume_);
  try {
    // The volume is already in force here, so a failed write loses only the stored value, not the
    // change.
    if (keep_) keep_(volume_);
  } catch (const std::exception& e) {
    std::cout << "[SOUND SETTINGS] " << e.what() << std::endl;
  }
}

void SoundEffects::update(double dt, bool conversation) {
  const double level = next_duck_level(duck_, dt, conversation);
  if (level == duck_) return;
  duck_ = level;
  platform::set_music_duck(duck_);
}

}  // namespace sound
