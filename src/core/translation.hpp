#pragma once
// Player-facing text goes through tr(): the Russian source in, the text of
// the current language out. The log never does. Other languages come from
// gettext PO catalogues in the data root's locale folder (locale/en.po),
// whose msgid is the Russian text; a text without an entry stays Russian, so
// a level of an author's own shows its own words.

#include <filesystem>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/language.hpp"

namespace text {

std::string tr(std::string_view russian);
// A text of several paragraphs ("\n" apart), each translated alone: by its
// own entry, or as a dialogue line with the same source (a recording kept
// in the journal is the lines of its scene).
std::string tr_text(std::string_view russian);
// A dialogue line or answer: its entry is keyed by the script's line tag
// (the entry's msgctxt), so two equal lines may be translated differently
// and a stale translation is never shown for a changed line.
std::string tr_line(std::string_view tag, std::string_view russian);

// Fills named placeholders ("{key}", "{count}") so a translation may put
// them in another order. Unknown names are left as written.
std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The language texts are shown in; Russian until set. Setting it loads the
// language's catalogue once; a missing or broken catalogue is logged and
// leaves every text in Russian. Takes effect at the next tr() call.
Language language();
void set_language(Language language);
// Changes with every switch of the language: a view that keeps laid-out
// text compares it to lay the text out again.
unsigned language_serial();
// The system's locale as gettext reads it: LANGUAGE, LC_ALL, LC_MESSAGES,
// then LANG; empty when none is set.
std::string system_locale();

class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One entry of a PO catalogue.
struct CatalogueEntry {
  std::string context;  // msgctxt: a dialogue line's tag, empty for the rest
  std::string source;   // msgid: the Russian text
  std::string translation;
  bool fuzzy = false;
  bool operator==(const CatalogueEntry&) const = default;
};

// The entries of a PO file's text, the header (empty msgid) left out.
// Raises CatalogueError naming the line of a malformed one.
std::vector<CatalogueEntry> read_catalogue(std::string_view po);
std::filesystem::path catalogue_path(Language language);
// The prefix of a dialogue entry's context before the line's tag.
inline constexpr std::string_view LINE_CONTEXT = "line:";

}  // namespace text
