#pragma once
// The keys the interface names in its hints ("N — запись"): whatever the
// player has bound. The game's key map answers; the panels below it only ask.

#include <string>
#include <string_view>

namespace key_hints {

// Answers with the name of the first key bound to a command (snake_case).
using Source = std::string (*)(std::string_view command);

void set_source(Source source);
// The bound key's name; the command's own name when nobody answers.
std::string key(std::string_view command);
// Counts the changes of the player's keys: what a panel drew with an older
// count names old keys.
unsigned generation();
void changed();
// A translated hint with its "{key}" filled by the command's key.
std::string with_key(std::string_view pattern, std::string_view command);

}  // namespace key_hints
