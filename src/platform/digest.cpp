/*
 * Hashes a byte string in one OpenSSL call and spells the digest as hex text, throwing rather than
 * returning a partial result.
 */
#include "platform/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
    throw std::runtime_error("SHA-256 digest failed");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: byte 0x3A becomes "3a".
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace platform
