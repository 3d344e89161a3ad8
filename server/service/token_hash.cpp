// Player tokens on OpenSSL: RAND_bytes for the secret, EVP SHA-256 for its digest.
#include "service/token_hash.hpp"

#include <algorithm>
#include <array>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace nf::lb {

namespace {

// A token starts as random bytes and leaves as hex text, and HashToken digests that text, not the
// bytes behind it. Tokens and digests both pass through Hex, so they share one lower-case form,
// which lets SameDigest compare digests as plain text.
std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(count * 2, '0');
  for (std::size_t i = 0; i < count; ++i) {
    // The high half of the byte comes first: 0x3F becomes '3', then 'f'.
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0xF];
  }
  return out;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string NewToken() {
  std::array<unsigned char, kTokenHexLength / 2> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  return Hex(bytes.data(), bytes.size());
}

bool IsWellFormedToken(std::string_view token) {
  return token.size() == kTokenHexLength && std::all_of(token.begin(), token.end(), IsLowerHex);
}

std::string HashToken(std::string_view token) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  // The array has room for OpenSSL's longest digest; SHA-256 fills 32 bytes of it, and length
  // keeps the rest out.
  return Hex(digest.data(), length);
}

bool SameDigest(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads a.size() bytes from both sides, so unequal sizes must be turned away
  // first.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace nf::lb
