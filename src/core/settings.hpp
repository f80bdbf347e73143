#pragma once
// Named constants every subsystem reads. All are fixed at build time except
// LEVEL_RENDERER and FULLSCREEN, which start-up may override for one run,
// and the crater-mesh switches of the loading worker;
// readers look them up when they need them, so an override made before the
// game is built reaches everyone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

using Rgb = std::array<std::uint8_t, 3>;
using Rgba = std::array<std::uint8_t, 4>;

// Display and timing
inline constexpr int SCREEN_WIDTH = 1280;
inline constexpr int SCREEN_HEIGHT = 720;
inline bool FULLSCREEN = true;  // run-time override: --headless
inline constexpr int FPS = 60;
// The scene's two views; the command line names them by these texts.
enum class RendererKind { AngledTopdown, Perspective };
inline constexpr const char* ANGLED_TOPDOWN = "angled-topdown";
inline constexpr const char* PERSPECTIVE = "perspective";
inline RendererKind LEVEL_RENDERER = RendererKind::AngledTopdown;  // run-time override: --renderer

constexpr std::string_view renderer_name(RendererKind kind) {
  return kind == RendererKind::Perspective ? PERSPECTIVE : ANGLED_TOPDOWN;
}
// The view a name stands for; nothing for any other text.
constexpr std::optional<RendererKind> parse_renderer(std::string_view name) {
  if (name == ANGLED_TOPDOWN) return RendererKind::AngledTopdown;
  if (name == PERSPECTIVE) return RendererKind::Perspective;
  return std::nullopt;
}

// Player and interaction
inline constexpr double PLAYER_SPEED = 3.0;
inline constexpr double PLAYER_SPEED_BOOST = 2.0;
inline constexpr double PLAYER_RADIUS = 0.45;
inline constexpr double INTERACTION_DISTANCE = 2.5;
inline constexpr double BASE_RETURN_DISTANCE = 2.5;

// Interface text
inline constexpr int UI_FONT_SIZE = 22;
inline constexpr int UI_TITLE_SIZE = 28;

// Instruments and navigation
inline constexpr double GEO_SCAN_RADIUS = 8.0;
inline constexpr Rgba SCAN_AREA_COLOR{75, 160, 185, 18};
inline constexpr Rgba SCAN_BORDER_COLOR{90, 190, 215, 110};
inline constexpr double NAV_DISTANCE_SCALE_ERROR = 0.02;
inline constexpr double NAV_HEADING_ERROR_DEGREES = 4.0;
inline constexpr double NAV_HEADING_VARIATION_DISTANCE = 25.0;
inline constexpr double NAV_ROUTE_SAMPLE_DISTANCE = 0.75;

// Oxygen (free levels; the campaign keeps its own constants)
inline constexpr double LEVEL_OXYGEN_SECONDS = 900;

// Scene scale and ground
inline constexpr double PIXELS_PER_METER = 40.0;
inline constexpr double GROUND_Y_SCALE = 0.85;
inline constexpr Rgb BACKGROUND_COLOR{43, 45, 49};

// Player sprite (both renderers)
inline constexpr double PLAYER_SPRITE_WORLD_HEIGHT = 3.8;
inline constexpr std::array<double, 2> PLAYER_SPRITE_ANCHOR{0.5, 1.0};
inline constexpr double PLAYER_WALK_FRAME_DISTANCE = 0.75;
inline constexpr bool PLAYER_SPRITE_SMOOTH = false;
inline constexpr bool PLAYER_BACK_VIEWS_ENABLED = true;
inline constexpr bool PLAYER_WALK_INSERT_IDLE = true;
inline constexpr double PLAYER_WALK_IDLE_FRACTION = 0.2;
inline constexpr bool PLAYER_ANIMATION_STRICT_CANVAS = false;

// Perspective renderer only
inline constexpr bool PLAYER_SHADOW_ENABLED = true;
inline constexpr std::array<double, 2> PLAYER_SHADOW_DIRECTION{1.0, -0.5};
inline constexpr double PLAYER_SHADOW_LENGTH = 1.2;
inline constexpr double PLAYER_SHADOW_WIDTH = 1.0;
inline constexpr int PLAYER_SHADOW_ALPHA = 245;
inline constexpr Rgb PLAYER_SHADOW_COLOR{8, 10, 13};
inline constexpr int PLAYER_SHADOW_MASK_HEIGHT = 128;
inline constexpr bool PLAYER_SHADOW_HIDE_WHEN_OCCLUDED = true;
inline constexpr int PLAYER_SHADOW_HIDE_PIXEL_THRESHOLD = 12;
inline const std::optional<int> HORIZON_SKY_CROP_HEIGHT = std::nullopt;
inline constexpr bool HORIZON_SKY_LOOP = true;
inline constexpr bool HORIZON_SKY_MIRROR_LOOP = false;
inline constexpr double HORIZON_SKY_PARALLAX = 0.0;
inline constexpr double HORIZON_MOUNTAINS_SCALE = 1.0;
inline constexpr double HORIZON_MOUNTAINS_OFFSET_X = 0.0;
inline constexpr double HORIZON_MOUNTAINS_OFFSET_Y = 90.0;
inline constexpr bool HORIZON_MOUNTAINS_CROP = true;
inline constexpr bool HORIZON_MOUNTAINS_SMOOTH = false;
inline constexpr double HORIZON_FALLBACK_RIDGE_HEIGHT = 20.0;
inline constexpr bool HORIZON_MOUNTAINS_LOOP = true;
inline constexpr bool HORIZON_MOUNTAINS_MIRROR_LOOP = true;
inline constexpr double HORIZON_MOUNTAINS_PARALLAX = 0.8;
inline constexpr bool HORIZON_LINE_ENABLED = true;
inline constexpr double HORIZON_LINE_HEIGHT = 8.0;
inline constexpr double HORIZON_LINE_OFFSET_Y = 0.0;
inline constexpr bool HORIZON_LINE_LOOP = true;
inline constexpr bool HORIZON_LINE_MIRROR_LOOP = false;
inline constexpr double HORIZON_LINE_PARALLAX = 0.0;
inline constexpr int HORIZON_LINE_DARK_THRESHOLD = 90;
inline constexpr double HORIZON_LINE_CONTOUR_OFFSET = HORIZON_LINE_OFFSET_Y;
inline constexpr int CRATER_MESH_SEGMENTS = 16;
inline constexpr int CRATER_MESH_RADIAL_STEPS = 6;
// Crater terrain hides a billboard only when nearer than its foot by more
// than this, so the ground an object stands on never eats its base.
inline constexpr double CRATER_MESH_OCCLUSION_DEPTH_BIAS = 0.02;
// Crater-mesh switches that the loading worker sets for the run
// (prepare_gameplay_craters) and puts back at exit; empty means unset. No
// renderer reads them: they record how the run was prepared.
inline std::optional<bool> CRATER_MESH_ENABLED;
inline std::optional<std::vector<std::string>> CRATER_MESH_LABELS;
inline std::optional<bool> CRATER_MESH_OCCLUSION_ENABLED;
inline std::optional<bool> CRATER_MESH_TEXTURE_ENABLED;
inline std::optional<double> CRATER_MESH_TEXTURE_RESOLUTION;
inline std::optional<double> CRATER_MESH_TEXTURE_LIGHTING;

}  // namespace settings
