/*
 * Turns the magnetometer's situation into the words shown beside its graph, working from the
 * instrument alone and keeping nothing between calls. Checks run from most to least pressing and
 * the first that applies wins, so a recording hides a notice and a notice hides the comparison's
 * result. States without wording of their own fall through to a choice by whether samples exist.
 */
#include "ui/magnetic_panel_message.hpp"

#include <cstdio>

#include "core/key_hints.hpp"
#include "core/translation.hpp"

namespace ui {

using instruments::MagnetometerState;

// Counts the gaps between samples, not the samples: 5 at a 0.5 m step cover 2.0 m. The check for
// more than one also keeps the unsigned count - 1 from wrapping round on an empty recording.
double span_metres(std::size_t count, double step) {
  return count > 1 ? static_cast<double>(count - 1) * step : 0.0;
}

// Repeats the order of panel_message, so the two must change together: a state given its own text
// there needs a case here, or this would still answer true for it.
bool compares_with_all(const instruments::Magnetometer& instrument) {
  if (instrument.recording() || instrument.duplicate_pending() || instrument.notice_shown()) return false;
  switch (instrument.state()) {
    case MagnetometerState::Recognized:
    case MagnetometerState::Ambiguous:
    case MagnetometerState::InvalidReference:
    case MagnetometerState::Candidate:
    case MagnetometerState::NoMatch: return false;
    default: return !instrument.samples().empty();
  }
}

PanelMessage panel_message(const instruments::Magnetometer& instrument) {
  using text::tr;
  char buffer[32];
  if (instrument.recording()) {
    std::snprintf(buffer, sizeof buffer, "%.1f",
                  span_metres(instrument.pending().size(), instruments::Magnetometer::SAMPLE_DISTANCE));
    return {text::fill(tr("Записываю образец: {metres} м"), {{"metres", buffer}}),
            key_hints::with_key(tr("Пройдите подъём и спад. {key} — завершить запись."), "magnetometer_record")};
  }
  // The instrument words these two itself, so its text passes through unchanged.
  if (instrument.duplicate_pending() || instrument.notice_shown())
    return {instrument.notice(), instrument.notice_hint()};
  switch (instrument.state()) {
    case MagnetometerState::Recognized:
      return {text::fill(tr("Похоже на {name}"), {{"name", instruments::shown_sample_name(instrument.result_name())}}),
              tr("Сверьтесь со своей картой. Планшет не корректируется.")};
    case MagnetometerState::Ambiguous:
      return {tr("Похожи несколько сохранённых образцов"), tr("По этим измерениям место не определить.")};
    case MagnetometerState::InvalidReference:
      return {tr("Нужен образец одного полного колокола"),
              key_hints::with_key(tr("{key} — записать подъём и спад. Старые записи сохранены."), "magnetometer_record")};
    case MagnetometerState::Candidate: return {tr("Возможное совпадение"), tr("Проверяю следующие измерения.")};
    case MagnetometerState::NoMatch:
      return {tr("Знакомый образец не найден"),
              text::fill(tr("{record} — запомнить новый участок; {next} — образцы."),
                         {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}})};
    default: break;
  }
  // Reached only by states without a case above.
  if (!instrument.samples().empty()) {
    return {text::fill(tr("Автосравнение со всеми образцами: {count}"),
                       {{"count", std::to_string(instrument.samples().size())}}),
            text::fill(tr("Пройдите через отклик. {record} — запись; {next} — просмотр образцов."),
                       {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}})};
  }
  return {tr("Образцов пока нет"),
          key_hints::with_key(tr("{key} — записать аномалию при подходе к отклику."), "magnetometer_record")};
}

}  // namespace ui
