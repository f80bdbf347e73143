#pragma once
// The magnetometer: the player's means of recognising places. It samples the
// field every 0.25 m of true walking, records anomaly profiles ("samples")
// on request (N to start, N to stop) into a library of at most twelve, and
// compares every later crossing with all of them. It never reports or corrects
// a position: a recognition only says "this looks like a place recorded
// before", and the player checks that against the hand-kept map.
//
// Two layers: SingleBellMagnetometer samples the field, keeps the histories,
// the recording in progress, the selected reference and the notices;
// Magnetometer adds the library, the duplicate question and the recognition.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "instruments/magnetic_bells.hpp"
#include "instruments/magnetic_field.hpp"
#include "platform/json.hpp"

namespace instruments {

// A new sample's name, "Аномалия 3", kept in Russian in saves; the name
// shown is in the language of the moment (a name the player gave stays).
std::string default_sample_name(int id);
std::string shown_sample_name(const std::string& name);

enum class MagnetometerState {
  Idle,
  Recording,
  Collecting,
  Candidate,
  Recognized,
  Ambiguous,
  NoMatch,
  InvalidReference,
  Duplicate,
};
// The state's name as the log shows it ("idle", "no_match", …).
const char* state_name(MagnetometerState state);

struct MagnetometerSample {
  int id = 0;  // ≥ 1, unique in a library
  std::string name;
  std::vector<double> reference;  // 16 to 160 readings
  std::optional<Vec2> estimated_position;

  friend bool operator==(const MagnetometerSample&, const MagnetometerSample&) = default;
};

// The last confirmed bell laid over the reference: the reference bell's edge
// indices and the observed raw bell (reversed when it was crossed the other
// way) resampled to the same number of points.
struct BellOverlay {
  int left = 0;
  int right = 0;
  std::vector<double> values;

  friend bool operator==(const BellOverlay&, const BellOverlay&) = default;
};

class SingleBellMagnetometer {
 public:
  static constexpr double SAMPLE_DISTANCE = 0.25;
  static constexpr std::size_t HISTORY_LENGTH = 160;  // about 40 m
  static constexpr std::size_t MIN_REFERENCE = 16;
  static constexpr std::size_t MAX_REFERENCE = 160;
  static constexpr std::size_t COMPARE_LENGTH = 160;
  static constexpr double MIN_SPREAD = 6.0;
  static constexpr int RECOGNITION_SCORE = 80;
  static constexpr int CONFIRM_SAMPLES = 4;
  static constexpr std::size_t PREBUFFER_SAMPLES = 24;  // 6 m before the key press
  static constexpr double HOLD_SECONDS = 4.0;

  using Clock = std::function<double()>;  // monotonic seconds of real time

  virtual ~SingleBellMagnetometer() = default;

  // Forgets everything transient and reads the field at the true position.
  virtual void sync(Vec2 position);
  // A true step of the player ending at `position`.
  virtual void update(Vec2 actual_delta, Vec2 position);
  virtual void toggle_recording(Vec2 estimated_position) = 0;
  virtual void finish_recording() = 0;

  double value() const { return value_; }
  const std::deque<double>& history() const { return history_; }
  bool recording() const { return recording_; }
  bool comparing() const { return comparing_; }
  const std::vector<double>& pending() const { return pending_; }
  const std::vector<double>& reference() const { return reference_; }
  const std::string& reference_name() const { return reference_name_; }
  const std::optional<Vec2>& reference_position() const { return reference_position_; }
  const std::optional<BellOverlay>& match() const { return match_; }
  MagnetometerState state() const { return state_; }
  const std::string& notice() const { return notice_; }
  const std::string& notice_hint() const { return notice_hint_; }
  // Whether the latest notice is still on show.
  bool notice_shown() const { return !notice_.empty() && clock_() < notice_until_; }
  std::int64_t sample_count() const { return sample_counter_; }
  double remainder() const { return remainder_; }

  static const MagneticField& field() {
    static const MagneticField instance;
    return instance;
  }

 protected:
  explicit SingleBellMagnetometer(Clock clock);
  SingleBellMagnetometer(const SingleBellMagnetometer&) = default;
  SingleBellMagnetometer(SingleBellMagnetometer&&) = default;
  SingleBellMagnetometer& operator=(const SingleBellMagnetometer&) = default;
  SingleBellMagnetometer& operator=(SingleBellMagnetometer&&) = default;

  // A new sample of the comparison window, while comparing.
  virtual void compare_sample() = 0;
  void take_sample(double reading);
  void start_recording(Vec2 estimated_position);
  void show_notice(std::string title, std::string hint, double seconds);
  void stop_comparison();
  // Ends a held result once its time is over.
  void expire_hold();
  bool holding() const;

  Clock clock_;
  double value_ = 0.0;
  std::deque<double> history_;
  std::deque<double> compare_history_;
  bool recording_ = false;
  bool comparing_ = false;
  std::vector<double> pending_;
  std::optional<Vec2> pending_position_;
  std::size_t recording_trigger_ = 0;
  double remainder_ = 0.0;
  std::int64_t sample_counter_ = 0;
  int streak_ = 0;
  std::optional<std::pair<std::int64_t, int>> candidate_key_;  // bell key, sample id (0: ambiguous)
  std::int64_t candidate_tick_ = -1;
  std::set<std::int64_t> processed_keys_;
  std::optional<double> hold_until_;
  std::vector<double> reference_;
  std::string reference_name_;
  std::optional<Vec2> reference_position_;
  std::optional<BellOverlay> match_;
  MagnetometerState state_ = MagnetometerState::Idle;
  std::string notice_;
  std::string notice_hint_;
  double notice_until_ = 0.0;
};

class Magnetometer : public SingleBellMagnetometer {
 public:
  static constexpr std::size_t MAX_SAVED = 12;
  static constexpr int AMBIGUITY_GAP = 6;
  static constexpr int DUPLICATE_SCORE = 90;

  explicit Magnetometer(Clock clock);

  void sync(Vec2 position) override;
  void update(Vec2 actual_delta, Vec2 position) override;
  // N: starts a recording at the estimate, finishes the one running, or
  // saves a pending duplicate as a sample of its own.
  void toggle_recording(Vec2 estimated_position) override;
  void finish_recording() override;
  // B: starts the comparison afresh (it never switches it off).
  void toggle_comparing();
  // V: the next sample, or drops a pending duplicate.
  void cycle_reference();

  const std::vector<MagnetometerSample>& samples() const { return samples_; }
  std::optional<int> selected_id() const { return selected_id_; }
  const std::optional<MagnetometerSample>& duplicate_pending() const { return duplicate_pending_; }
  const std::string& result_name() const { return result_name_; }

  platform::Json to_data() const;
  // A new instrument from the saved section; null gives an empty one. Refuses
  // malformed data with the player-facing messages (progress::SectionError).
  // The caller synchronises it at the restored position.
  static Magnetometer from_data(const platform::Json& data, Clock clock);

 private:
  void compare_sample() override;
  void restart_comparison();
  void append_sample(std::vector<double> profile, std::optional<Vec2> estimated_position);
  void fail_recording(const std::string& title, const std::string& hint);
  void apply_selection();
  // The library changed: each sample's single bell is found once, not per comparison.
  void refresh_bells();
  bool has_usable_sample() const;

  std::vector<MagnetometerSample> samples_;
  std::vector<std::optional<BellDescriptor>> bells_;  // one per sample: its only bell, if it has exactly one
  std::optional<int> selected_id_;
  std::optional<MagnetometerSample> duplicate_pending_;
  std::string result_name_;
};

}  // namespace instruments
