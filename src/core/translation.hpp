#pragma once
// Player-facing text goes through tr(): the Russian source in, the text of
// the current language out. The log never does.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/language.hpp"

namespace text {

std::string tr(std::string_view russian);

// Fills named placeholders ("{key}", "{count}") so a translation may put
// them in another order. Unknown names are left as written.
std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace text
