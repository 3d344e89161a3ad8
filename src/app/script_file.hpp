// Reading a --script file safely: bounded in size, split into lines that are
// bounded too, and quoted in messages without flooding the terminal.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace nf {

// A script is a page of steps; anything far bigger is a wrong file
// (a device, a log, a binary) and is refused before it fills memory.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxScriptLineBytes = 4096;
// How much of a bad line a message shows.
inline constexpr std::size_t kScriptQuoteChars = 80;

// The whole file into `out`; false with one sentence in `error` when it is
// missing, a folder, unreadable or larger than kMaxScriptBytes.
bool ReadScriptFile(const std::string& path, std::string& out, std::string* error);

// The step on a raw line (without its '\n'): a CR of a Windows line end, a
// '#' comment and the blanks around the rest are dropped; empty for a blank
// or comment line. False with the reason in `why` for a line longer than
// kMaxScriptLineBytes or one that holds a control character.
bool StepTextOf(std::string_view raw, std::string_view& step, std::string& why);

// The text for a message: at most kScriptQuoteChars characters, every byte
// outside printable ASCII shown as '?', "..." when cut, in double quotes.
std::string QuoteForMessage(std::string_view text);

}  // namespace nf
