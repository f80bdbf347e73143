/*
 * Joins the error and the warnings into one text, sizes a strip from its line breaks and draws the
 * text inside it in one colour.
 */
#include "ui/author_notes.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "ui/panel_text.hpp"

namespace ui {

namespace {

constexpr int MARGIN = 12;
// At most a quarter of the screen: the level stays in view under the notes.
constexpr int MAX_HEIGHT_SHARE = 4;
constexpr platform::Color BACKDROP{10, 10, 14, 215};
constexpr platform::Color ERROR_COLOR{255, 120, 100, 255};
constexpr platform::Color WARNING_COLOR{240, 210, 120, 255};

}  // namespace

void draw_author_notes(platform::Surface& screen, const platform::Font& font, const AuthorNotes& notes) {
  if (notes.empty()) return;
  std::string text;
  if (!notes.error.empty()) text = text::tr("Уровень не принят:") + "\n" + notes.error;
  if (!notes.warnings.empty()) {
    if (!text.empty()) text += "\n";
    text += text::tr("Предупреждения:");
    for (const std::string& warning : notes.warnings) text += "\n• " + warning;
  }
  // Counts line breaks, not wrapped lines: a one-line error with two one-line warnings makes five
  // lines, headings included.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const int height = std::min(screen.height() / MAX_HEIGHT_SHARE, lines * font.line_skip() + 2 * MARGIN);
  platform::overlay_rect(screen, {0, 0, screen.width(), height}, BACKDROP);
  // One colour serves the whole text, so an error turns the warnings below it to the error colour
  // as well.
  draw_paragraph(screen, font, text, notes.error.empty() ? WARNING_COLOR : ERROR_COLOR,
                 {MARGIN, MARGIN, screen.width() - 2 * MARGIN, height - 2 * MARGIN});
}

}  // namespace ui
