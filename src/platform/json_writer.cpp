// JSON text for reports.
#include "platform/json_writer.hpp"

#include <cmath>
#include <cstdio>

namespace nf {

// Builds JSON by appending to one string, with needComma_ as the state that carries over between
// calls. Key writes the separating comma and the name, openers clear the flag so their first child
// gets no comma, and closers and Value set it again. Nesting is not tracked, so the caller must
// pair each Begin with its End.
void JsonWriter::AppendEscaped(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void JsonWriter::Key(std::string_view key) {
  if (needComma_) out_ += ',';
  // An empty key writes no name, as the outermost object and objects inside an array need.
  if (!key.empty()) {
    AppendEscaped(out_, key);
    out_ += ':';
  }
  needComma_ = true;
}

JsonWriter& JsonWriter::BeginObject(std::string_view key) {
  Key(key);
  out_ += '{';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray(std::string_view key) {
  Key(key);
  out_ += '[';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Value(std::int64_t value) {
  if (needComma_) out_ += ',';
  out_ += std::to_string(value);
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::Field(std::string_view key, std::string_view value) {
  Key(key);
  AppendEscaped(out_, value);
  return *this;
}

JsonWriter& JsonWriter::Field(std::string_view key, std::int64_t value) {
  Key(key);
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Field(std::string_view key, double value) {
  Key(key);
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  out_ += buf;
  return *this;
}

JsonWriter& JsonWriter::Field(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "true" : "false";
  return *this;
}

}  // namespace nf
