/*
 * Drives SDL_mixer behind one device flag that the music and effect code both test. open_audio
 * must succeed before a track or an effect player is built, as their constructors throw otherwise.
 * Music goes to the mixer's single music stream, its loudness the product of two stored factors.
 * One-shots and loops both go through Impl::play, which finds a channel within the group's range,
 * picks a variant, starts it and records what the next search needs. Closing the device turns
 * later effect starts into no-ops.
 */
#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace platform {

namespace {

constexpr int AUDIO_RATE = 44100;
constexpr int AUDIO_CHUNK = 2048;  // frames per mixer call: low enough latency for a fade

// Channels of the effect groups, side by side: World, Menu, Radio. The world
// has most (steps, breathing, an alarm and the instruments overlap); a menu
// or the radio seldom has more than two sounds at once.
constexpr std::array<std::pair<int, int>, EFFECT_GROUP_COUNT> GROUP_CHANNELS{{{0, 10}, {10, 14}, {14, 16}}};
// Ranges are half-open and in EffectGroup order, so the last one's end, 16, is the number of
// channels to allocate.
constexpr int EFFECT_CHANNELS = GROUP_CHANNELS.back().second;

bool device_open = false;
bool device_refused = false;
double music_volume = 1.0;  // the mixer's own default until the game sets one
double music_duck_level = 1.0;

// The two factors stay apart, so raising the duck back to 1 restores the exact volume: 0.5 ducked
// to 0.25 sends 16 of the mixer's 128, then 64 again.
void apply_music_volume() {
  if (device_open) Mix_VolumeMusic(static_cast<int>(std::lround(music_volume * music_duck_level * MIX_MAX_VOLUME)));
}

int mixer_volume(double volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME)); }

std::string mixer_error(const std::string& what) { return what + ": " + Mix_GetError(); }

}  // namespace

struct MusicTrack::Impl {
  Mix_Music* music = nullptr;
};

void open_audio() {
  // SDL counts subsystem starts, so a second call must not start it again: close_audio gives back
  // just one.
  if (device_open) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    device_refused = true;
    throw AudioError(std::string("No audio: ") + SDL_GetError());
  }
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(AUDIO_RATE, AUDIO_S16SYS, 2, AUDIO_CHUNK) != 0) {
    // Taken before the clean-up, whose calls may overwrite the mixer's error text.
    const std::string reason = mixer_error("Cannot open the audio device");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_refused = true;
    throw AudioError(reason);
  }
  Mix_AllocateChannels(EFFECT_CHANNELS);
  device_open = true;
  device_refused = false;
}

bool audio_open() { return device_open; }
bool audio_refused() { return device_refused; }

void close_audio() {
  if (!device_open) return;
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_open = false;
}

void set_music_volume(double volume) {
  music_volume = std::clamp(volume, 0.0, 1.0);
  apply_music_volume();
}

void set_music_duck(double level) {
  music_duck_level = std::clamp(level, 0.0, 1.0);
  apply_music_volume();
}

double music_duck() { return music_duck_level; }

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

namespace {

struct Effect {
  std::vector<Mix_Chunk*> variants;
  EffectGroup group = EffectGroup::World;
  std::uint32_t starts = 0;
  std::size_t last_variant = 0;
  int loop_channel = -1;
};

struct Channel {
  bool loop = false;
  std::uint64_t started = 0;  // order of starts, to find the oldest
};

std::pair<int, int> channels_of(EffectGroup group) { return GROUP_CHANNELS[static_cast<std::size_t>(group)]; }

}  // namespace

struct EffectPlayer::Impl {
  std::vector<Effect> effects;
  std::array<Channel, EFFECT_CHANNELS> channels{};
  std::array<bool, EFFECT_GROUP_COUNT> held{};
  std::uint64_t clock = 0;
  std::uint64_t random = 0x9E3779B97F4A7C15ull;  // variant choice: any fixed seed

  ~Impl() {
    if (device_open)
      for (int c = 0; c < EFFECT_CHANNELS; ++c) Mix_HaltChannel(c);
    for (Effect& e : effects)
      for (Mix_Chunk* chunk : e.variants) Mix_FreeChunk(chunk);
  }

  // Another variant than the last one, picked at random among the rest.
  std::size_t next_variant(Effect& e) {
    const std::size_t n = e.variants.size();
    if (n < 2) return 0;
    // A xorshift step: from a non-zero state it never reaches zero, where it would stick.
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    // The offset runs from 1 to n - 1, so it never lands on the last variant: of three, after 2, a
    // remainder of 1 gives (2 + 1 + 1) % 3 = 1. As last_variant begins at 0, a first start with
    // several variants skips variant 0.
    return (e.last_variant + 1 + random % (n - 1)) % n;
  }

  // A silent channel of the group, else the one whose one-shot started first;
  // -1 when every channel holds a loop.
  int free_channel(EffectGroup group) const {
    const auto [first, end] = channels_of(group);
    int oldest = -1;
    for (int c = first; c < end; ++c) {
      // A paused channel still counts as playing, so a held sound's channel is not silent here,
      // though a held one-shot can still be chosen as the oldest.
      if (!Mix_Playing(c)) return c;
      if (!channels[c].loop && (oldest < 0 || channels[c].started < channels[oldest].started)) oldest = c;
    }
    return oldest;
  }

  int play(std::size_t index, bool loop) {
    if (!device_open || index >= effects.size()) return -1;
    Effect& e = effects[index];
    const int channel = free_channel(e.group);
    if (channel < 0) return -1;
    const std::size_t variant = next_variant(e);
    // Playing on a busy channel cuts off its one-shot. The bookkeeping below waits for success, so
    // a refused start is neither counted nor remembered.
    if (Mix_PlayChannel(channel, e.variants[variant], loop ? -1 : 0) < 0) return -1;
    // Has to follow the start, which clears a channel's pause.
    if (held[static_cast<std::size_t>(e.group)]) Mix_Pause(channel);
    channels[channel] = {loop, ++clock};
    ++e.starts;
    e.last_variant = variant;
    return channel;
  }
};

EffectPlayer::EffectPlayer(const std::vector<EffectSource>& effects) : impl_(std::make_unique<Impl>()) {
  if (!device_open) throw AudioError("The audio device is not open");
  impl_->effects.reserve(effects.size());
  for (const EffectSource& source : effects) {
    Effect& e = impl_->effects.emplace_back();
    e.group = source.group;
    for (const auto& path : source.variants) {
      Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
      // A throw here still destroys impl_, already built, and its destructor frees the chunks
      // loaded so far.
      if (!chunk) throw AudioError(mixer_error("Cannot load " + path.string()));
      e.variants.push_back(chunk);
    }
    if (e.variants.empty()) throw AudioError("An effect without a sound file");
  }
}

EffectPlayer::~EffectPlayer() = default;

std::size_t EffectPlayer::size() const { return impl_->effects.size(); }

void EffectPlayer::start(std::size_t effect) {
  // The bound comes first because held() needs the effect's group; a bad index falls through to
  // play, which ignores it.
  if (effect < size() && held(impl_->effects[effect].group)) return;
  impl_->play(effect, false);
}

void EffectPlayer::start_loop(std::size_t effect) {
  if (looping(effect)) return;
  const int channel = impl_->play(effect, true);
  // On -1 the index may be out of range, and an effect that found no channel stays not looping, so
  // a later call tries again.
  if (channel >= 0) impl_->effects[effect].loop_channel = channel;
}

void EffectPlayer::stop(std::size_t effect) {
  if (!looping(effect)) return;
  Effect& e = impl_->effects[effect];
  if (device_open) Mix_HaltChannel(e.loop_channel);
  impl_->channels[e.loop_channel].loop = false;
  e.loop_channel = -1;
}

bool EffectPlayer::looping(std::size_t effect) const {
  return effect < size() && impl_->effects[effect].loop_channel >= 0;
}

void EffectPlayer::set_volume(double volume) {
  if (device_open) Mix_Volume(-1, mixer_volume(volume));
}

void EffectPlayer::hold(EffectGroup group) {
  // The flag covers sounds started later: start() drops them and play() pauses new loops at once.
  // The pauses below reach only what already sounds.
  impl_->held[static_cast<std::size_t>(group)] = true;
  const auto [first, end] = channels_of(group);
  if (device_open)
    for (int c = first; c < end; ++c) Mix_Pause(c);
}

void EffectPlayer::release(EffectGroup group) {
  impl_->held[static_cast<std::size_t>(group)] = false;
  const auto [first, end] = channels_of(group);
  if (device_open)
    for (int c = first; c < end; ++c) Mix_Resume(c);
}

bool EffectPlayer::held(EffectGroup group) const { return impl_->held[static_cast<std::size_t>(group)]; }

std::uint32_t EffectPlayer::starts(std::size_t effect) const {
  return effect < size() ? impl_->effects[effect].starts : 0;
}

std::size_t EffectPlayer::last_variant(std::size_t effect) const {
  return effect < size() ? impl_->effects[effect].last_variant : 0;
}

int EffectPlayer::sounding(EffectGroup group) const {
  if (!device_open) return 0;
  const auto [first, end] = channels_of(group);
  int count = 0;
  for (int c = first; c < end; ++c) count += Mix_Playing(c) ? 1 : 0;
  return count;
}

}  // namespace platform
