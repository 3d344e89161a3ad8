// A small JSON object writer for reports: keys in the order written,
// strings escaped, no allocation beyond the output string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace nf {

// Writes JSON front to back through chained calls: BeginObject().Field("a", 1).Field("b",
// true).EndObject() leaves {"a":1,"b":true} in Text(). The text is complete only once each opened
// object and array has been closed.
class JsonWriter {
 public:
  JsonWriter& BeginObject(std::string_view key = {});
  JsonWriter& EndObject();
  JsonWriter& BeginArray(std::string_view key);
  JsonWriter& EndArray();
  JsonWriter& Value(std::int64_t value);
  JsonWriter& Field(std::string_view key, std::string_view value);
  // Without this overload a string literal would pick bool, since pointer to bool is a built-in
  // conversion and beats the one to string_view.
  JsonWriter& Field(std::string_view key, const char* value) { return Field(key, std::string_view(value)); }
  JsonWriter& Field(std::string_view key, std::int64_t value);
  JsonWriter& Field(std::string_view key, int value) { return Field(key, static_cast<std::int64_t>(value)); }
  JsonWriter& Field(std::string_view key, std::uint64_t value) { return Field(key, static_cast<std::int64_t>(value)); }
  JsonWriter& Field(std::string_view key, double value);
  JsonWriter& Field(std::string_view key, bool value);

  const std::string& Text() const { return out_; }
  static void AppendEscaped(std::string& out, std::string_view text);

 private:
  void Key(std::string_view key);
  std::string out_;
  // True once the current level holds an element, so the next one starts with a comma.
  bool needComma_ = false;
};

}  // namespace nf
