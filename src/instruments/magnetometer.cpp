/*
 * Turns the walk into evenly spaced field samples, records one bell as a reference profile and
 * recognises later crossings by comparing them with the saved profiles. The sampling class feeds
 * each reading to the recording and the comparison; the library class judges them in
 * finish_recording and compare_sample. Recording and comparing exclude one another, and
 * restart_comparison decides whether comparing may run. bells_ holds one entry per sample in the
 * same order, so refresh_bells must follow a change to samples_. The saved form holds the samples
 * and the selection, not the state of the walk.
 */
#include "instruments/magnetometer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/key_hints.hpp"
#include "core/translation.hpp"
#include "platform/text.hpp"
#include "progress/section_fields.hpp"

namespace instruments {

namespace {

// A bell passed more than this many samples (2 m) before the key press does
// not count for the recording.
constexpr int TRIGGER_SLACK_SAMPLES = 8;
// Samples kept on either side of the recorded bell.
constexpr int PROFILE_MARGIN = 4;
constexpr double RECORDING_NOTICE_SECONDS = 7.0;
constexpr double FULL_NOTICE_SECONDS = 6.0;
constexpr double SAVED_NOTICE_SECONDS = 5.0;
// Added to the clock this gives an end time that is never reached, so such a notice stays until it
// is replaced or cleared.
constexpr double FOREVER = std::numeric_limits<double>::infinity();
constexpr std::size_t MAX_NAME_LENGTH = 100;
constexpr double MAX_READING = 1000.0;

void push_capped(std::deque<double>& buffer, double value, std::size_t cap) {
  buffer.push_back(value);
  while (buffer.size() > cap) buffer.pop_front();
}

// Written into saves as part of the name and recognised again by shown_sample_name, so a change
// here would leave default names from older saves untranslated. The trailing space belongs to the
// prefix.
constexpr std::string_view DEFAULT_NAME = "Аномалия ";

}  // namespace

std::string default_sample_name(int id) { return std::string(DEFAULT_NAME) + std::to_string(id); }

std::string shown_sample_name(const std::string& name) {
  // The cap on the offset keeps substr from throwing on names shorter than the prefix. Only digits
  // after the prefix make a default name: "Аномалия 12" is translated, "Аномалия 12a" is shown as
  // it stands.
  const std::string_view number = std::string_view(name).substr(std::min(name.size(), DEFAULT_NAME.size()));
  const bool numbered = name.starts_with(DEFAULT_NAME) && !number.empty() &&
                        number.find_first_not_of("0123456789") == std::string_view::npos;
  return numbered ? text::fill(text::tr("Аномалия {number}"), {{"number", number}}) : name;
}

const char* state_name(MagnetometerState state) {
  switch (state) {
    case MagnetometerState::Idle: return "idle";
    case MagnetometerState::Recording: return "recording";
    case MagnetometerState::Collecting: return "collecting";
    case MagnetometerState::Candidate: return "candidate";
    case MagnetometerState::Recognized: return "recognized";
    case MagnetometerState::Ambiguous: return "ambiguous";
    case MagnetometerState::NoMatch: return "no_match";
    case MagnetometerState::InvalidReference: return "invalid_reference";
    case MagnetometerState::Duplicate: return "duplicate";
  }
  return "idle";
}

// ---------------------------------------------------------------- sampling

SingleBellMagnetometer::SingleBellMagnetometer(Clock clock) : clock_(std::move(clock)) {}

// Forgets everything gathered on the walk, so no bell can span the jump from the old position to
// the new one. The reading is taken at once, which makes value_ fit the new position before the
// first step.
void SingleBellMagnetometer::sync(Vec2 position) {
  history_.clear();
  compare_history_.clear();
  recording_ = false;
  comparing_ = false;
  pending_.clear();
  pending_position_.reset();
  recording_trigger_ = 0;
  remainder_ = 0.0;
  sample_counter_ = 0;
  streak_ = 0;
  candidate_key_.reset();
  candidate_tick_ = -1;
  processed_keys_.clear();
  hold_until_.reset();
  match_.reset();
  notice_.clear();
  notice_hint_.clear();
  notice_until_ = 0.0;
  state_ = MagnetometerState::Idle;
  value_ = field().strength(position);
}

void SingleBellMagnetometer::update(Vec2 actual_delta, Vec2 position) {
  // Comes before the early return below, so a held result also runs out while the player stands
  // still.
  expire_hold();
  value_ = field().strength(position);
  const double length = std::sqrt(actual_delta.x * actual_delta.x + actual_delta.y * actual_delta.y);
  // Standing still adds no samples, and the loop below divides by this length.
  if (length <= 1e-12) return;
  // Samples fall every 0.25 m of the walk, wherever the frames split it.
  const Vec2 start = position - actual_delta;
  // remainder_ is the distance walked since the last sample. With 0.10 m left over and a move of
  // 0.40 m, samples fall 0.15 m and 0.40 m along it, and the new remainder is 0.
  for (double along = SAMPLE_DISTANCE - remainder_; along <= length + 1e-10; along += SAMPLE_DISTANCE)
    take_sample(field().strength(start + actual_delta * (along / length)));
  remainder_ = std::fmod(remainder_ + length, SAMPLE_DISTANCE);
  // Rounding can leave a remainder a hair under a full step. Unless it counts as zero, the next
  // move would sample almost the same point again.
  if (remainder_ < 1e-9 || remainder_ > SAMPLE_DISTANCE - 1e-9) remainder_ = 0.0;
}

void SingleBellMagnetometer::take_sample(double reading) {
  // Counted before anything else, because compare_sample takes sample_counter_ as the index of the
  // newest reading in the window.
  ++sample_counter_;
  push_capped(history_, reading, HISTORY_LENGTH);
  if (recording_) {
    pending_.push_back(reading);
    // A full recording ends itself. finish_recording may switch the comparison on, in which case
    // this same reading also becomes the first of the new window.
    if (pending_.size() >= MAX_REFERENCE) finish_recording();
  }
  if (comparing_) {
    push_capped(compare_history_, reading, COMPARE_LENGTH);
    compare_sample();
  }
}

void SingleBellMagnetometer::start_recording(Vec2 estimated_position) {
  stop_comparison();
  notice_.clear();
  notice_hint_.clear();
  // The recording begins with samples from before the key press, so a bell whose climb had already
  // started can still be captured whole.
  const std::size_t take = std::min(PREBUFFER_SAMPLES, history_.size());
  pending_.assign(history_.end() - static_cast<std::ptrdiff_t>(take), history_.end());
  // With no history yet the current reading fills in, so that size() - 1 below cannot wrap around.
  if (pending_.empty()) pending_.push_back(value_);
  // Index of the last sample taken before the key press: 30 samples from the history put it at 29.
  // finish_recording uses it to tell which bells belong to this recording.
  recording_trigger_ = pending_.size() - 1;
  pending_position_ = estimated_position;
  recording_ = true;
  state_ = MagnetometerState::Recording;
}

void SingleBellMagnetometer::show_notice(std::string title, std::string hint, double seconds) {
  notice_ = std::move(title);
  notice_hint_ = std::move(hint);
  notice_until_ = clock_() + seconds;
}

void SingleBellMagnetometer::stop_comparison() {
  comparing_ = false;
  compare_history_.clear();
  match_.reset();
  hold_until_.reset();
}

bool SingleBellMagnetometer::holding() const {
  return hold_until_ && (state_ == MagnetometerState::Recognized || state_ == MagnetometerState::Ambiguous);
}

// Ends a held result once its time is up. The state returns to Collecting if the comparison is
// still running, otherwise to Idle; other states are left alone.
void SingleBellMagnetometer::expire_hold() {
  if (!hold_until_ || clock_() < *hold_until_) return;
  hold_until_.reset();
  if (state_ == MagnetometerState::Recognized || state_ == MagnetometerState::Ambiguous) {
    state_ = comparing_ ? MagnetometerState::Collecting : MagnetometerState::Idle;
    match_.reset();
  }
}

// ---------------------------------------------------------------- library

Magnetometer::Magnetometer(Clock clock) : SingleBellMagnetometer(std::move(clock)) {}

// The base call clears recording_ and the pending duplicate goes next, because restart_comparison
// reads both to decide whether comparing may run. The saved samples and the selection survive.
void Magnetometer::sync(Vec2 position) {
  SingleBellMagnetometer::sync(position);
  duplicate_pending_.reset();
  result_name_.clear();
  apply_selection();
  restart_comparison();
}

void Magnetometer::update(Vec2 actual_delta, Vec2 position) {
  // The comparison starts by itself as soon as there is a sample and neither a recording nor a
  // duplicate question stands in the way. Doing it before the base update lets this move's samples
  // enter the new window.
  if (!samples_.empty() && !recording_ && !duplicate_pending_ && !comparing_) restart_comparison();
  SingleBellMagnetometer::update(actual_delta, position);
}

// One command with three meanings, tested in this order: it ends a running recording, answers a
// pending duplicate question by keeping the profile, or starts a new recording.
void Magnetometer::toggle_recording(Vec2 estimated_position) {
  if (recording_) {
    finish_recording();
    return;
  }
  if (duplicate_pending_) {
    // The profile is moved out and the question cleared before append_sample, whose
    // restart_comparison would otherwise still see a pending duplicate and stay idle.
    MagnetometerSample kept = std::move(*duplicate_pending_);
    duplicate_pending_.reset();
    append_sample(std::move(kept.reference), kept.estimated_position);
    return;
  }
  // Refused before the walk begins, so the player does not record a bell that could not be stored.
  if (samples_.size() >= MAX_SAVED) {
    show_notice(text::tr("Память образцов заполнена"),
                text::fill(text::tr("Достигнут лимит: {count}. Записи не перезаписаны."),
                           {{"count", std::to_string(MAX_SAVED)}}),
                FULL_NOTICE_SECONDS);
    return;
  }
  start_recording(estimated_position);
}

void Magnetometer::finish_recording() {
  // Cleared first, since the refusals and append_sample all end in restart_comparison, which does
  // not compare while recording_ is set.
  recording_ = false;
  const std::vector<double> recorded = std::move(pending_);
  pending_.clear();
  if (recorded.size() < MIN_REFERENCE) {
    fail_recording(text::tr("Запись слишком короткая"),
                   key_hints::with_key(text::tr("{key} — повторить запись и пройти дальше."), "magnetometer_record"));
    return;
  }
  const auto [low, high] = std::minmax_element(recorded.begin(), recorded.end());
  // Smoothing cannot widen the spread, so analyse would find no bell here anyway; the early test
  // gives the player a more exact hint.
  if (*high - *low < MIN_SPREAD) {
    fail_recording(text::tr("В записи мало изменений поля"), text::tr("Попробуйте пройти ближе к отклику."));
    return;
  }
  // Only a bell crossed around the key press counts, not one passed before it.
  const auto trigger = static_cast<int>(recording_trigger_);
  // With the trigger at sample 40, a bell that peaks at 32 and has its right edge at 40 or later
  // counts; one that peaks at 31 does not. Bells after the trigger count as well.
  std::vector<BellDescriptor> kept;
  for (auto& bell : analyse(recorded, SAMPLE_DISTANCE, MIN_SPREAD))
    if (bell.right >= trigger && bell.peak >= trigger - TRIGGER_SLACK_SAMPLES) kept.push_back(std::move(bell));
  if (kept.size() > 1) {
    fail_recording(text::tr("В записи несколько пиков"), text::tr("Запишите один отдельный подъём и спад."));
    return;
  }
  if (kept.empty()) {
    fail_recording(text::tr("Нет полного подъёма и спада"),
                   key_hints::with_key(text::tr("{key} — повторить; начните до пика и завершите после снижения поля."),
                                       "magnetometer_record"));
    return;
  }
  const auto n = static_cast<int>(recorded.size());
  // Cuts the recording to the bell and its margin, clamped to the samples there are: with 60
  // samples and edges at 2 and 30 the profile runs from 0 to 34, 35 readings in all.
  const int from = std::max(0, kept.front().left - PROFILE_MARGIN);
  const int to = std::min(n - 1, kept.front().right + PROFILE_MARGIN);
  std::vector<double> profile(recorded.begin() + from, recorded.begin() + to + 1);
  // read_profile refuses a profile shorter than MIN_REFERENCE, so a short cut would make the save
  // unreadable. The whole recording has already passed that length test.
  if (profile.size() < MIN_REFERENCE) profile = recorded;

  // Does the new profile resemble what the library already holds?
  std::vector<std::string> alike;
  // The cut profile is analysed again because the baseline is the lowest value of the window and
  // may have changed with the cut. The saved samples were analysed from their stored profiles too,
  // so like is compared with like.
  const auto observed = analyse(profile, SAMPLE_DISTANCE, MIN_SPREAD);
  if (!observed.empty())
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      if (!bells_[i]) continue;
      const auto score = similarity(*bells_[i], observed.front());
      if (score && score->score >= DUPLICATE_SCORE) alike.push_back(shown_sample_name(samples_[i].name));
    }
  apply_selection();
  if (!alike.empty()) {
    // The ID and name are left blank; append_sample assigns both if the player keeps the profile.
    duplicate_pending_ = MagnetometerSample{0, "", std::move(profile), pending_position_};
    stop_comparison();
    state_ = MagnetometerState::Duplicate;
    std::string names;
    for (const auto& name : alike) names += (names.empty() ? "" : ", ") + name;
    show_notice(text::fill(text::tr("Запись похожа на: {names}"), {{"names", names}}),
                text::fill(text::tr("{record} — сохранить отдельно; {next} — не добавлять."),
                           {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}}),
                FOREVER);
    return;
  }
  // A profile that no longer analyses into a bell on its own is still kept:
  // the comparison skips it and says so ("invalid_reference").
  append_sample(std::move(profile), pending_position_);
}

// Shared end of the refused recordings. The library is not touched, and restart_comparison sets
// the final state from the samples already saved: Idle remains only if there are none.
void Magnetometer::fail_recording(const std::string& title, const std::string& hint) {
  show_notice(title, hint + " " + text::tr("Прежний образец не изменён."), RECORDING_NOTICE_SECONDS);
  state_ = MagnetometerState::Idle;
  pending_.clear();
  restart_comparison();
}

void Magnetometer::append_sample(std::vector<double> profile, std::optional<Vec2> estimated_position) {
  if (samples_.size() >= MAX_SAVED) {
    show_notice(text::tr("Память образцов заполнена"), text::tr("Сохранённые образцы не изменены."), FULL_NOTICE_SECONDS);
    restart_comparison();
    return;
  }
  // One above the highest ID in use: with 1, 2 and 5 saved the next is 6, and an empty library
  // starts at 1.
  int next_id = 1;
  for (const auto& sample : samples_) next_id = std::max(next_id, sample.id + 1);
  samples_.push_back({next_id, default_sample_name(next_id), std::move(profile), estimated_position});
  // Must precede restart_comparison, which looks through bells_ for a usable sample, and the next
  // comparison, which indexes bells_ by sample.
  refresh_bells();
  selected_id_ = next_id;
  apply_selection();
  show_notice(text::fill(text::tr("{name} сохранена"), {{"name", shown_sample_name(samples_.back().name)}}),
              key_hints::with_key(text::tr("Сравнение автоматическое. {key} — посмотреть другие образцы."), "magnetometer_next"),
              SAVED_NOTICE_SECONDS);
  restart_comparison();
}

// Never switches the comparison off: it empties the window and starts over. During a recording or
// an open duplicate question it does nothing, as a restart would overwrite their state.
void Magnetometer::toggle_comparing() {
  if (recording_ || duplicate_pending_) return;
  restart_comparison();
}

void Magnetometer::cycle_reference() {
  if (recording_) return;
  // While a duplicate question is open this command answers it: the new profile is dropped and the
  // selection stays where it was.
  if (duplicate_pending_) {
    duplicate_pending_.reset();
    show_notice(text::tr("Похожая запись не добавлена"), text::tr("Сохранённые образцы не изменены."), SAVED_NOTICE_SECONDS);
    restart_comparison();
    return;
  }
  if (samples_.empty()) return;
  const auto at = std::find_if(samples_.begin(), samples_.end(),
                               [&](const MagnetometerSample& s) { return selected_id_ && s.id == *selected_id_; });
  // With samples 1, 4 and 7 and 7 selected, the next is 1. An unset or unknown selection also
  // leads to the first sample, which exists because of the empty test above.
  const auto next = (at == samples_.end() || at + 1 == samples_.end()) ? samples_.begin() : at + 1;
  selected_id_ = next->id;
  apply_selection();
  // The overlay was fitted to the bell of the recognised sample and would not line up with another
  // reference.
  match_.reset();
}

// Starts the comparison with an empty window, so bells crossed earlier are not judged again.
// Callers must have settled samples_, bells_, recording_ and duplicate_pending_ first, since the
// new state is derived from them.
void Magnetometer::restart_comparison() {
  compare_history_.clear();
  match_.reset();
  processed_keys_.clear();
  candidate_key_.reset();
  candidate_tick_ = -1;
  streak_ = 0;
  hold_until_.reset();
  result_name_.clear();
  comparing_ = !samples_.empty() && !recording_ && !duplicate_pending_;
  if (!comparing_)
    state_ = MagnetometerState::Idle;
  else
    state_ = has_usable_sample() ? MagnetometerState::Collecting : MagnetometerState::InvalidReference;
}

// Copies the selected sample into the reference fields, so it has to run after a change of
// selected_id_ or samples_. An unset or unknown ID clears them.
void Magnetometer::apply_selection() {
  const auto at = std::find_if(samples_.begin(), samples_.end(),
                               [&](const MagnetometerSample& s) { return selected_id_ && s.id == *selected_id_; });
  if (at == samples_.end()) {
    reference_.clear();
    reference_name_.clear();
    reference_position_.reset();
    return;
  }
  reference_ = at->reference;
  reference_name_ = at->name;
  reference_position_ = at->estimated_position;
}

void Magnetometer::refresh_bells() {
  bells_.clear();
  for (const auto& sample : samples_) {
    auto found = analyse(sample.reference, SAMPLE_DISTANCE, MIN_SPREAD);
    // A profile without exactly one bell still gets an empty entry, which keeps bells_[i] matched
    // to samples_[i].
    bells_.push_back(found.size() == 1 ? std::optional<BellDescriptor>(std::move(found.front())) : std::nullopt);
  }
}

bool Magnetometer::has_usable_sample() const {
  return std::any_of(bells_.begin(), bells_.end(), [](const auto& bell) { return bell.has_value(); });
}

// ---------------------------------------------------------------- recognition

void Magnetometer::compare_sample() {
  expire_hold();
  if (holding()) return;  // a held result lets samples only enter the window
  if (!has_usable_sample()) {
    state_ = MagnetometerState::InvalidReference;
    match_.reset();
    return;
  }
  const std::vector<double> window(compare_history_.begin(), compare_history_.end());
  // A bell's key is its absolute sample index, so it stays put as the window slides.
  const std::int64_t origin = sample_counter_ - static_cast<std::int64_t>(window.size()) + 1;
  // Keys below the origin have slid out of the window and cannot turn up again, so dropping them
  // keeps the set small.
  processed_keys_.erase(processed_keys_.begin(), processed_keys_.lower_bound(origin));
  std::vector<BellDescriptor> bells;
  // Bells already judged are skipped; otherwise one crossing would be reported again for as long
  // as it stays in the window.
  for (auto& bell : analyse(window, SAMPLE_DISTANCE, MIN_SPREAD))
    if (!processed_keys_.count(origin + bell.peak)) bells.push_back(std::move(bell));
  // Without a new bell a NoMatch verdict stays on show and a Candidate is not dropped.
  if (bells.empty()) {
    if (state_ != MagnetometerState::Candidate && state_ != MagnetometerState::NoMatch)
      state_ = MagnetometerState::Collecting;
    return;
  }
  // analyse returns bells in the order of their peaks, so the last one is the newest crossing.
  const BellDescriptor& observed = bells.back();
  // With sample_counter_ at 500 and 120 samples in the window the origin is 381, and a peak at
  // index 60 gets key 441. One sample later, if the window is full, the peak sits at 59 from
  // origin 382: again 441.
  const std::int64_t key = origin + observed.peak;

  struct Scored {
    std::size_t index;
    BellMatch match;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    if (!bells_[i]) continue;
    const auto match = similarity(*bells_[i], observed);
    if (match && match->score >= RECOGNITION_SCORE) scored.push_back({i, *match});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.match.score > b.match.score; });
  if (scored.empty()) {
    // A bell that resembles no sample is settled at once; only a match has to be confirmed over
    // several samples.
    processed_keys_.insert(key);
    state_ = MagnetometerState::NoMatch;
    match_.reset();
    candidate_key_.reset();
    streak_ = 0;
    return;
  }
  const bool ambiguous = scored.size() > 1 && scored[0].match.score - scored[1].match.score < AMBIGUITY_GAP;
  // The decision pairs the bell with the sample it matched. 0 can stand for an ambiguous result
  // because sample IDs start at 1.
  const std::pair<std::int64_t, int> decision{key, ambiguous ? 0 : samples_[scored[0].index].id};
  // New samples can lower the window's baseline and so alter the bell and its scores. A different
  // bell or a different best sample therefore starts the count again.
  if (candidate_key_ != decision) {
    candidate_key_ = decision;
    streak_ = 0;
  }
  if (candidate_tick_ != sample_counter_) {
    ++streak_;
    candidate_tick_ = sample_counter_;
  }
  state_ = MagnetometerState::Candidate;
  match_.reset();
  if (streak_ < CONFIRM_SAMPLES) return;

  // Marked as judged now, so the same bell is not recognised a second time when the hold ends
  // while it is still in the window.
  processed_keys_.insert(key);
  hold_until_ = clock_() + HOLD_SECONDS;
  if (ambiguous) {
    state_ = MagnetometerState::Ambiguous;
    result_name_.clear();
    return;
  }
  const std::size_t best = scored[0].index;
  // Recognition moves the selection to the matched sample, so that the reference fields belong to
  // the same profile as the overlay.
  selected_id_ = samples_[best].id;
  apply_selection();
  const BellDescriptor& reference = *bells_[best];
  std::vector<double> values = observed.values;
  if (scored[0].match.reversed_overlay) std::reverse(values.begin(), values.end());
  // The observed bell is turned round if it was crossed the other way, then stretched to the
  // reference's own sample count: edges at 4 and 24 need 21 points.
  match_ = BellOverlay{reference.left, reference.right, resample(values, reference.right - reference.left + 1)};
  state_ = MagnetometerState::Recognized;
  result_name_ = samples_[best].name;
}

// ---------------------------------------------------------------- saved form

platform::Json Magnetometer::to_data() const {
  platform::Json samples = platform::Json::array();
  for (const auto& sample : samples_) {
    platform::Json item = platform::Json::object();
    item["id"] = sample.id;
    item["name"] = sample.name;
    item["reference"] = sample.reference;
    item["estimated_position"] = sample.estimated_position
                                     ? platform::Json::array({sample.estimated_position->x, sample.estimated_position->y})
                                     : platform::Json(nullptr);
    samples.push_back(std::move(item));
  }
  platform::Json out = platform::Json::object();
  out["version"] = 2;
  // from_data refuses a library that has samples but no valid selected ID. append_sample upholds
  // this by selecting the sample it adds.
  out["selected_id"] = selected_id_ ? platform::Json(*selected_id_) : platform::Json(nullptr);
  out["samples"] = std::move(samples);
  return out;
}

namespace {

using progress::SectionError;

struct Profile {
  std::string name;
  std::vector<double> reference;
  std::optional<Vec2> estimated_position;
};

// A single recorded profile, the whole section of the earliest saves and each
// item of a library. Library items are written without a `version`, so there
// it may be absent.
Profile read_profile(const platform::Json& data, bool version_optional) {
  // For anything but an object this is end(), so the version is not read and the test below
  // refuses the data.
  const auto version = data.is_object() ? data.find("version") : data.end();
  const bool version_ok = version == data.end() ? version_optional
                                                : version->is_number_integer() && version->get<std::int64_t>() == 1;
  if (!data.is_object() || !version_ok) throw SectionError("Некорректный раздел магнитометра");
  Profile out;
  const auto reference = data.find("reference");
  if (reference == data.end() || !reference->is_array() || reference->size() > SingleBellMagnetometer::MAX_REFERENCE)
    throw SectionError("Некорректный магнитный профиль");
  // An empty profile passes here and the caller decides: the single-profile form takes it as no
  // sample, the library form refuses it.
  if (!reference->empty() && reference->size() < SingleBellMagnetometer::MIN_REFERENCE)
    throw SectionError("Магнитный профиль слишком короткий");
  for (const auto& value : *reference) {
    if (!value.is_number()) throw SectionError("Некорректные измерения магнитного поля");
    const double reading = value.get<double>();
    // isfinite is needed because NaN would slip through both range tests, every such comparison
    // with it being false. 0 and 1000 themselves are allowed.
    if (!std::isfinite(reading) || reading < 0.0 || reading > MAX_READING)
      throw SectionError("Некорректные измерения магнитного поля");
    out.reference.push_back(reading);
  }
  if (const auto name = data.find("name"); name != data.end()) {
    if (!name->is_string() || platform::utf8_length(name->get_ref<const std::string&>()) > MAX_NAME_LENGTH)
      throw SectionError("Некорректное имя магнитного профиля");
    out.name = name->get<std::string>();
  }
  if (const auto position = data.find("estimated_position"); position != data.end() && !position->is_null()) {
    // The error from read_point is replaced by one that names the field at fault.
    try {
      out.estimated_position = progress::read_point(*position, "");
    } catch (const SectionError&) {
      throw SectionError("Некорректная оценка положения ориентира");
    }
  }
  return out;
}

}  // namespace

// Builds the library in a local object, so a SectionError leaves the caller with no half-read
// result. Null data gives an empty library. Both the single-profile form and the library form are
// read, while to_data writes only the latter.
Magnetometer Magnetometer::from_data(const platform::Json& data, Clock clock) {
  Magnetometer out(std::move(clock));
  if (data.is_null()) return out;
  const auto version = data.is_object() ? data.find("version") : data.end();
  if (version == data.end() || !version->is_number_integer())
    throw SectionError("Некорректная библиотека магнитометра");
  const auto number = version->get<std::int64_t>();
  if (number != 1 && number != 2) throw SectionError("Неизвестная версия библиотеки магнитометра");

  if (number == 1) {
    Profile profile = read_profile(data, false);
    if (!profile.reference.empty()) {
      // The single profile becomes sample 1, with the default name if its own is missing or blank.
      out.samples_.push_back({1, platform::is_blank(profile.name) ? default_sample_name(1) : profile.name,
                              std::move(profile.reference), profile.estimated_position});
      out.selected_id_ = 1;
    }
  } else {
    const auto samples = data.find("samples");
    if (samples == data.end() || !samples->is_array() || samples->size() > MAX_SAVED)
      throw SectionError("Некорректное число магнитных образцов");
    std::unordered_set<std::int64_t> ids;
    for (const auto& item : *samples) {
      if (!item.is_object()) throw SectionError("Некорректный образец");
      const auto id = item.find("id");
      // The type test comes before the reads, and the upper bound makes the later cast to int
      // lossless. insert runs last and reports a repeated ID by returning false.
      if (id == item.end() || !id->is_number_integer() || id->get<std::int64_t>() < 1 ||
          id->get<std::int64_t>() > std::numeric_limits<int>::max() || !ids.insert(id->get<std::int64_t>()).second)
        throw SectionError("Некорректный или повторяющийся ID образца");
      Profile profile = read_profile(item, true);
      if (profile.reference.empty() || platform::is_blank(profile.name))
        throw SectionError("Пустой магнитный образец");
      out.samples_.push_back({static_cast<int>(id->get<std::int64_t>()), std::move(profile.name),
                              std::move(profile.reference), profile.estimated_position});
    }
    const auto selected = data.find("selected_id");
    if (!out.samples_.empty()) {
      if (selected == data.end() || !selected->is_number_integer() || !ids.count(selected->get<std::int64_t>()))
        throw SectionError("Некорректный выбранный образец");
      out.selected_id_ = static_cast<int>(selected->get<std::int64_t>());
    } else if (selected != data.end() && !selected->is_null()) {
      throw SectionError("Выбранный образец отсутствует");
    }
  }
  // Bells are not saved but worked out again from the profiles; has_usable_sample and the
  // comparison depend on them.
  out.refresh_bells();
  out.apply_selection();
  return out;
}

}  // namespace instruments
