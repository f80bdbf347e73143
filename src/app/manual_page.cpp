// Writes the manual page hollowmere.6 from the command-line table, the same
// one --help is made from. Usage: hollowmere_manual OUT
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "app/command_line.hpp"

namespace {

// Text for troff: a backslash is printed with \e, a dash that starts an
// option (after a space or another dash) is a minus sign, and a line must
// not start with a control character.
std::string roff(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '-' || text[i - 1] == '(')) {
      // So "-h, --help" becomes "\-h, \-\-help", while "d-pad" keeps its plain hyphen, as a letter
      // stands before it.
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The added \& prints nothing but takes the first place on the line. Only the start of the text
  // is looked at, so a text must not contain line breaks.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// A template because arrays of different lengths, such as KEYS and FILES, are different types.
template <typename Rows>
void write_rows(std::ostream& out, const Rows& rows, std::string_view term_font) {
  for (const auto& row : rows) out << ".TP\n" << term_font << " " << roff(row.term) << "\n" << roff(row.text) << "\n";
}

void write_options(std::ostream& out) {
  for (const auto& option : command_line::OPTIONS) {
    out << ".TP\n";
    // The .BI request sets its arguments in bold and italic by turns and joins them without a
    // space, so the space before the value sits inside the quotes: "\-\-level " and then FILE.
    if (option.value.empty())
      out << ".B " << roff(command_line::display_names(option)) << "\n";
    else
      out << ".BI \"" << roff(command_line::display_names(option)) << " \" " << roff(option.value) << "\n";
    out << roff(option.help) << "\n";
    // Without .br, troff would run the details on from the help line.
    if (!option.details.empty()) out << ".br\n" << roff(option.details) << "\n";
  }
}

void write_page(std::ostream& out) {
  using namespace command_line;
  // The texts written directly here do not go through roff, so their escapes are put in by hand.
  out << ".\\\" Written by the build from the game's command-line table; edit that, not this.\n"
      << ".TH HOLLOWMERE 6 \"" << release_date() << "\" \"Hollowmere " << version() << "\" \"Games\"\n"
      << ".SH NAME\nhollowmere \\- explore a lunar plain on foot with a small field crew\n"
      << ".SH SYNOPSIS\n.B hollowmere\n.RI [ options ]\n"
      << ".SH DESCRIPTION\n"
      << "A single-player exploration game on the Moon. You are an astronaut of a small field crew: walk a "
         "lunar plain of craters, fissures, rocks, hills and beacons, find your way by a drifting "
         "dead-reckoning estimate and a magnetometer, talk with the crew (in Russian) and play a four-day "
         "campaign. A step into a fissure is a fall; mind your oxygen.\n"
      << ".PP\n" << roff(DESCRIPTION) << "\n"
      << ".SH OPTIONS\n";
  write_options(out);
  out << ".SH KEYS\n";
  write_rows(out, KEYS, ".B");
  out << ".SH GAME CONTROLLER\n" << roff(CONTROLLER) << "\n";
  out << ".SH FILES\n";
  write_rows(out, FILES, ".I");
  out << ".SH ENVIRONMENT\n.TP\n.B LOCALAPPDATA\n"
      << "When set and not empty, the per-user folder is Hollowmere below it.\n";
  out << ".SH EXIT STATUS\n";
  write_rows(out, EXIT_STATUSES, ".B");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hollowmere_manual OUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  write_page(out);
  // Closing flushes the buffer, so the test below also sees a write that fails only then, as on a
  // full disk. A failed open shows there too.
  out.close();
  if (!out) {
    std::cerr << "hollowmere_manual: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
