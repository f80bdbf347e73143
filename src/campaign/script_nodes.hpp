#pragma once
// Where a node's code lies in a compiled script, for the campaign's readers
// of whole nodes (records for the journal, radio talks).

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "dialogue/yarn_program.hpp"

namespace campaign {

// The node's instructions as [first, end): up to the next node's start.
// Nothing for a node the program lacks.
inline std::optional<std::pair<std::size_t, std::size_t>> node_code(const dialogue::YarnProgram& program,
                                                                    const std::string& node) {
  const auto start = program.nodes.find(node);
  if (start == program.nodes.end()) return std::nullopt;
  std::size_t end = program.code.size();
  for (const auto& [title, begin] : program.nodes)
    if (begin > start->second) end = std::min(end, begin);
  return std::make_pair(start->second, end);
}

}  // namespace campaign
