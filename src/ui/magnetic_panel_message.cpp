#include "ui/magnetic_panel_message.hpp"

#include <cstdio>

#include "core/key_hints.hpp"
#include "core/translation.hpp"

namespace ui {

using instruments::MagnetometerState;

double span_metres(std::size_t count, double step) {
  return count > 1 ? static_cast<double>(count - 1) * step : 0.0;
}

PanelMessage panel_message(const instruments::Magnetometer& instrument) {
  char buffer[96];
  if (instrument.recording()) {
    std::snprintf(buffer, sizeof buffer, "Записываю образец: %.1f м",
                  span_metres(instrument.pending().size(), instruments::Magnetometer::SAMPLE_DISTANCE));
    return {buffer, key_hints::with_key(text::tr("Пройдите подъём и спад. {key} — завершить запись."), "magnetometer_record")};
  }
  if (instrument.duplicate_pending() || instrument.notice_shown())
    return {instrument.notice(), instrument.notice_hint()};
  switch (instrument.state()) {
    case MagnetometerState::Recognized:
      return {"Похоже на " + instrument.result_name(), "Сверьтесь со своей картой. Планшет не корректируется."};
    case MagnetometerState::Ambiguous:
      return {"Похожи несколько сохранённых образцов", "По этим измерениям место не определить."};
    case MagnetometerState::InvalidReference:
      return {"Нужен образец одного полного колокола", key_hints::with_key(text::tr("{key} — записать подъём и спад. Старые записи сохранены."), "magnetometer_record")};
    case MagnetometerState::Candidate: return {"Возможное совпадение", "Проверяю следующие измерения."};
    case MagnetometerState::NoMatch:
      return {"Знакомый образец не найден", text::fill(text::tr("{record} — запомнить новый участок; {next} — образцы."), {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}})};
    default: break;
  }
  if (!instrument.samples().empty()) {
    std::snprintf(buffer, sizeof buffer, "Автосравнение со всеми образцами: %zu", instrument.samples().size());
    return {buffer, text::fill(text::tr("Пройдите через отклик. {record} — запись; {next} — просмотр образцов."), {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}})};
  }
  return {"Образцов пока нет", key_hints::with_key(text::tr("{key} — записать аномалию при подходе к отклику."), "magnetometer_record")};
}

}  // namespace ui
