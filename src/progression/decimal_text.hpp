// Writing whole numbers into label strings: the screens rewrite their labels
// every frame, so this keeps to the string's own buffer once it has room.
#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace nf {

// `out` becomes `prefix` followed by `value` as a plain decimal integer.
// Only the first write into a short string may grow it.
inline void WriteDecimal(std::string& out, std::int64_t value, std::string_view prefix = {}) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const std::size_t length = prefix.size() + static_cast<std::size_t>(end - digits);
  if (out.capacity() < length) out.reserve(length < 32 ? 32 : length);
  out.assign(prefix);
  out.append(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace nf
