/*
 * Supplies the story's written texts: journal entries picked by place or by finished scene, the
 * text of a record gathered from the script, and the closing lines picked by the ending and the
 * story variables. Journal entries are returned in their Russian source, since the journal
 * translates when it is shown, while epilogue() returns lines already translated. Nothing here
 * changes the campaign or the journal; callers get values to add or show.
 */
#include "campaign/story_journal.hpp"

#include "campaign/campaign.hpp"
#include "campaign/script_nodes.hpp"
#include "core/translation.hpp"
#include "levels/level_format.hpp"

namespace campaign {

namespace {

constexpr const char* PLACES = "Места";
constexpr const char* FINDS = "Находки";
constexpr const char* RECORDS = "Записи";

// A variable missing from the map reads as 0, and looking it up does not insert it.
int value(const dialogue::StoryVariables& variables, const char* name) {
  const auto it = variables.find(name);
  return it == variables.end() ? 0 : it->second;
}

}  // namespace

// The entry takes the level object's own id, so ResearchJournal::add() refuses a second entry for
// the same object.
std::optional<JournalEntry> place_entry(Place place, const std::string& object_id) {
  switch (place) {
    case Place::Ice:
      return JournalEntry{object_id, PLACES, "Ледяной кратер", "Осмотрен",
                          "На теневом склоне блестит лёд под тонкой коркой реголита. Грунт минус сто шестьдесят "
                          "два. Бурить не глубже полуметра: ниже слои, которые жалко ломать."};
    case Place::Debris:
      return JournalEntry{object_id, PLACES, "Обломки зонда", "Осмотрены",
                          "Посадочная ступень грузового зонда, переломленная пополам. Разбился при посадке "
                          "одиннадцать лет назад. Подходить с севера: южнее тянется длинный разлом."};
    case Place::Station:
      return JournalEntry{object_id, PLACES, "Станция «Весна»", "Осмотрена снаружи",
                          "Исследовательская станция в ста тридцати метрах от базы, законсервирована «по плану». "
                          "Шлюз ручной, рычаг против часовой. Питания нет."};
    case Place::Final:
      return JournalEntry{object_id, PLACES, "Старый корпус", "Осмотрен снаружи",
                          "Корпус первой экспедиции, сорок лет. Стоит в тени гряды. У входа колея — много колеи, "
                          "моложе самого корпуса."};
    // The base is a place of the story but has nothing to write down.
    case Place::Base: return std::nullopt;
  }
  // Reached only by a value outside the cases above; the switch has no default.
  return std::nullopt;
}

// Each scene that finds something has one fixed id, so offering its entry again is refused by the
// journal as a duplicate. The variables affect the text only, never the id.
std::optional<JournalEntry> find_entry(Scene scene, const dialogue::StoryVariables& variables,
                                       const std::string& record) {
  // The prefix marks these ids as coming from dialogue, apart from the level object ids that
  // place_entry() uses.
  const std::string prefix(levels::DIALOGUE_JOURNAL_PREFIX);
  switch (scene) {
    case Scene::Ice1:
      return JournalEntry{prefix + "find_ice", FINDS, "Кометный лёд", "Добыт",
                          "Сорок два килограмма грязного кометного льда, погружены на Мак-о. Электролизёр "
                          "сделает из него кислород. Рядом поставлен первый маяк смены."};
    case Scene::Metal: {
      // Whole texts, one per choice, so each is one catalogue entry.
      const char* text =
          value(variables, "Plaque") == 1
              ? "Три целые аккумуляторные сборки, кислородные шашки на два баллона, титан на ремонт Мак-о. "
                "На грузовом отсеке табличка: «Грузовой рейс семнадцать. Получатель — исследовательская станция "
                "„Весна“. Продовольствие, кислород, энергетика». Табличку мы забрали с собой."
              : "Три целые аккумуляторные сборки, кислородные шашки на два баллона, титан на ремонт Мак-о. "
                "На грузовом отсеке табличка: «Грузовой рейс семнадцать. Получатель — исследовательская станция "
                "„Весна“. Продовольствие, кислород, энергетика». Табличка осталась на месте, снимок у Глеба.";
      return JournalEntry{prefix + "find_probe", FINDS, "Груз рейса семнадцать", "Разобран", text};
    }
    case Scene::Beacon2:
      return JournalEntry{prefix + "find_second_beacon", FINDS, "Второй маяк", "Установлен",
                          "Второй маяк смены поставлен у обломков зонда: отсюда до «Весны» рукой подать."};
    case Scene::Record1:
      // The record goes in as given. If it is empty, the entry is still made and the journal view
      // shows its no-description text in that place.
      return JournalEntry{prefix + "record_vesna", RECORDS, "Бортовой журнал «Весны»", "Прослушан", record};
    case Scene::Record2:
      return JournalEntry{prefix + "record_hull", RECORDS, "Последняя запись Веры Ланской", "Прослушана", record};
    // None, Morning and Evening end up here.
    default: return std::nullopt;
  }
}

// Kept apart from find_entry(), which returns one entry per scene and already uses Record2 for the
// record itself. The separate id lets both stand in the journal together.
JournalEntry hull_beacon_entry() {
  return {std::string(levels::DIALOGUE_JOURNAL_PREFIX) + "find_vera_beacon", FINDS, "Маяк Веры", "Горит",
          "Маяк на крыше старого корпуса погас давно. Лампа цела; Глеб поставил батарею с зонда, и маяк "
          "снова светит. Груз рейса семнадцать всё-таки дошёл до «Весны»."};
}

// Reads the node's instructions in code order without running them, so conditions are not
// evaluated and lines from every branch would be gathered. A node the program lacks gives an empty
// string, not an error.
std::string record_text(const dialogue::YarnProgram& program, const std::string& node) {
  const auto code = node_code(program, node);
  if (!code) return {};
  std::string out;
  for (std::size_t i = code->first; i < code->second; ++i) {
    const auto& ins = program.code[i];
    // A speaker's line has its name before a colon; the record's lines have none.
    if (ins.op != dialogue::Op::Say || ins.text.find(':') != std::string::npos) continue;
    // The break goes between lines only: two lines A and B give A, a newline and B, with none at
    // the end.
    if (!out.empty()) out += '\n';
    out += ins.text;
  }
  return out;
}

// Builds the lines in a fixed order. The opening, supply, old hull beacon and plaque lines are
// always there, and the others depend on the state: staying gives 4 to 7 lines, any other ending 5
// to 8.
std::vector<std::string> epilogue(const CampaignState& state, bool south_beacon_lit) {
  const auto& v = state.story_variables;
  // Every ending except Stay, None included, gets the return-to-Earth wording.
  const bool stay = state.ending == Ending::Stay;
  const int trust = value(v, "ControlerTrust");
  std::vector<std::string> out;
  out.push_back(text::tr(stay ? "Станцию «Тессарил» так и не закрыли: на ней остались двое — капитан и Ася. И Мак-о."
                     : "«Пеликан» увёз на Землю двоих. Ася осталась на Тессариле с Мак-о и маяками."));
  // Only 2 and 1 have lines of their own. Any other trust value, 0 or unset included, falls to the
  // last two branches, where the ending decides.
  if (trust == 2)
    out.push_back(text::tr("Семёныч сдержал слово: грузовой рейс приходит каждый месяц, и каждый он провожает лично."));
  else if (trust == 1)
    out.push_back(text::tr("Центр выбил один рейс в квартал. Немного, но рейсы доходят."));
  else if (stay)
    out.push_back(text::tr("Снабжения Центр так и не обещал. Двое научились обходиться льдом, светом и теплицей — как Вера."));
  else
    out.push_back(text::tr("Полгода капитан обивал пороги на Земле, пока к Асе не назначили рейс. Не через одиннадцать лет."));
  out.push_back(text::tr(value(v, "MakoHeard") == 1
                    ? "Маяк Веры на крыше старого корпуса горит каждую ночь. Батарею в нём меняет Мак-о: он сам так решил."
                    : "Маяк Веры на крыше старого корпуса горит каждую ночь. Мак-о ездит к нему и здоровается."));
  // The one line that depends on the caller's argument and not on the campaign state.
  if (south_beacon_lit) out.push_back(text::tr("Маяк «Юг» тоже светит — за шестерых с «Весны»."));
  out.push_back(text::tr(value(v, "Plaque") == 1
                    ? "Табличка рейса семнадцать лежит на столе «Весны», рядом с шестью кружками."
                    : "Табличка рейса семнадцать так и осталась на обломках зонда; снимок Глеба висит в шлюзе."));
  if (value(v, "MusicBuddies") == 1)
    out.push_back(text::tr(stay ? "По вечерам в модуле играет дедов джаз Глеба: контрабас шагает, как по лестнице."
                       : "Капитан и Глеб слушают дедовы пластинки вместе. Маша говорит, что это музыка для динозавров."));
  // This is a threshold, unlike the exact tests around it: 2 and anything above it add the line, 1
  // does not.
  if (value(v, "AsyaFlirting") >= 2)
    out.push_back(text::tr(stay ? "Ася больше не говорит, что это конденсат."
                       : "Каждую ночь капитан смотрит на Луну, а Ася — на Землю, как на фонарь над крыльцом."));
  if (!stay) out.push_back(text::tr("Отец встретил капитана на мысу. Вечером они вдвоём поднялись к погасшей лампе."));
  return out;
}

}  // namespace campaign
