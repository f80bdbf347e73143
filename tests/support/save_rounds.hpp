#pragma once
// The documents of the save-loop helper: round n carries padding whose
// length and letter follow from n, so a reader can tell a whole document of
// one round from a cut or mixed one.

#include <string>

#include "platform/json.hpp"

namespace test_support {

inline std::string round_padding(long round) {
  // Up to 64 KiB, so a save spans many write calls and a kill can land inside.
  const auto length = static_cast<std::size_t>((round * 7919) % 65536);
  return std::string(length, static_cast<char>('a' + round % 26));
}

inline platform::Json round_document(long round) {
  return platform::Json{{"schema", "hollowmere.level_progress"}, {"round", round}, {"padding", round_padding(round)}};
}

// Whether the document is exactly round_document of its own round.
inline bool is_whole_round(const platform::Json& document) {
  if (!document.is_object() || !document.contains("round") || !document["round"].is_number_integer()) return false;
  return document == round_document(document["round"].get<long>());
}

}  // namespace test_support
