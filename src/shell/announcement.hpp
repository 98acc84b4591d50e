#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet::shell {

// The longest announcement a page may ask for, in characters: a sentence or
// two is what a screen reader should say of a change, and a page that sends
// a book would hold the reader's voice for minutes.
inline constexpr std::size_t longest_announcement = 500;

// Reads the page's `{text}` for a screen reader: a string, cut after
// `longest_announcement` characters; control characters go (line breaks and
// tabs become spaces, as a voice reads them), and so do ill-formed UTF-8
// bytes. Anything but a string is refused with
// "invalid args `text` for command `<command>`: <reason>".
Result<std::string> read_announcement(std::string_view command, const nlohmann::json& args);

}  // namespace quillmet::shell
