#pragma once
// Content digests: slot names and fingerprints of saved progress, and the
// checks that tie saved conversations to their scripts.

#include <string>
#include <string_view>

namespace platform {

// SHA-256 of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace platform
