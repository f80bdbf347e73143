#pragma once
// The background music: the track that fits the situation, faded in, at the
// player's volume, which is kept in a small settings file between runs.
// Without an audio device, or without a track, the game runs silently; a
// track that failed once is not tried again in the run.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/audio.hpp"
#include "ui/session_menu.hpp"

namespace game {

inline constexpr double DEFAULT_MUSIC_VOLUME = 0.35;
inline constexpr int MUSIC_FADE_IN_MS = 400;
inline constexpr const char* MENU_TRACK = "menu theme.mp3";
inline constexpr const char* PLAY_TRACK = "main theme.mp3";

// The volume kept in the settings file: a finite number (never a boolean),
// clamped to 0 … 1. Nothing when the file is missing, unreadable or holds
// anything else; the player then gets the default.
std::optional<double> read_music_volume(const std::filesystem::path& settings_path);

class Music final : public ui::VolumeControl {
 public:
  // Reads the kept volume and opens the audio device (logging "[MUSIC]" and
  // staying silent when it cannot).
  Music(std::filesystem::path music_dir, std::filesystem::path settings_path);
  // The volume given, each change handed to `keep` (the game's settings
  // file) instead of a file of its own.
  using Keep = std::function<void(double)>;
  Music(std::filesystem::path music_dir, double volume, Keep keep);
  ~Music() override;

  // The menu theme while `menu`, else `track`, else the main theme.
  void update(bool menu, const std::optional<std::string>& track = std::nullopt);

  double volume() const override { return volume_; }
  // Clamped to 0 … 1 and rounded to two decimals; a change is applied at
  // once and kept in the settings file ("[MUSIC SETTINGS]" when that fails;
  // the new volume stays for the run).
  void set_volume(double value) override;

  const std::optional<std::string>& current() const { return current_; }
  const std::set<std::string>& failed() const { return failed_; }
  bool enabled() const { return enabled_; }

 private:
  void save_volume() const;

  void open();

  std::filesystem::path music_dir_;
  Keep keep_;
  double volume_ = DEFAULT_MUSIC_VOLUME;
  std::optional<std::string> current_;
  std::set<std::string> failed_;
  bool enabled_ = false;
  std::unique_ptr<platform::MusicTrack> playing_;
};

}  // namespace game
