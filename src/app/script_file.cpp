// Bounded reading of a script file, line cleaning and message quotes.
#include "app/script_file.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace nf {
namespace {

constexpr std::string_view kBlanks = " \t";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsControl(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7f; }

std::string_view Trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string& out, std::string* error) {
  std::error_code ec;
  // A folder opens and reads as empty on Linux: it would run as a script of no steps.
  if (std::filesystem::is_directory(path, ec)) {
    *error = "the script " + path + " is a folder, not a file";
    return false;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot read the script " + path;
    return false;
  }
  out.clear();
  std::array<char, 1 << 16> buffer{};
  // Read by chunks up to one byte past the limit: /dev/zero or a pipe has no
  // size to ask for beforehand.
  while (out.size() <= kMaxScriptBytes) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    out.append(buffer.data(), got);
    if (got < buffer.size()) break;
  }
  if (std::ferror(file.get())) {
    *error = "cannot read the script " + path;
    return false;
  }
  if (out.size() > kMaxScriptBytes) {
    *error = "the script " + path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    return false;
  }
  return true;
}

bool StepTextOf(std::string_view raw, std::string_view& step, std::string& why) {
  if (raw.size() > kMaxScriptLineBytes) {
    why = "the line is longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
    return false;
  }
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  for (const char c : raw) {
    if (IsControl(static_cast<unsigned char>(c))) {
      why = "the line holds a control character";
      return false;
    }
  }
  step = Trim(raw.substr(0, raw.find('#')));
  return true;
}

std::string QuoteForMessage(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text.substr(0, kScriptQuoteChars)) {
    const auto byte = static_cast<unsigned char>(c);
    quoted += byte >= 0x20 && byte < 0x7f ? c : '?';
  }
  if (text.size() > kScriptQuoteChars) quoted += "...";
  return quoted + "\"";
}

}  // namespace nf
