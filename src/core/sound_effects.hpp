#pragma once
// The game's sound effects: all of them loaded when the session starts,
// started by cue at the player's effects volume, the world's held by a pause,
// and the music dipped under a conversation. Without an audio device, or
// without the sound files, the game runs silently and the log says so once.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/sound_cue.hpp"
#include "platform/audio.hpp"

namespace sound {

namespace fs = std::filesystem;

inline constexpr double DEFAULT_EFFECTS_VOLUME = 0.8;
// The effects volume sits beside the music's in the music's settings file
// until the settings become one file.
inline constexpr const char* EFFECTS_VOLUME_KEY = "effects_volume";
// The music under a conversation: low enough that the voices' lines and the
// radio stay in front, high enough that the piece is still heard going on.
inline constexpr double MUSIC_DUCK_LEVEL = 0.4;
// The dip comes quickly with the first line, the music returns slowly after.
inline constexpr double DUCK_DOWN_SECONDS = 0.4;
inline constexpr double DUCK_UP_SECONDS = 1.5;

// A volume kept under `key` in a settings file: a finite number (never a
// boolean), clamped to 0 … 1. Nothing when the file is missing, unreadable
// or holds anything else there.
std::optional<double> read_volume(const fs::path& settings_path, const char* key);
// Writes the volume under `key`, keeping whatever else the file holds (the
// other volume); creates the folder. platform::FileError on failure.
void save_volume(const fs::path& settings_path, const char* key, double volume);

// Moves the music's dip toward its target at the rates above; returns the
// new level. Time-based so a slow frame does not slow the dip.
double next_duck_level(double level, double dt, bool conversation);

class SoundEffects {
 public:
  // Reads the kept volume, opens the device when nobody has yet and loads
  // every effect. Logs one "[SOUND]" line and stays silent when it cannot;
  // a device another player already found missing is not reported again.
  SoundEffects(fs::path sounds_dir, fs::path settings_path);
  // The volume given, and each change handed to `keep` (the settings file
  // of the whole game) instead of a file of its own.
  using Keep = std::function<void(double)>;
  SoundEffects(const fs::path& sounds_dir, double volume, Keep keep);
  ~SoundEffects();

  void play(SoundCue cue);
  // A sound that lasts with a state (breathing, the oxygen alarm): looped
  // until stopped; playing it again while it loops changes nothing.
  void loop(SoundCue cue);
  void stop(SoundCue cue);
  bool looping(SoundCue cue) const;
  // A pause holds the world's sounds; the menu's and the radio's play on.
  void hold_world();
  void release_world();

  double volume() const { return volume_; }
  // Clamped to 0 … 1 and rounded to two decimals; applied at once and kept
  // in the settings file ("[SOUND SETTINGS]" when that fails).
  void set_volume(double value);

  // Once a frame: the music dips while `conversation` and comes back after.
  void update(double dt, bool conversation);
  double duck_level() const { return duck_; }

  bool enabled() const { return player_ != nullptr; }
  // The mixer's side, for tests and benchmarks; null when silent.
  const platform::EffectPlayer* player() const { return player_.get(); }

 private:
  void open(const fs::path& sounds_dir);

  Keep keep_;
  double volume_ = DEFAULT_EFFECTS_VOLUME;
  double duck_ = 1.0;
  std::unique_ptr<platform::EffectPlayer> player_;
};

}  // namespace sound
