// The three themes: pads over a soft bass, a slow melody, and a large hall.
// Each is written in bars of 4/4; the loop is a whole number of bars and the
// harmony at the end leads back into the first chord.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pieces.hpp"
#include "synth/instruments.hpp"

namespace musicgen {

namespace {

// Turns scores held as tables of chords and notes into three looping tracks, each returned as one
// period of stereo audio. A theme function fixes tempo and bar count in a Meter, which converts
// score positions to seconds, and sizes one Stems set from it. It then plays its parts into the
// stems and ends with mix, which balances them, adds echo and reverb and takes over the pad
// buffer, so nothing may be played afterwards. One seeded generator runs through all the parts of
// a theme, so adding a note or reordering calls also changes the small random variations of what
// follows.
struct Meter {
  double bpm;
  int bars;
  double beat_s() const { return 60.0 / bpm; }
  double bar_s() const { return 4.0 * beat_s(); }
  // Bars and beats count from 1, like a score.
  double at(double bar, double beat) const { return ((bar - 1.0) * 4.0 + (beat - 1.0)) * beat_s(); }
  // Rounded once over the whole loop, so bar lengths that are not whole samples add no drift: 20
  // bars at 66 bpm last 72.727 s, which is 3,207,273 frames at 44.1 kHz.
  std::size_t frames() const { return static_cast<std::size_t>(std::llround(bars * bar_s() * kRate)); }
};

// Pitches are MIDI numbers, bar counts from 1 and bars is the length. The chords of a theme follow
// on without gaps and fill its Meter exactly; in the menu theme the last starts at bar 19, lasts 2
// and ends bar 20.
struct Chord {
  int bar, bars, bass;
  std::vector<int> pad;
};

// Position is in score terms and beats is the length, so a changed tempo moves and stretches the
// notes together.
struct Note {
  double bar, beat, beats;
  int midi;
};

// One buffer per part, all of the same length because mix adds them together as one loop.
struct Stems {
  explicit Stems(std::size_t n) : pad(n), bass(n), lead(n), bells(n), air(n) {}
  LoopBuffer pad, bass, lead, bells, air;
};

// Levels are RMS over the whole loop, in dBFS, before the final peak level.
struct MixPlan {
  // The themes fill this struct by position, so a field inserted or moved here silently shifts the
  // numbers in their mix calls.
  double pad_db, bass_db, lead_db, bells_db, air_db;
  double echo_beats, echo_feedback, echo_db;
  double rt60, room, damping_hz, predelay_s, wet_db;
};

// Strength of harmonic n is 1/n^tilt, with the fundamental at index 0: a tilt of 2 gives 1, 1/4,
// 1/9. A higher tilt sounds darker, and odd_even below 1 thins the even harmonics for a hollower
// tone.
std::vector<double> spectrum(int harmonics, double tilt, double odd_even = 1.0) {
  std::vector<double> h;
  for (int n = 1; n <= harmonics; ++n) h.push_back((n % 2 == 0 ? odd_even : 1.0) / std::pow(n, tilt));
  return h;
}

void play_chords(Stems& s, const Meter& m, const std::vector<Chord>& chords, const PadVoice& pad,
                 const PadVoice& bass, Rng& rng) {
  // Chords come in a little early so the slow attack lands on the bar line.
  const double lead_in = 0.6;
  for (const auto& c : chords) {
    // A chord in bar 1 starts at -0.6 s, so notes are handed to the loop buffer with times before
    // zero.
    double t0 = m.at(c.bar, 1) - lead_in;
    // The lead-in is added back here, otherwise the chord would end 0.6 s before the next bar
    // line.
    double dur = c.bars * m.bar_s() + lead_in;
    for (std::size_t k = 0; k < c.pad.size(); ++k) {
      // Spreads the voices evenly from left to right: four notes sit at -0.45, -0.15, 0.15 and
      // 0.45. A single note stays in the centre, which also avoids dividing by zero.
      double pan = c.pad.size() > 1 ? -0.45 + 0.9 * double(k) / double(c.pad.size() - 1) : 0.0;
      pad_note(s.pad, t0 + rng.range(0.0, 0.15), dur, c.pad[k], rng.range(0.85, 1.0), pan, pad, rng);
    }
    pad_note(s.bass, t0, dur, c.bass, 1.0, 0.0, bass, rng);
  }
}

void play_melody(LoopBuffer& out, const Meter& m, const std::vector<Note>& notes, const LeadVoice& v, Rng& rng) {
  for (const auto& n : notes) {
    // Up to 12 ms early or late, so the line does not sound mechanical; a note on the first beat
    // can therefore also start just before zero.
    double t = m.at(n.bar, n.beat) + rng.range(-0.012, 0.012);
    lead_note(out, t, n.beats * m.beat_s(), n.midi, rng.range(0.88, 1.0), rng.range(-0.12, 0.12), v, rng);
  }
}

LoopBuffer mix(Stems& s, const Meter& m, const MixPlan& p) {
  // Levels come first because the echo and reverb sends below are taken from the stems, so their
  // balance depends on them.
  s.pad.set_rms(p.pad_db);
  s.bass.set_rms(p.bass_db);
  s.lead.set_rms(p.lead_db);
  s.bells.set_rms(p.bells_db);
  s.air.set_rms(p.air_db);

  // Only lead and bells feed the echo. Its delay follows the tempo: 0.75 beats at 66 bpm is about
  // 0.68 s.
  LoopBuffer echoes = s.lead;
  echoes.mix(s.bells, 1.0);
  PingPong echo(p.echo_beats * m.beat_s(), p.echo_feedback, 3500.0);
  process_loop(echoes, echo);
  echoes.set_rms(p.echo_db);

  // These gains set only the proportions in the hall, since set_rms fixes the overall wet level
  // afterwards. The bass is sent at 0.15 to keep the low end from blurring, and the echoes get
  // reverb too.
  LoopBuffer wet(s.pad.size());
  wet.mix(s.pad, 0.8);
  wet.mix(s.bass, 0.15);
  wet.mix(s.lead, 0.7);
  wet.mix(s.bells, 1.0);
  wet.mix(echoes, 1.0);
  Reverb hall(p.rt60, p.room, p.damping_hz, p.predelay_s);
  process_loop(wet, hall);
  wet.set_rms(p.wet_db);

  // The pad buffer becomes the master, so this must stay below the last read of s.pad.
  LoopBuffer master = std::move(s.pad);
  for (const LoopBuffer* b : {&s.bass, &s.lead, &s.bells, &s.air, &echoes, &wet}) master.mix(*b, 1.0);
  HighPass rumble(28.0);
  process_loop(master, rumble);
  return master;
}

}  // namespace

// D major with a Lydian lift, unhurried: a flute over open pads and glints
// of glass, the door left open for the player.
LoopBuffer menu_theme() {
  const Meter m{66.0, 20};
  Rng rng(0x6d656e75);
  Stems s(m.frames());
  const Wavetable pad_dark(spectrum(8, 2.0)), pad_bright(spectrum(14, 1.2, 0.7));
  const Wavetable bass_table({1.0, 0.3, 0.08});
  const Wavetable flute({1.0, 0.22, 0.09, 0.035, 0.015});

  const std::vector<Chord> chords = {
      {1, 2, 38, {57, 61, 64, 66}},  {3, 2, 35, {54, 57, 61, 62}},  {5, 2, 31, {54, 57, 59, 62}},
      {7, 1, 33, {52, 57, 62, 64}},  {8, 1, 33, {52, 57, 61, 64}},  {9, 2, 42, {57, 61, 64, 66}},
      {11, 2, 43, {54, 59, 61, 62}}, {13, 2, 40, {55, 59, 62, 66}}, {15, 2, 45, {55, 57, 62, 64}},
      {17, 2, 43, {54, 57, 59, 62}}, {19, 2, 45, {52, 57, 59, 64}}};
  // The voice holds pointers to the wavetables, so they have to outlive the calls that play it.
  PadVoice pad{&pad_dark, &pad_bright, 2.5, 3.5, 7.0, 3, 0.6, 7.0};
  PadVoice bass{&bass_table, &bass_table, 1.2, 2.5, 2.0, 2, 0.1, 9.0};
  play_chords(s, m, chords, pad, bass, rng);

  const std::vector<Note> melody = {
      {1, 3, 1.5, 78},  {1, 4.5, 0.5, 76}, {2, 1, 3, 81},     {3, 1, 2, 78},   {3, 3, 1, 76},  {3, 4, 1, 74},
      {4, 1, 3.5, 73},  {5, 2, 1, 71},     {5, 3, 1, 74},     {5, 4, 1, 78},   {6, 1, 3, 76},  {7, 1, 2, 74},
      {7, 3, 2, 76},    {8, 1, 3, 73},     {9, 1, 2, 81},     {9, 3, 1, 83},   {9, 4, 1, 81},  {10, 1, 3, 78},
      {11, 1, 2, 83},   {11, 3, 1, 81},    {11, 4, 1, 78},    {12, 1, 3, 76},  {13, 1, 1.5, 74}, {13, 2.5, 0.5, 76},
      {13, 3, 2, 78},   {14, 1, 2, 79},    {14, 3, 1, 78},    {14, 4, 1, 76},  {15, 1, 3, 74}, {15, 4, 1, 76},
      {16, 2, 2, 69},   {17, 1, 2, 71},    {17, 3, 2, 74},    {18, 1, 4, 78},  {19, 1, 4, 76}};
  LeadVoice flute_voice{&flute, 0.14, 0.7, 11.0, 4.7, 0.4, 0.05, 0.0, 0.0};
  play_melody(s.lead, m, melody, flute_voice, rng);

  // Glints: two high chord tones late in every chord.
  const auto glass = glass_partials();
  for (const auto& c : chords) {
    // One-bar chords have no second bar to hold the glints, which would land in the next chord.
    if (c.bars < 2) continue;
    double t = m.at(c.bar + 1, 3);
    // Needs four pad notes. The first chord gives 66 + 12 = 78 on beat 3 of bar 2, then 64 + 24 =
    // 88 half a beat later.
    modal_note(s.bells, t, c.pad[3] + 12, 1.0, 0.5, glass, 0.006, 0.3, rng);
    modal_note(s.bells, t + 0.5 * m.beat_s(), c.pad[2] + 24, 0.7, -0.5, glass, 0.006, 0.3, rng);
  }

  drone(s.air, 50, 1.0, 0.0, pad_dark, 3, rng);
  wind(s.air, 900.0, 0.9, 0.6, 2, rng);

  return mix(s, m, {-20.5, -24.0, -19.0, -31.0, -36.0, 0.75, 0.4, -28.0, 5.5, 1.5, 5500.0, 0.03, -21.0});
}

// A Dorian, slow and sparse: lone glass notes with long echoes over dark
// pads, a low drone and a thin wind; a lot of room between the phrases.
LoopBuffer main_theme() {
  const Meter m{54.0, 18};
  Rng rng(0x6d61696e);
  Stems s(m.frames());
  const Wavetable pad_dark(spectrum(6, 2.2)), pad_bright(spectrum(10, 1.5, 0.6));
  const Wavetable bass_table({1.0, 0.25, 0.05});
  const Wavetable drone_table(spectrum(5, 2.5));

  const std::vector<Chord> chords = {
      {1, 2, 33, {52, 59, 60, 64}},  {3, 2, 41, {57, 59, 60, 64}},  {5, 2, 40, {55, 59, 62, 66}},
      {7, 2, 33, {54, 57, 62, 64}},  {9, 2, 33, {55, 59, 60, 64}},  {11, 2, 41, {55, 57, 60, 64}},
      {13, 2, 35, {55, 57, 62, 66}}, {15, 1, 40, {57, 59, 62, 64}}, {16, 1, 40, {55, 59, 62, 64}},
      {17, 2, 41, {57, 59, 60, 64}}};
  PadVoice pad{&pad_dark, &pad_bright, 3.0, 4.0, 6.0, 3, 0.7, 9.0};
  PadVoice bass{&bass_table, &bass_table, 1.5, 3.0, 2.0, 2, 0.1, 11.0};
  play_chords(s, m, chords, pad, bass, rng);

  // No length is stored, because a struck note decays by itself.
  struct Strike {
    double bar, beat;
    int midi;
  };
  const std::vector<Strike> motif = {
      {1, 2, 76},  {1, 3, 81},  {1, 4.5, 83}, {3, 1, 84},  {3, 3.5, 83}, {4, 2, 76},  {5, 3, 74},
      {5, 4, 76},  {6, 1, 79},  {7, 2, 78},   {7, 3, 76},  {7, 4, 74},   {8, 1, 76},  {10, 1, 69},
      {10, 2, 71}, {10, 3, 72}, {11, 1, 76},  {12, 1, 79}, {12, 2, 81},  {13, 1, 83}, {13, 2, 86},
      {15, 1, 81}, {15, 3, 79}, {16, 1, 76},  {17, 2, 71}, {17, 3, 72},  {17, 4, 76}};
  const auto glass = glass_partials();
  for (const auto& k : motif)
    modal_note(s.bells, m.at(k.bar, k.beat) + rng.range(-0.01, 0.01), k.midi, rng.range(0.8, 1.0),
               rng.range(-0.25, 0.25), glass, 0.008, 0.2, rng);

  // The two drones are seven semitones apart, an open fifth on A and E under the whole loop.
  drone(s.air, 45, 1.0, -0.1, drone_table, 2, rng);
  drone(s.air, 52, 0.6, 0.1, drone_table, 3, rng);
  wind(s.air, 650.0, 0.8, 2.0, 3, rng);

  // Nothing plays into s.lead in this theme, so the echoes come from the bells alone.
  return mix(s, m, {-20.0, -23.0, -80.0, -21.0, -31.0, 0.75, 0.5, -24.0, 7.0, 1.8, 4500.0, 0.05, -20.0});
}

// F major, a little faster and close: a warm singing line over a harp and
// full pads, with a minor plagal turn before the last cadence comes home.
LoopBuffer ending_theme() {
  const Meter m{72.0, 24};
  Rng rng(0x656e64);
  Stems s(m.frames());
  const Wavetable pad_dark(spectrum(8, 1.8)), pad_bright(spectrum(14, 1.1, 0.8));
  const Wavetable bass_table({1.0, 0.4, 0.15, 0.05});
  const Wavetable warm(spectrum(12, 1.3, 0.7));

  const std::vector<Chord> chords = {
      {1, 2, 41, {57, 60, 65, 67}},  {3, 2, 40, {55, 60, 64, 67}},  {5, 2, 38, {57, 60, 62, 65}},
      {7, 2, 34, {53, 57, 58, 62}},  {9, 2, 45, {53, 57, 60, 65}},  {11, 2, 43, {53, 57, 58, 62}},
      {13, 2, 34, {58, 60, 62, 65}}, {15, 1, 36, {55, 58, 60, 65}}, {16, 1, 36, {55, 58, 60, 64}},
      {17, 2, 38, {57, 60, 64, 65}}, {19, 1, 34, {57, 58, 62, 65}}, {20, 1, 34, {55, 58, 61, 65}},
      {21, 1, 36, {55, 58, 60, 65}}, {22, 1, 36, {55, 58, 60, 64}}, {23, 2, 41, {57, 60, 65, 67}}};
  PadVoice pad{&pad_dark, &pad_bright, 2.0, 3.0, 8.0, 3, 0.6, 6.0};
  PadVoice bass{&bass_table, &bass_table, 0.8, 2.0, 3.0, 2, 0.1, 8.0};
  play_chords(s, m, chords, pad, bass, rng);

  const std::vector<Note> melody = {
      {1, 1, 2, 72},    {1, 3, 1, 69},   {1, 4, 1, 72},   {2, 1, 3, 77},   {2, 4, 1, 76},   {3, 1, 2, 74},
      {3, 3, 2, 72},    {4, 1, 3, 67},   {5, 1, 1.5, 69}, {5, 2.5, 0.5, 70}, {5, 3, 2, 72}, {6, 1, 2, 74},
      {6, 3, 2, 77},    {7, 1, 2, 74},   {7, 3, 1, 72},   {7, 4, 1, 70},   {8, 1, 3, 69},   {9, 1, 1, 72},
      {9, 2, 1, 77},    {9, 3, 2, 81},   {10, 1, 2, 79},  {10, 3, 2, 77},  {11, 1, 2, 74},  {11, 3, 1, 77},
      {11, 4, 1, 79},   {12, 1, 3, 81},  {13, 1, 2, 82},  {13, 3, 1, 81},  {13, 4, 1, 77},  {14, 1, 3, 74},
      {15, 1, 2, 72},   {15, 3, 2, 77},  {16, 1, 3, 76},  {16, 4, 1, 79},  {17, 1, 2, 77},  {17, 3, 1, 76},
      {17, 4, 1, 74},   {18, 1, 3, 69},  {19, 1, 2, 74},  {19, 3, 2, 77},  {20, 1, 3, 73},  {21, 1, 2, 72},
      {21, 3, 1, 70},   {21, 4, 1, 67},  {22, 1, 2, 67},  {22, 3, 2, 76},  {23, 1, 5, 77}};
  LeadVoice singer{&warm, 0.25, 0.9, 14.0, 5.0, 0.3, 0.015, 1.5, 3.5};
  play_melody(s.lead, m, melody, singer, rng);

  // Harp: up through the chord in its first bar, back down in its second.
  const auto harp = harp_partials(3.0);
  const double steps[] = {1.0, 1.5, 2.0, 3.0, 3.5, 4.0};
  for (const auto& c : chords) {
    // Six tones to match the six steps: the first chord gives 53, 57, 60, 65, 67, 72. Chords here
    // must have four pad notes.
    std::vector<int> tones = {c.bass + 12, c.pad[0], c.pad[1], c.pad[2], c.pad[3], c.pad[1] + 12};
    for (int b = 0; b < c.bars; ++b) {
      int bar = c.bar + b;
      // Tied to this score, whose last chord starts at bar 23; move it if the bars change. Bars 23
      // and 24 then get one note each, 53 and 72.
      bool last = bar >= 23;  // the final chord just rings
      for (int k = 0; k < 6; ++k) {
        if (last && k > 0) break;
        // b counts bars within the chord, so a one-bar chord only runs upwards.
        int tone = (b % 2 == 0) ? tones[k] : tones[5 - k];
        double vel = (k == 0 ? 1.0 : 0.7) * rng.range(0.85, 1.0);
        modal_note(s.bells, m.at(bar, steps[k]) + rng.range(-0.008, 0.008), tone, vel, -0.3 + 0.12 * k, harp,
                   0.005, 0.1, rng);
      }
    }
  }

  drone(s.air, 41, 1.0, 0.0, pad_dark, 4, rng);

  return mix(s, m, {-19.0, -22.0, -19.5, -25.0, -38.0, 0.5, 0.3, -30.0, 4.5, 1.3, 6000.0, 0.025, -21.0});
}

}  // namespace musicgen
