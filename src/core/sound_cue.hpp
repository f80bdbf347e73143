#pragma once
// Every sound effect of the game by name: its files in the data root's
// sounds/ folder (written by tools/sfxgen), how many variants it has and the
// group that decides whether a pause holds it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"

namespace sound {

enum class SoundCue : std::uint8_t {
  // The suit.
  Step,
  Breath,
  BreathFast,
  OxygenAlarm,
  OxygenAlarmCritical,
  // The instruments.
  RecordingStart,
  RecordingStop,
  MatchFound,
  ComparisonRestart,
  NextSample,
  LookAlikeQuestion,
  ScannerSweep,
  FixTaken,
  FixRefused,
  TabletOpen,
  TabletClose,
  PanelOpen,
  PanelClose,
  // The world.
  BeaconPlaced,
  BeaconSwitched,
  DebrisCollected,
  FallImpact,
  DeathSting,
  // The radio.
  RadioIn,
  RadioOut,
  TypingTick,
  // The menus.
  MenuHover,
  MenuPress,
  MenuBack,
  MenuRefused,
  // The days.
  Morning,
  Sleep,
  EndingEarth,
  EndingStay,
  Count
};

inline constexpr std::size_t SOUND_CUE_COUNT = static_cast<std::size_t>(SoundCue::Count);

struct SoundCueInfo {
  SoundCue cue;
  std::string_view stem;  // <stem>.wav, or <stem>_1.wav … with variants
  std::uint8_t variants;
  platform::EffectGroup group;
  bool loops;  // plays round and round until stopped
};

using platform::EffectGroup;

// In the order of SoundCue.
inline constexpr std::array<SoundCueInfo, SOUND_CUE_COUNT> SOUND_CUES{{
    {SoundCue::Step, "step", 6, EffectGroup::World, false},
    {SoundCue::Breath, "breath", 1, EffectGroup::World, true},
    {SoundCue::BreathFast, "breath_fast", 1, EffectGroup::World, true},
    {SoundCue::OxygenAlarm, "oxygen_alarm", 1, EffectGroup::World, true},
    {SoundCue::OxygenAlarmCritical, "oxygen_alarm_critical", 1, EffectGroup::World, true},
    {SoundCue::RecordingStart, "recording_start", 1, EffectGroup::World, false},
    {SoundCue::RecordingStop, "recording_stop", 1, EffectGroup::World, false},
    {SoundCue::MatchFound, "match_found", 1, EffectGroup::World, false},
    {SoundCue::ComparisonRestart, "comparison_restart", 1, EffectGroup::World, false},
    {SoundCue::NextSample, "next_sample", 2, EffectGroup::World, false},
    {SoundCue::LookAlikeQuestion, "look_alike", 1, EffectGroup::World, false},
    {SoundCue::ScannerSweep, "scanner_sweep", 1, EffectGroup::World, false},
    {SoundCue::FixTaken, "fix_taken", 1, EffectGroup::World, false},
    {SoundCue::FixRefused, "fix_refused", 1, EffectGroup::World, false},
    {SoundCue::TabletOpen, "tablet_open", 1, EffectGroup::World, false},
    {SoundCue::TabletClose, "tablet_close", 1, EffectGroup::World, false},
    {SoundCue::PanelOpen, "panel_open", 1, EffectGroup::World, false},
    {SoundCue::PanelClose, "panel_close", 1, EffectGroup::World, false},
    {SoundCue::BeaconPlaced, "beacon_placed", 1, EffectGroup::World, false},
    {SoundCue::BeaconSwitched, "beacon_switched", 1, EffectGroup::World, false},
    {SoundCue::DebrisCollected, "debris_collected", 1, EffectGroup::World, false},
    {SoundCue::FallImpact, "fall_impact", 1, EffectGroup::World, false},
    {SoundCue::DeathSting, "death_sting", 1, EffectGroup::Menu, false},
    {SoundCue::RadioIn, "radio_in", 1, EffectGroup::Radio, false},
    {SoundCue::RadioOut, "radio_out", 1, EffectGroup::Radio, false},
    {SoundCue::TypingTick, "typing_tick", 4, EffectGroup::Radio, false},
    {SoundCue::MenuHover, "menu_hover", 3, EffectGroup::Menu, false},
    {SoundCue::MenuPress, "menu_press", 1, EffectGroup::Menu, false},
    {SoundCue::MenuBack, "menu_back", 1, EffectGroup::Menu, false},
    {SoundCue::MenuRefused, "menu_refused", 1, EffectGroup::Menu, false},
    {SoundCue::Morning, "morning", 1, EffectGroup::Menu, false},
    {SoundCue::Sleep, "sleep", 1, EffectGroup::Menu, false},
    {SoundCue::EndingEarth, "ending_earth", 1, EffectGroup::Menu, false},
    {SoundCue::EndingStay, "ending_stay", 1, EffectGroup::Menu, false},
}};

constexpr const SoundCueInfo& info(SoundCue cue) { return SOUND_CUES[static_cast<std::size_t>(cue)]; }

// The files of one cue below `sounds_dir`.
std::vector<std::filesystem::path> cue_files(const std::filesystem::path& sounds_dir, SoundCue cue);
// Every cue's files and group, in the order of SoundCue: what the effect
// player loads.
std::vector<platform::EffectSource> effect_sources(const std::filesystem::path& sounds_dir);

}  // namespace sound
