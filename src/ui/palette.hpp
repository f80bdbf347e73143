#pragma once
// The interface's colours, all in one place: every panel, menu, mark and
// button draws with these. A colour two screens share is written once and
// the other names it, so a change of tone reaches both.

#include <cstdint>

#include "platform/surface.hpp"

namespace ui {

// ---------------------------------------------------------------- shared

inline constexpr platform::Color BLACK{0, 0, 0, 255};
inline constexpr platform::Color CLEAR{0, 0, 0, 0};
// Black at `alpha`: the veil that dims the scene behind a panel.
constexpr platform::Color veil(std::uint8_t alpha) { return {0, 0, 0, alpha}; }
// Light text on the brown instrument panels and the campaign's window.
inline constexpr platform::Color PARCHMENT{237, 232, 214, 255};
inline constexpr platform::Color PARCHMENT_MUTED{190, 182, 159, 255};
// The warm label of fitted text and of the pause menu.
inline constexpr platform::Color WARM_LABEL{240, 220, 184, 255};
// The cool grey-blue of hints and of the radio strip's edge.
inline constexpr platform::Color STEEL_HINT{145, 176, 188, 255};
// The dark blue of the prompt's box and the dialogue box without its artwork.
inline constexpr platform::Color NIGHT_PANEL{20, 27, 34, 255};
// A pale cream for the ending's focus and its epilogue.
inline constexpr platform::Color CREAM{236, 226, 200, 255};

// ---------------------------------------------------------------- skin and marks

inline constexpr platform::Color FITTED_TEXT_COLOR = WARM_LABEL;
inline constexpr platform::Color PROMPT_TEXT_COLOR{235, 225, 183, 255};
inline constexpr platform::Color PROMPT_BOX_COLOR = NIGHT_PANEL;
inline constexpr platform::Color LOADING_BACKGROUND{20, 24, 29, 255};
inline constexpr platform::Color LOADING_TEXT_COLOR{225, 230, 235, 255};
inline constexpr platform::Color ART_BACKDROP{5, 8, 12, 255};  // around a picture that does not fill the screen
inline constexpr platform::Color SESSION_BACKDROP{5, 12, 20, 255};

// ---------------------------------------------------------------- dialogue and radio

inline constexpr platform::Color DIALOG_NAME_COLOR{235, 190, 115, 255};
inline constexpr platform::Color DIALOG_TEXT_COLOR{215, 226, 219, 255};
inline constexpr platform::Color DIALOG_HINT_COLOR = STEEL_HINT;
inline constexpr platform::Color DIALOG_CHOICE_COLOR{245, 225, 184, 255};
inline constexpr platform::Color DIALOG_VEIL = veil(90);
inline constexpr platform::Color DIALOG_PLAIN_BOX{NIGHT_PANEL.r, NIGHT_PANEL.g, NIGHT_PANEL.b, 235};
inline constexpr platform::Color RADIO_VEIL{8, 14, 18, 190};
inline constexpr platform::Color RADIO_EDGE = STEEL_HINT;

// ---------------------------------------------------------------- title, pause and death menus

inline constexpr platform::Color TITLE_LABEL_COLOR{215, 215, 210, 255};
inline constexpr platform::Color TITLE_DISABLED_COLOR{110, 110, 108, 255};
inline constexpr platform::Color TITLE_HOVER_COLOR{255, 241, 212, 255};
inline constexpr platform::Color TITLE_TRACK_COLOR{135, 135, 133, 255};
inline constexpr platform::Color TITLE_KNOB_COLOR{232, 232, 225, 255};
inline constexpr platform::Color PAUSE_LABEL_COLOR = WARM_LABEL;
inline constexpr platform::Color PAUSE_DISABLED_COLOR{115, 115, 115, 255};
inline constexpr platform::Color PAUSE_HOVER_OUTLINE{245, 194, 110, 255};
inline constexpr platform::Color VOLUME_BOX_COLOR{12, 18, 23, 255};
inline constexpr platform::Color VOLUME_TRACK_COLOR{62, 80, 91, 255};
inline constexpr platform::Color VOLUME_FILL_COLOR{224, 165, 85, 255};
inline constexpr platform::Color VOLUME_KNOB_COLOR{246, 213, 160, 255};
inline constexpr platform::Color DEATH_REASON_COLOR{236, 178, 150, 255};

// ---------------------------------------------------------------- campaign window and ending

inline constexpr platform::Color CAMPAIGN_VEIL = veil(165);
inline constexpr platform::Color CAMPAIGN_ROW_COLOR = PARCHMENT;
inline constexpr platform::Color ENDING_BACKDROP = BLACK;
inline constexpr platform::Color ENDING_BUTTON_VEIL = veil(175);
inline constexpr platform::Color ENDING_FOCUS_OUTLINE = CREAM;
inline constexpr platform::Color EPILOGUE_VEIL = veil(160);
inline constexpr platform::Color EPILOGUE_TEXT = CREAM;

// The slanted buttons, by look.
struct ButtonColors {
  platform::Color background, border, text;
};
namespace slanted_colors {
inline constexpr ButtonColors DISABLED{{34, 31, 21, 255}, {125, 91, 32, 255}, {119, 109, 86, 255}};
inline constexpr ButtonColors PRIMARY_HOVERED{{112, 79, 29, 255}, {207, 157, 69, 255}, {255, 230, 178, 255}};
inline constexpr ButtonColors PRIMARY{{82, 58, 23, 255}, {190, 132, 38, 255}, {235, 207, 151, 255}};
inline constexpr ButtonColors PLAIN_HOVERED{{66, 55, 32, 255}, {190, 139, 48, 255}, {231, 216, 179, 255}};
inline constexpr ButtonColors PLAIN{{42, 37, 25, 255}, {165, 116, 43, 255}, {194, 179, 143, 255}};
}  // namespace slanted_colors

// ---------------------------------------------------------------- briefing and message boxes

namespace briefing_colors {
inline constexpr platform::Color VEIL = veil(165);
inline constexpr platform::Color PANEL_FILL{16, 25, 33, 255};
inline constexpr platform::Color PANEL_EDGE{76, 123, 134, 255};
inline constexpr platform::Color BUTTON_FILL{36, 58, 73, 255}, BUTTON_TEXT{220, 235, 240, 255};
inline constexpr platform::Color DISABLED_FILL{24, 32, 39, 255}, DISABLED_TEXT{100, 113, 123, 255};
inline constexpr platform::Color FOCUS_EDGE{168, 224, 236, 255};
}  // namespace briefing_colors

namespace message_colors {
inline constexpr platform::Color VEIL = veil(175);
inline constexpr platform::Color PANEL_FILL{23, 30, 38, 255};
inline constexpr platform::Color PANEL_BORDER{94, 149, 166, 255};
inline constexpr platform::Color TITLE_COLOR{189, 220, 231, 255};
inline constexpr platform::Color BODY_COLOR{222, 228, 234, 255};
inline constexpr platform::Color FOOTER_COLOR{155, 174, 186, 255};
}  // namespace message_colors

// ---------------------------------------------------------------- instruments

// The magnetic panel.
namespace panel_colors {
inline constexpr platform::Color TEXT = PARCHMENT;
inline constexpr platform::Color MUTED = PARCHMENT_MUTED;
inline constexpr platform::Color REFERENCE_TRACE{218, 219, 210, 255};
inline constexpr platform::Color LIVE_TRACE{119, 222, 205, 255};  // also a recognition
inline constexpr platform::Color WARNING{241, 189, 101, 255};     // also the match overlay
inline constexpr platform::Color COMPARISON_RUNNING{125, 210, 125, 255};
inline constexpr platform::Color LEVEL_LINE{56, 57, 45, 255};
inline constexpr platform::Color QUARTER_LINE{37, 41, 33, 255};
}  // namespace panel_colors

// The magnetic panel's manual map.
namespace manual_colors {
inline constexpr platform::Color TEXT = PARCHMENT;
inline constexpr platform::Color MUTED = PARCHMENT_MUTED;
inline constexpr platform::Color ACCENT{219, 166, 64, 255};
inline constexpr platform::Color MAP_FILL{34, 34, 32, 255};
inline constexpr platform::Color MAP_SCANLINE{35, 35, 32, 255};
inline constexpr platform::Color MAP_GRID{67, 54, 30, 255};
inline constexpr platform::Color MAP_FRAME{111, 83, 35, 255};
}  // namespace manual_colors

// The navigation tablet.
namespace tablet_colors {
inline constexpr platform::Color VEIL = veil(195);
inline constexpr platform::Color PANEL{17, 26, 34, 255};
inline constexpr platform::Color PANEL_BORDER{83, 145, 162, 255};
inline constexpr platform::Color TITLE{193, 224, 234, 255};
inline constexpr platform::Color STATUS{190, 205, 215, 255};
inline constexpr platform::Color MAP_BACKGROUND{22, 35, 44, 255};
inline constexpr platform::Color GRID{41, 61, 73, 255};
inline constexpr platform::Color GRID_LABEL{103, 133, 149, 255};
inline constexpr platform::Color CURRENT_ROUTE{221, 177, 91, 255};
inline constexpr platform::Color EARLIER_ROUTE{112, 125, 133, 255};
inline constexpr platform::Color BASE_MARKER{123, 190, 215, 255};
inline constexpr platform::Color BASE_LABEL{170, 211, 227, 255};
inline constexpr platform::Color ESTIMATE_MARKER{238, 192, 99, 255};
inline constexpr platform::Color ESTIMATE_LABEL{238, 205, 143, 255};
inline constexpr platform::Color MAP_BORDER{83, 122, 141, 255};
inline constexpr platform::Color FOOTER{157, 184, 198, 255};
}  // namespace tablet_colors

}  // namespace ui
