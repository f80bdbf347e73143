#pragma once
// Music and sound effects through the mixer: one device, one looping track
// at a time, and effects on channels of their own in three groups. Nothing
// here decides what plays; that is the game's music and effect players.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform {

class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the audio device for music when it is not open yet; raises
// AudioError with the mixer's reason when it cannot.
void open_audio();
bool audio_open();
// Whether the last open_audio call failed: a second user of the device need
// not report the same missing device again.
bool audio_refused();
// Stops the music and closes the device (the display's shutdown does it too).
void close_audio();

// Music volume, 0 … 1, for whatever plays now and later.
void set_music_volume(double volume);
// A factor, 0 … 1, on the music volume: the music dips under a conversation
// without the player's volume changing.
void set_music_duck(double level);
double music_duck();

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

// Effects are grouped by what they belong to: a pause holds the world's
// sounds while the menu's and the radio's play on.
enum class EffectGroup : std::uint8_t { World, Menu, Radio };
inline constexpr std::size_t EFFECT_GROUP_COUNT = 3;

// One effect: its variants (one file or more, each a whole sound) and group.
struct EffectSource {
  std::vector<std::filesystem::path> variants;
  EffectGroup group = EffectGroup::World;
};

// Every effect of the game loaded in memory, started by its index in the
// list it was made from. Starting one takes a free channel of its group (or
// the group's oldest one-shot) and allocates nothing. Once the device has
// closed under it nothing sounds and nothing is counted.
class EffectPlayer {
 public:
  // Loads every variant of every effect. Raises AudioError when the device
  // is not open or a file cannot be loaded.
  explicit EffectPlayer(const std::vector<EffectSource>& effects);
  ~EffectPlayer();
  EffectPlayer(const EffectPlayer&) = delete;
  EffectPlayer& operator=(const EffectPlayer&) = delete;

  std::size_t size() const;
  // Plays the effect once, in another variant than last time when it has
  // several. Dropped while its group is held.
  void start(std::size_t effect);
  // Plays the effect round and round until stop(); nothing when it already
  // loops. Started in a held group, it waits for the release.
  void start_loop(std::size_t effect);
  void stop(std::size_t effect);
  bool looping(std::size_t effect) const;

  // Effects volume, 0 … 1, for every channel.
  void set_volume(double volume);
  // Holds (pauses) or releases every sound of the group.
  void hold(EffectGroup group);
  void release(EffectGroup group);
  bool held(EffectGroup group) const;
  // How many times the effect reached the mixer, and the variant it last
  // used: what a test or the log can see of a sound.
  std::uint32_t starts(std::size_t effect) const;
  std::size_t last_variant(std::size_t effect) const;
  // Channels of the group whose sound is playing or held now.
  int sounding(EffectGroup group) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
