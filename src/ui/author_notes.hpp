#pragma once
// What a level author is told over play under --watch: why the last save of
// the level was refused, and the warnings of the level that plays, in a
// strip across the top of the screen.

#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui {

struct AuthorNotes {
  std::string error;  // the refused save's message; empty while the level loads
  std::vector<std::string> warnings;
  bool empty() const { return error.empty() && warnings.empty(); }
};

void draw_author_notes(platform::Surface& screen, const platform::Font& font, const AuthorNotes& notes);

}  // namespace ui
