/*
 * Turns Russian source text into the current language through a catalogue keyed by context and
 * source. set_language() fills it from a PO file by way of load() and read_catalogue() and keeps
 * it in the one shared State, which tr(), tr_text() and tr_line() then read through current() and
 * lookup(). A miss at any step gives the Russian text back. State has no lock, so lookups and
 * language switches belong on one thread.
 */
#include "core/translation.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "core/asset_paths.hpp"
#include "platform/files.hpp"

namespace text {

namespace {

// Entries by context, then by Russian source; lookups by string_view
// allocate nothing.
using Messages = std::map<std::string, std::string, std::less<>>;
using Catalogue = std::map<std::string, Messages, std::less<>>;

struct State {
  Language language = Language::Russian;
  unsigned serial = 0;
  std::map<Language, Catalogue> loaded;
};

State& state() {
  static State s;
  return s;
}

// Null means the Russian source is shown: either Russian is chosen or nothing was loaded for the
// language.
const Catalogue* current() {
  State& s = state();
  if (s.language == Language::Russian) return nullptr;
  const auto it = s.loaded.find(s.language);
  return it == s.loaded.end() ? nullptr : &it->second;
}

std::string lookup(std::string_view context, std::string_view russian) {
  if (const Catalogue* catalogue = current()) {
    const auto messages = catalogue->find(context);
    if (messages != catalogue->end()) {
      const auto found = messages->second.find(russian);
      if (found != messages->second.end()) return found->second;
    }
  }
  return std::string(russian);
}

Catalogue load(Language language) {
  Catalogue out;
  const auto path = catalogue_path(language);
  try {
    // The whole text is parsed before the first entry is stored, so a malformed file gives an
    // empty catalogue, not half of one. For two entries with the same context and source the later
    // wins.
    for (auto& entry : read_catalogue(platform::read_file(path)))
      if (!entry.fuzzy && !entry.translation.empty())
        out[entry.context][std::move(entry.source)] = std::move(entry.translation);
  } catch (const std::exception& e) {
    std::cout << "[LANGUAGE] " << path.string() << ": " << e.what() << "; the texts stay in Russian" << std::endl;
  }
  return out;
}

// ---------------------------------------------------------------- PO reader

// The text of one quoted PO string, escapes resolved.
std::optional<std::string> unquote(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    char c = quoted[i];
    if (c == '"') return std::nullopt;
    if (c == '\\') {
      // The last character is the closing quote, so a backslash just before it has nothing to
      // escape: in "a\" (4 characters) the backslash is at 2, and 2 + 2 >= 4 refuses the string.
      if (i + 2 >= quoted.size()) return std::nullopt;
      switch (quoted[++i]) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case '"': c = '"'; break;
        case '\\': c = '\\'; break;
        default: return std::nullopt;
      }
    }
    out += c;
  }
  return out;
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

}  // namespace

std::string tr(std::string_view russian) { return lookup({}, russian); }

std::string tr_text(std::string_view russian) {
  const Catalogue* catalogue = current();
  if (!catalogue) return std::string(russian);
  std::string out;
  std::size_t at = 0;
  // The <= gives a text ending in a newline one last empty paragraph: for "A\n" the second pass
  // starts at 2, adds nothing and ends the loop, so the line breaks are kept.
  while (at <= russian.size()) {
    const std::size_t end = std::min(russian.find('\n', at), russian.size());
    const std::string_view paragraph = russian.substr(at, end - at);
    std::string shown = tr(paragraph);
    // An unchanged paragraph is taken as having no entry of its own, so the tagged dialogue
    // entries are searched; if several contexts hold it, the first in context order wins.
    if (shown == paragraph)
      for (const auto& [context, messages] : *catalogue)
        if (const auto found = messages.find(paragraph); found != messages.end()) {
          shown = found->second;
          break;
        }
    out += shown;
    if (end < russian.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

std::string tr_line(std::string_view tag, std::string_view russian) {
  if (tag.empty()) return tr(russian);
  // No fallback to the untagged entry: a tagged line without its own translation comes back in
  // Russian.
  return lookup(tag, russian);
}

Language language() { return state().language; }

void set_language(Language language) {
  State& s = state();
  // Stored even when load() gives an empty catalogue, so a broken file is tried and logged once
  // per run, not at every switch.
  if (language != Language::Russian && !s.loaded.count(language)) s.loaded[language] = load(language);
  if (language == s.language) return;
  s.language = language;
  ++s.serial;
}

unsigned language_serial() { return state().serial; }

std::string system_locale() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

std::filesystem::path catalogue_path(Language language) {
  return asset_paths::catalogue().LOCALE_DIR / (std::string(language_code(language)) + ".po");
}

std::vector<CatalogueEntry> read_catalogue(std::string_view po) {
  std::vector<CatalogueEntry> out;
  CatalogueEntry entry;
  bool has_source = false, has_translation = false;
  std::string* field = nullptr;  // the string a continuation line adds to
  std::size_t number = 0;
  auto fail = [&](std::string_view why) {
    throw CatalogueError("line " + std::to_string(number) + ": " + std::string(why));
  };
  // Closes the entry being read. A PO entry has no end mark, so this runs when the next one
  // begins, and once more after the last line. The reset also makes the moved-from entry usable
  // again.
  auto finish = [&] {
    if (has_source && !has_translation) fail("msgid without msgstr");
    if (has_source && !entry.source.empty()) out.push_back(std::move(entry));
    entry = {};
    has_source = has_translation = false;
    field = nullptr;
  };
  std::size_t at = 0;
  while (at <= po.size()) {
    const std::size_t end = std::min(po.find('\n', at), po.size());
    const std::string_view line = trimmed(po.substr(at, end - at));
    at = end + 1;
    ++number;
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (line.substr(0, 2) == "#,") {
        // Flags stand before the entry they describe, so the previous entry is closed first;
        // otherwise it would be the one marked fuzzy and dropped by load().
        if (has_translation) finish();
        if (line.find("fuzzy") != std::string_view::npos) entry.fuzzy = true;
      }
      continue;
    }
    auto keyword = [&](std::string_view word) {
      // The space is required so that msgid_plural is not read as msgid; plural forms end up as an
      // unknown line.
      return line.substr(0, word.size()) == word && line.size() > word.size() && line[word.size()] == ' ';
    };
    std::string_view rest = line;
    if (keyword("msgctxt")) {
      if (has_translation) finish();
      field = &entry.context;
      rest = line.substr(7);
    } else if (keyword("msgid")) {
      if (has_translation) finish();
      if (has_source) fail("a second msgid");
      has_source = true;
      field = &entry.source;
      rest = line.substr(5);
    } else if (keyword("msgstr")) {
      if (!has_source) fail("msgstr without msgid");
      has_translation = true;
      field = &entry.translation;
      rest = line.substr(6);
    } else if (line.front() != '"' || !field) {
      fail("unknown line");
    }
    const auto piece = unquote(trimmed(rest));
    if (!piece) fail("bad quoted string");
    *field += *piece;
  }
  finish();
  return out;
}

// With count given as 3, "{count} of {total}" becomes "3 of {total}". Values are copied without
// being scanned, so braces inside them are not expanded, and a "{" with no "}" after it leaves the
// rest of the pattern as it is.
std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string out;
  out.reserve(pattern.size());
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = pattern.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(pattern.substr(at, open - at));
    const std::string_view name = pattern.substr(open + 1, close - open - 1);
    const auto* found = std::find_if(values.begin(), values.end(),
                                     [&](const auto& value) { return value.first == name; });
    if (found != values.end()) {
      out.append(found->second);
    } else {
      out.append(pattern.substr(open, close - open + 1));
    }
    at = close + 1;
  }
  out.append(pattern.substr(std::min(at, pattern.size())));
  return out;
}

}  // namespace text
