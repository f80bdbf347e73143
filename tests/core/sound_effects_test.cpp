// The effect player on the dummy audio driver: every cue reaches the mixer,
// variants do not repeat back to back, loops start and stop with their
// state, a pause holds the world and lets the menu and radio play, the music
// dips under a conversation, the effects volume is kept beside the music's,
// and a missing device or missing files leave it silent with one log line.

#include "core/sound_effects.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/asset_paths.hpp"
#include "platform/audio.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/process_runner.hpp"

namespace sound_effects_test {

namespace fs = std::filesystem;
using sound::SoundCue;
using sound::SoundEffects;

// EffectPlayer counts by plain index, and a cue's enum value serves as that index.
std::size_t idx(SoundCue cue) { return static_cast<std::size_t>(cue); }

// Gives each test its own settings folder and a mixer that needs no sound hardware. Tests build
// their players through effects(), so two players made in one test share the same settings file.
class SoundEffectsTest : public ::testing::Test {
 protected:
  // Must be set before any player opens the device, because SDL reads the variable when audio
  // starts.
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  // Closes the device so that the next test opens it anew with its own driver and volumes.
  void TearDown() override { platform::close_audio(); }
  fs::path settings() { return folder / "saves" / "music_settings.json"; }
  void write_settings(const std::string& text) {
    fs::create_directories(settings().parent_path());
    platform::atomic_write(settings(), text);
  }
  SoundEffects effects() { return SoundEffects(asset_paths::catalogue().SOUNDS_DIR, settings()); }
  test_support::TempDir folder;
};

TEST_F(SoundEffectsTest, EveryCueReachesTheMixerAndVariantsNeverRepeatBackToBack) {
  SoundEffects fx = effects();
  // An ASSERT and not an EXPECT: the lines below dereference player(), which is of use only when
  // the effects are enabled.
  ASSERT_TRUE(fx.enabled());
  const platform::EffectPlayer& player = *fx.player();
  ASSERT_EQ(player.size(), sound::SOUND_CUE_COUNT);
  for (const auto& info : sound::SOUND_CUES) {
    SCOPED_TRACE(std::string(info.stem));
    if (info.loops) {
      fx.loop(info.cue);
      fx.loop(info.cue);  // already looping: no second channel
      EXPECT_TRUE(fx.looping(info.cue));
      EXPECT_EQ(player.starts(idx(info.cue)), 1u);
      fx.stop(info.cue);
      EXPECT_FALSE(fx.looping(info.cue));
    } else {
      fx.play(info.cue);
      EXPECT_EQ(player.starts(idx(info.cue)), 1u);
    }
  }
  // Only cues with two or more variants fit in this list: with a single one, the check against the
  // last variant could not hold.
  for (SoundCue cue : {SoundCue::Step, SoundCue::TypingTick, SoundCue::MenuHover}) {
    SCOPED_TRACE(std::string(sound::info(cue).stem));
    std::set<std::size_t> used;
    // The cue already sounded in the pass above, so even the first of the forty plays has a
    // variant it must differ from.
    std::size_t last = player.last_variant(idx(cue));
    for (int i = 0; i < 40; ++i) {
      fx.play(cue);
      EXPECT_NE(player.last_variant(idx(cue)), last);
      last = player.last_variant(idx(cue));
      used.insert(last);
    }
    EXPECT_EQ(used.size(), sound::info(cue).variants);
  }
}

// Many more one-shots than the world has channels: the oldest one-shot
// makes room, the breathing loop is never cut for it.
TEST_F(SoundEffectsTest, AFullGroupNeverCutsALoop) {
  SoundEffects fx = effects();
  ASSERT_TRUE(fx.enabled());
  // Started before the one-shots, so it is the oldest sound of all and the first to go if loops
  // were not spared.
  fx.loop(SoundCue::Breath);
  for (int i = 0; i < 50; ++i) fx.play(SoundCue::FallImpact);  // 1.6 s: all still sounding
  EXPECT_EQ(fx.player()->starts(idx(SoundCue::FallImpact)), 50u);
  EXPECT_TRUE(fx.looping(SoundCue::Breath));
  // The breathing is the only effect longer than a few seconds: its chunk
  // is still on a channel.
  auto breathing_channels = [] {
    int count = 0;
    // Mix_AllocateChannels(-1) returns the number of channels without changing it.
    for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
      const Mix_Chunk* chunk = Mix_GetChunk(c);
      // Mix_GetChunk may still return the chunk of a channel that has finished, so Mix_Playing is
      // asked as well. alen is in bytes: 7 * 44100 * 4 = 1234800, seven seconds of 16-bit stereo
      // at 44100 Hz.
      if (Mix_Playing(c) && chunk && chunk->alen > 7 * 44100 * 4) ++count;
    }
    return count;
  };
  EXPECT_EQ(breathing_channels(), 1);
  EXPECT_EQ(Mix_Playing(-1), fx.player()->sounding(platform::EffectGroup::World)) << "only the world's channels";
  fx.stop(SoundCue::Breath);
  EXPECT_FALSE(fx.looping(SoundCue::Breath));
  // Mix_Playing still counts a channel that is fading out, so stop() has to free it at once.
  EXPECT_EQ(breathing_channels(), 0);
}

TEST_F(SoundEffectsTest, APauseHoldsTheWorldWhileTheMenuAndRadioPlay) {
  SoundEffects fx = effects();
  ASSERT_TRUE(fx.enabled());
  const platform::EffectPlayer& player = *fx.player();
  fx.loop(SoundCue::Breath);
  fx.hold_world();
  // Mix_Paused(-1) counts the paused channels. The count rises with each held loop, which is how
  // the test tells held sounds from playing ones.
  EXPECT_EQ(Mix_Paused(-1), 1) << "the breathing waits";
  fx.play(SoundCue::Step);
  EXPECT_EQ(player.starts(idx(SoundCue::Step)), 0u) << "a frozen world takes no step";
  fx.loop(SoundCue::OxygenAlarm);
  EXPECT_TRUE(fx.looping(SoundCue::OxygenAlarm));
  EXPECT_EQ(Mix_Paused(-1), 2) << "a loop started in the pause waits for its end";
  fx.play(SoundCue::MenuPress);
  fx.play(SoundCue::RadioIn);
  EXPECT_EQ(player.starts(idx(SoundCue::MenuPress)), 1u);
  EXPECT_EQ(player.starts(idx(SoundCue::RadioIn)), 1u);
  EXPECT_EQ(Mix_Paused(-1), 2) << "the menu's and the radio's sounds play";
  fx.release_world();
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_TRUE(fx.looping(SoundCue::Breath));
  fx.play(SoundCue::Step);
  // One start and not two: the step asked for during the pause was dropped, not kept for later.
  EXPECT_EQ(player.starts(idx(SoundCue::Step)), 1u);
}

// Feeds update() with frames of 1/60 s and watches the duck level move down and up again. The
// music's real volume is the product of the player's volume and the duck, so either may change
// without losing the other.
TEST_F(SoundEffectsTest, TheMusicDipsUnderAConversationAndComesBack) {
  SoundEffects fx = effects();
  ASSERT_TRUE(fx.enabled());
  platform::set_music_volume(0.5);
  constexpr double kFrame = 1.0 / 60.0;
  auto run = [&](double seconds, bool conversation) {
    for (double t = 0.0; t < seconds; t += kFrame) fx.update(kFrame, conversation);
  };
  // Looks in mid-slide, which needs DUCK_DOWN_SECONDS to be longer than 0.2 s.
  run(0.2, true);
  EXPECT_GT(fx.duck_level(), sound::MUSIC_DUCK_LEVEL) << "a dip, not a cut";
  EXPECT_LT(fx.duck_level(), 1.0);
  run(sound::DUCK_DOWN_SECONDS, true);
  EXPECT_DOUBLE_EQ(platform::music_duck(), sound::MUSIC_DUCK_LEVEL);
  // Passing -1 only asks for the volume. SDL_mixer counts up to MIX_MAX_VOLUME, 128, so 0.8 at
  // full level becomes 102.4 and rounds to 102.
  EXPECT_EQ(Mix_VolumeMusic(-1), std::lround(0.5 * sound::MUSIC_DUCK_LEVEL * MIX_MAX_VOLUME));
  platform::set_music_volume(0.8);  // the player's slider during the dip
  EXPECT_EQ(Mix_VolumeMusic(-1), std::lround(0.8 * sound::MUSIC_DUCK_LEVEL * MIX_MAX_VOLUME));
  // The extra 0.1 s makes up for the whole frames the time is cut into; the level must then be
  // exactly 1.0, not close to it.
  run(sound::DUCK_UP_SECONDS + 0.1, false);
  EXPECT_DOUBLE_EQ(platform::music_duck(), 1.0);
  EXPECT_EQ(Mix_VolumeMusic(-1), std::lround(0.8 * MIX_MAX_VOLUME));
}

TEST_F(SoundEffectsTest, TheEffectsVolumeIsReadAndKeptBesideTheMusicVolume) {
  struct Case {
    const char* text;
    double volume;
  };
  // Numbers out of range are clamped to 0..1, so 3 gives 1.0 and -1 gives 0.0. Other types, a
  // missing key, broken JSON and 1e999, too large for a double, give the default.
  const Case cases[] = {
      {R"({"volume": 0.35, "effects_volume": 0.5})", 0.5},
      {R"({"effects_volume": 3})", 1.0},
      {R"({"effects_volume": -1})", 0.0},
      {R"({"effects_volume": true})", 0.8},
      {R"({"effects_volume": "0.5"})", 0.8},
      {R"({"volume": 0.35})", 0.8},
      {R"({"effects_volume": 1e999})", 0.8},
      {"[0.5]", 0.8},
      {"{\"effects_volume\": 0.5", 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_settings(c.text);
    EXPECT_DOUBLE_EQ(sound::read_volume(settings(), sound::EFFECTS_VOLUME_KEY).value_or(sound::DEFAULT_EFFECTS_VOLUME),
                     c.volume);
  }
  write_settings(R"({"volume": 0.35})");
  {
    SoundEffects fx = effects();
    EXPECT_DOUBLE_EQ(fx.volume(), sound::DEFAULT_EFFECTS_VOLUME);
    EXPECT_EQ(Mix_Volume(0, -1), std::lround(sound::DEFAULT_EFFECTS_VOLUME * MIX_MAX_VOLUME));
    // Kept to two decimals: 0.333 becomes 0.33, and 0.33 * 128 = 42.24 sets the channels to 42.
    fx.set_volume(0.333);
    EXPECT_DOUBLE_EQ(fx.volume(), 0.33);
    // Channel 0 was asked above; a high channel shows that the volume is not set on the first one
    // alone.
    EXPECT_EQ(Mix_Volume(15, -1), std::lround(0.33 * MIX_MAX_VOLUME));
  }
  const platform::Json kept = platform::load_json_file(settings());
  EXPECT_DOUBLE_EQ(kept.at("volume").get<double>(), 0.35) << "the music's volume stays";
  // A new player reads 0.33 back from the file, so the value did not live in fx alone.
  EXPECT_DOUBLE_EQ(effects().volume(), 0.33);
}

TEST_F(SoundEffectsTest, NoDeviceOrNoFilesLeavesTheGameSilentWithOneLogLine) {
  auto log_lines = [](const std::string& log) {
    std::size_t count = 0;
    // Moves one character past each match, or find() would return the same tag forever.
    for (std::size_t at = 0; (at = log.find("[SOUND]", at)) != std::string::npos; ++at) ++count;
    return count;
  };
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStdout();
  {
    SoundEffects fx = effects();
    EXPECT_FALSE(fx.enabled());
    fx.play(SoundCue::Step);  // silently nothing
    fx.loop(SoundCue::Breath);
    EXPECT_FALSE(fx.looping(SoundCue::Breath));
  }
  EXPECT_EQ(log_lines(testing::internal::GetCapturedStdout()), 1u);
  // The music player found the device missing first and said so: nothing
  // more from the effects.
  testing::internal::CaptureStdout();
  // The capture is already running, so a [SOUND] line from this failed open would be counted too.
  EXPECT_THROW(platform::open_audio(), platform::AudioError);
  EXPECT_FALSE(effects().enabled());
  EXPECT_EQ(log_lines(testing::internal::GetCapturedStdout()), 0u);

  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // With the device open, the missing files are the only reason left for the effects to be off.
  platform::open_audio();  // the music's device is there
  testing::internal::CaptureStdout();
  EXPECT_FALSE(SoundEffects(folder.path(), settings()).enabled()) << "no sound files there";
  const std::string log = testing::internal::GetCapturedStdout();
  // One line for the whole folder, not one per missing sound.
  EXPECT_EQ(log_lines(log), 1u) << log;
}

}  // namespace sound_effects_test
