/*
 * Holds the texts that describe the program's options, keys, files and exit statuses as constant
 * arrays, with a few functions that turn them into printed lines. The usage line and the manual
 * page walk the arrays from first to last, so the order of the rows is the order a reader sees. A
 * new option row therefore reaches both without further work. The version and the date are
 * functions because their values are known to one source file alone.
 */
#pragma once
// The command line as one table: the parser, the usage line, --help and the
// manual page are all made from it, so they cannot disagree. The manual's
// other sections (keys, files, exit statuses) live here too, beside the
// options they explain.

#include <array>
#include <string>
#include <string_view>

namespace command_line {

// Each value has one row in OPTIONS, in the same order. The compiler does not check this, so add a
// value and its row together.
enum class OptionId { Help, Version, Level, Renderer, Language, Check, Frames, Headless, DialogNode, Preview, Watch };

// The members are views that own nothing, so a row must be made from text that lives as long as
// the program, such as literals or the constants below.
struct OptionDoc {
  OptionId id;
  // Separated by a comma without a space, the short form first: the usage line takes what stands
  // before the first comma, so "-h,--help" is shown there as [-h], and "--level", which has no
  // comma, is shown whole.
  std::string_view names;    // as the parser takes them: "-h,--help", "--level"
  // Decides the form in print: with FILE the usage line shows [--level FILE], and with an empty
  // value just [--check].
  std::string_view value;    // the argument's name; empty for a flag
  std::string_view help;     // the line --help prints
  // May be empty, as for --help; the manual page then prints the help line alone.
  std::string_view details;  // what the manual page adds below it
};

inline constexpr std::string_view PROGRAM = "hollowmere";
// Also the closing paragraph of the manual's description, where it is escaped like the other
// texts, so write it as plain text.
inline constexpr const char* DESCRIPTION = "Run level v3; without --level run the four-day campaign.";
// Stands as the option's value in print. Its commas stay as they are, since only the names are
// split at commas.
inline constexpr std::string_view RENDERER_CHOICES = "{perspective,angled-topdown}";
inline constexpr std::string_view LANGUAGE_CHOICES = "{ru,en}";

// The compiler counts the rows, so a new one needs no size changed. Each row spells out OptionDoc
// because bare braces would give the array no element type to deduce. The usage line made from it
// begins "usage: hollowmere [-h] [--version] [--level FILE]".
inline constexpr std::array OPTIONS = {
    OptionDoc{OptionId::Help, "-h,--help", "", "List the options and exit", ""},
    OptionDoc{OptionId::Version, "--version", "", "Print the version and exit", ""},
    OptionDoc{OptionId::Level, "--level", "FILE", "Explicit level; otherwise maps/campaign.level.json",
              "FILE is a level document (*.level.json); the level guide, levels.md in the game's documentation "
              "folder, describes the format. Without this option the four-day campaign is played."},
    OptionDoc{OptionId::Renderer, "--renderer", RENDERER_CHOICES, "Scene renderer; defaults to LEVEL_RENDERER in settings",
              "angled-topdown looks down on the plain at an angle; perspective looks over the astronaut's "
              "shoulder towards the horizon."},
    OptionDoc{OptionId::Language, "--language", LANGUAGE_CHOICES, "Language of the game's texts for this run",
              "ru plays in Russian, en in English. Without this option the game follows the system's locale "
              "(Russian for ru*, English otherwise)."},
    OptionDoc{OptionId::Check, "--check", "", "Build scene and validate real asset masks, then exit",
              "Loads the level and builds everything play needs without playing. The verdict goes to the "
              "terminal as well as the log: the level's file followed by OK, or by the first error found."},
    OptionDoc{OptionId::Frames, "--frames", "N", "Render a limited number of frames for smoke testing",
              "Plays N frames (a positive number) without the title menu, then ends."},
    OptionDoc{OptionId::Headless, "--headless", "", "Use real SDL dummy display for smoke test",
              "Nothing is shown on screen and no error box opens; needs --check or --frames."},
    OptionDoc{OptionId::DialogNode, "--dialog-node", "NODE", "Open a Yarn node after starting/continuing the game",
              "Only for interactive play: the conversation NODE opens once the title menu has been left."},
    OptionDoc{OptionId::Preview, "--preview", "OUT.png", "Write the level's top view to a PNG file, then exit",
              "Draws the whole level from above (ground, craters, fissures with their danger zones, rocks, "
              "hills, debris, beacons, the base, the reference points and the playable bounds) at most 2048 "
              "pixels on its long side, without opening a window."},
    OptionDoc{OptionId::Watch, "--watch", "", "Reload the level whenever its file, a script or the presets are saved",
              "Needs --level. The level plays at once, without the title menu, and is rebuilt in place within "
              "half a second of a save of its file, of a dialogue script or of the presets; the player stays "
              "where they stand when the new level lets them. A refused save shows its message over the last "
              "good level, which keeps running, and the level's warnings show the same way."},
};

// "-h,--help" as people read it: "-h, --help".
std::string display_names(const OptionDoc& option);

// One line: the program and every option in brackets.
std::string usage_line();

// "hollowmere 1.2.3": the project's version, set where the build declares it.
std::string version_line();
// The bare number, apart from version_line, so that the manual's heading can put its own
// "Hollowmere" before it.
std::string_view version();
// The release's date, YYYY-MM-DD, for the manual page's heading.
std::string_view release_date();

// The manual's other sections. A key row names the keys and what they do.
struct Row {
  // Printed on the same line as the manual's font request, so it must not hold a line break.
  std::string_view term;
  std::string_view text;
};

// Text for readers only: changing a row binds no key, so the wording has to be kept in step with
// the key map by hand.
inline constexpr std::array KEYS = {
    Row{"W A S D, arrow keys", "walk"},
    Row{"Shift", "run"},
    Row{"E", "act on what is near (beacons, debris); next line of a conversation"},
    Row{"J", "the research journal"},
    Row{"Tab", "the navigation tablet: the map of the estimated position and route (the wheel, + and - zoom)"},
    Row{"R", "take a navigation fix at the reference point"},
    Row{"N", "start or stop a magnetometer recording"},
    Row{"B", "restart the magnetometer's comparison"},
    Row{"V", "step through the stored samples, or drop a recording like one already kept"},
    Row{"M", "show or hide the magnetic panel"},
    Row{"G", "geological scanner"},
    Row{"F6", "show where the fissures are dangerous"},
    Row{"F5, F9", "save the outing, load it back"},
    Row{"F11", "switch between full screen and a window (remembered)"},
    Row{"Esc", "pause menu; closes a panel, the journal or the tablet"},
};

// One paragraph and not rows, so the manual prints it in one piece. The literals are joined as
// they stand, which is why each but the last ends with a space.
inline constexpr std::string_view CONTROLLER =
    "Any controller SDL knows as a game controller works: the left stick or the d-pad walks, a trigger runs, "
    "A acts, B goes back, X opens the tablet, Y the journal, Start pauses; with a shoulder button held the face "
    "buttons and the d-pad reach the instruments. Menus and conversations need no mouse: the d-pad moves a "
    "highlight and A presses the lit button.";

// The first row explains the per-user folder that later rows refer to, so it stays on top.
inline constexpr std::array FILES = {
    Row{"$LOCALAPPDATA/Hollowmere, ~/.local/share/Hollowmere",
        "the per-user folder: the first when LOCALAPPDATA is set and not empty, otherwise the second"},
    Row{"game.log", "in the per-user folder: the diagnostic log, replaced at every start"},
    Row{"saves/levels/", "in the per-user folder: one saved outing per level"},
    Row{"settings.json",
        "the player's settings (keys, pad buttons, text, view, window, volumes, language): in saves/ of the "
        "per-user folder; a copy of the game with its data beside the program keeps it in that data's saves/ "
        "folder while it can be written. A damaged one is kept as settings.json.bad"},
    Row{"/usr/share/games/hollowmere",
        "the data root of the packaged game: levels, dialogue scripts, artwork and music. A copy of the "
        "program finds its data beside itself first, then in ../share/hollowmere and ../share/games/hollowmere"},
};

// The numbers are strings for the page and not the values a run returns, so a changed status needs
// its row changed too.
inline constexpr std::array EXIT_STATUSES = {
    Row{"0", "a normal end, also after --help and --version"},
    Row{"1", "a failure (the log has the details), or loading cancelled"},
    Row{"2", "a command-line error"},
};

}  // namespace command_line
