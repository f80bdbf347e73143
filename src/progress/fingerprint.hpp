#pragma once
// The fingerprint that ties saved progress to the exact level and magnetic
// field it was made with: SHA-256 of one canonical JSON text of both, so
// that any change of either (an object moved by a centimetre, a source
// changed) refuses old saves.

#include <array>
#include <span>
#include <string>

#include "levels/level_format.hpp"
#include "platform/json.hpp"

namespace progress {

// One source of the magnetic field as hashed: x, y, peak, width. Passed in
// as plain numbers because the instruments sit beside this folder and read
// their own saved sections through it.
using MagneticSourceRow = std::array<double, 4>;
using MagneticSources = std::span<const MagneticSourceRow>;

// Canonical JSON: keys sorted by code point, no whitespace, text other than
// ASCII as it is, only the quote, the backslash and control characters
// escaped, integers as integers and floating values in their shortest
// round-trip form, always with a fraction or an exponent (200.0, 0.35,
// 1e-06, 1e+16). A non-finite number is a platform::JsonConstantError.
std::string canonical_json(const platform::Json& value);

// 64 lowercase hexadecimal digits of the canonical text of
// {"level": level.to_dict(), "magnetic_sources": [[x, y, peak, width], ...]}.
std::string fingerprint(const levels::Level& level, MagneticSources sources);

// Whether a saved fingerprint belongs to this level and field. Saves made
// while levels still carried player.respawn are matched with that value put
// back into the level's canonical form, and saves of a shipped map as it was
// before a compatible change by that map's earlier fingerprint; the caller
// rewrites them.
bool matches_level_fingerprint(const platform::Json& saved, const levels::Level& level, MagneticSources sources);

}  // namespace progress
