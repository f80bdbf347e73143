#pragma once
// Background music through the mixer: one device, one looping track at a
// time. Nothing here decides what plays; that is the game's music player.

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace platform {

class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the audio device for music when it is not open yet; raises
// AudioError with the mixer's reason when it cannot.
void open_audio();
bool audio_open();
// Stops the music and closes the device (the display's shutdown does it too).
void close_audio();

// Music volume, 0 … 1, for whatever plays now and later.
void set_music_volume(double volume);

// One music file, loaded (streamed by the mixer) and able to play in a loop.
class MusicTrack {
 public:
  // Raises AudioError naming the file when it cannot be opened or decoded.
  explicit MusicTrack(const std::filesystem::path& path);
  ~MusicTrack();
  MusicTrack(const MusicTrack&) = delete;
  MusicTrack& operator=(const MusicTrack&) = delete;

  // Replaces whatever plays by this track, looping for ever, faded in over
  // `fade_in_ms`. Raises AudioError when the mixer refuses.
  void play_looped(int fade_in_ms);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
