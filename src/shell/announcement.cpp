/*
 * Cleans the text a page asks a screen reader to announce. read_announcement refuses arguments
 * that are not an object holding a string `text`, through the message built by refuse. It then
 * walks the string one UTF-8 step at a time and keeps at most `longest_announcement` characters,
 * turning tabs and line breaks into spaces and dropping other control characters and ill-formed
 * bytes.
 */
#include "shell/announcement.hpp"

#include <algorithm>

#include "shell/utf8.hpp"

namespace quillmet::shell {
namespace {

std::unexpected<Error> refuse(std::string_view command, std::string_view reason) {
    return fail("invalid args `text` for command `" + std::string(command) +
                "`: " + std::string(reason));
}

// C0 controls, DEL and the C1 range 0x80–0x9f.
bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7f && code <= 0x9f); }

bool is_space_like(char32_t code) { return code == '\t' || code == '\n' || code == '\r'; }

}  // namespace

Result<std::string> read_announcement(std::string_view command, const nlohmann::json& args) {
    if (!args.is_object()) return refuse(command, "missing field `text`");
    const auto found = args.find("text");
    if (found == args.end() || found->is_null()) return refuse(command, "missing field `text`");
    if (!found->is_string()) return refuse(command, "expected a string");

    const std::string& text = found->get_ref<const std::string&>();
    std::string kept;
    // A code point takes at most four UTF-8 bytes, so this covers the longest text that can be
    // kept.
    kept.reserve(std::min(text.size(), longest_announcement * 4));
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size() && characters < longest_announcement;) {
        const Utf8Step step = utf8_step(text, at);
        const std::size_t start = at;
        at += step.length;
        // An ill-formed sequence is skipped by its whole step length and does not count towards
        // the limit.
        if (!step.code_point) continue;
        // Checked before is_control because tab, newline and return are controls too. "a\tb"
        // becomes "a b", three characters.
        if (is_space_like(*step.code_point)) {
            kept += ' ';
        } else if (is_control(*step.code_point)) {
            continue;
        } else {
            kept.append(text, start, step.length);
        }
        // Only kept characters count, so dropped controls never shorten what a screen reader is
        // given.
        ++characters;
    }
    return kept;
}

}  // namespace quillmet::shell
