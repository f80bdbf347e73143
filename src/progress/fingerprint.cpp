/*
 * Turns a level and its magnetic sources into a SHA-256 fingerprint and decides whether a saved
 * one still belongs to that level. digest_of wraps both in one JSON document, canonical_json
 * writes it as a single fixed text with sorted keys and no spaces, and the hash is taken over that
 * text. A change in how write_value or its helpers lay out a value therefore changes the
 * fingerprints of levels that contain such a value, and saved ones stop matching.
 */
#include "progress/fingerprint.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/digest.hpp"

namespace progress {

namespace {

using platform::Json;

void write_string(std::string& out, const std::string& text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += HEX[(c >> 4) & 0x0F];
          out += HEX[c & 0x0F];
        } else {
          out += c;  // UTF-8 bytes and DEL pass as they are
        }
    }
  }
  out += '"';
}

// Shortest round-trip digits, laid out positionally for exponents -4..15
// and as d.ddde±XX otherwise.
void write_float(std::string& out, double value) {
  if (!std::isfinite(value)) {
    const std::string constant = std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    throw platform::JsonConstantError(constant, "The number " + constant + " has no canonical JSON form");
  }
  char buffer[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same double. The
  // code below takes the scientific form apart into sign, digits and exponent: 1500.0 arrives as
  // 1.5e+03 and leaves digits 15 and exponent 3.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (result.ec != std::errc()) throw std::logic_error("cannot format a number");
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  if (!mantissa.empty() && mantissa[0] == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa)
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int count = static_cast<int>(digits.size());

  if (exponent >= -4 && exponent < 16) {
    // With digits 12 and exponent -4, three zeros follow the point: 0.00012.
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (count <= exponent + 1) {
      // Digits 15 with exponent 3 are padded to 1500. The closing .0 keeps a float apart from the
      // integer of the same value, which write_value prints bare.
      out += digits;
      out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
      out += ".0";
    } else {
      // Digits 125 with exponent 1 split after two digits into 12.5.
      out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out += digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return;
  }
  out += digits[0];
  if (count > 1) {
    out += '.';
    out += digits.substr(1);
  }
  // The exponent has a sign and at least two digits: 1e+16, 1.5e-07.
  out += exponent < 0 ? "e-" : "e+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

void write_value(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case Json::value_t::number_float: write_float(out, value.get<double>()); break;
    case Json::value_t::string: write_string(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        write_value(out, item);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      // Byte order of UTF-8 keys is their code-point order.
      std::vector<const std::string*> keys;
      for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(&it.key());
      // Sorting makes the text independent of the order the JSON object keeps its keys in;
      // pointers avoid copying the keys.
      std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
      out += '{';
      bool first = true;
      for (const std::string* key : keys) {
        if (!first) out += ',';
        first = false;
        write_string(out, *key);
        out += ':';
        write_value(out, value.at(*key));
      }
      out += '}';
      break;
    }
    default: throw std::invalid_argument("value has no canonical JSON form: " + platform::json_type_name(value));
  }
}

std::string digest_of(Json level, MagneticSources sources) {
  Json table = Json::array();
  // Rows go in as given, so the same sources in another order give another fingerprint.
  for (const MagneticSourceRow& source : sources) table.push_back(Json::array({source[0], source[1], source[2], source[3]}));
  Json document = Json::object();
  document["level"] = std::move(level);
  document["magnetic_sources"] = std::move(table);
  return platform::sha256_hex(canonical_json(document));
}

// Fingerprints of shipped maps as they were before a change that keeps their
// saves good: such a save still loads, and the game rewrites it with today's.
struct EarlierFingerprint {
  const char* level_id;
  const char* fingerprint;
};
constexpr EarlierFingerprint EARLIER_FINGERPRINTS[] = {
    // The campaign before its radio zones and the beacons' own conversations
    // (data/maps/campaign.level.json of 8f9abfe), with today's magnetic sources.
    {"tessaril_campaign", "99d9852cf8248e165d5741f584c5f68e9a55a10fc24262865f716fa4087039b4"},
};

bool earlier_fingerprint(const std::string& saved, const std::string& level_id) {
  // Both fields must match, so an old fingerprint of one level does not vouch for another.
  return std::any_of(std::begin(EARLIER_FINGERPRINTS), std::end(EARLIER_FINGERPRINTS),
                     [&](const EarlierFingerprint& e) { return level_id == e.level_id && saved == e.fingerprint; });
}

}  // namespace

std::string canonical_json(const Json& value) {
  std::string out;
  write_value(out, value);
  return out;
}

std::string fingerprint(const levels::Level& level, MagneticSources sources) {
  return digest_of(level.to_dict(), sources);
}

bool matches_level_fingerprint(const Json& saved, const levels::Level& level, MagneticSources sources) {
  if (!saved.is_string()) return false;
  // The usual case comes first; the listed earlier fingerprints and the legacy form are tried only
  // when it fails.
  if (saved.get_ref<const std::string&>() == fingerprint(level, sources)) return true;
  if (earlier_fingerprint(saved.get_ref<const std::string&>(), level.id.str())) return true;
  if (!level.legacy_respawn) return false;
  // The level is hashed again with legacy_respawn in place of its present player respawn, so saves
  // fingerprinted with that value are still recognised. Everything else, the magnetic sources
  // included, must be as now.
  Json legacy = level.to_dict();
  legacy["player"]["respawn"] = *level.legacy_respawn;
  return saved.get_ref<const std::string&>() == digest_of(std::move(legacy), sources);
}

}  // namespace progress
