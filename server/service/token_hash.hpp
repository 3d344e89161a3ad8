// Player tokens: fresh random secrets and the SHA-256 digest that is all the server
// keeps of them.
#pragma once

#include <string>
#include <string_view>

namespace nf::lb {

inline constexpr std::size_t kTokenHexLength = 64;

// 32 bytes from OpenSSL's generator as 64 lowercase hex digits. Throws
// std::runtime_error if the generator fails, rather than hand out a weak token.
std::string NewToken();

// True for exactly 64 lowercase hex digits, the only form NewToken makes.
bool IsWellFormedToken(std::string_view token);

// SHA-256 of the token's text, as 64 lowercase hex digits.
std::string HashToken(std::string_view token);

// Compares two digests in time that does not depend on where they differ.
bool SameDigest(std::string_view a, std::string_view b);

}  // namespace nf::lb
