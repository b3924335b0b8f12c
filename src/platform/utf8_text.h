#pragma once
// Text inside the program is UTF-8: characters counted and cut whole, text
// that cannot be shown as it is made showable, and file names between UTF-8
// text and paths.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plorvane {

// A character is one well-formed UTF-8 sequence (no surrogates, no overlong
// forms); a byte that starts none counts as one character of its own.

// The bytes of the well-formed sequence that starts at `at`; 0 when none does.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at);
// Whether all of `text` is well-formed UTF-8.
bool isUtf8(std::string_view text);
// How many characters `text` holds.
std::size_t utf8Length(std::string_view text);
// The first `characters` characters of `text`, never cut inside one.
std::string_view utf8Prefix(std::string_view text, std::size_t characters);
// `text` with each byte that starts no well-formed sequence shown as U+FFFD,
// the replacement character: text that can be shown as it is.
std::string utf8Shown(std::string_view text);

// A file name held as UTF-8 text made a path, and a path as UTF-8 text. On
// Windows the text goes through UTF-16, never through the code page of the
// locale (which cannot hold every name and would change the bytes); on
// POSIX systems the bytes stay as they are. A path that cannot be written
// as UTF-8 (a Windows name with a lone surrogate) gives nothing.
std::filesystem::path pathFromUtf8(std::string_view text);
std::optional<std::string> utf8FromPath(const std::filesystem::path& path);
// The path as text for a message: as utf8FromPath, or its printable
// ASCII with "?" for the rest when it cannot be UTF-8.
std::string pathText(const std::filesystem::path& path);

}  // namespace plorvane
