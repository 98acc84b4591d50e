/*
 * Turns a page's notification arguments into a NotificationRequest and escapes text for the markup
 * that notification servers read. read_notification_request requires a string title, which is kept
 * as plain summary text. It also takes an optional string body, which is passed through
 * escape_markup, and an optional boolean silent flag. escape_markup copies bytes one by one and
 * replaces XML specials, C0 controls and DEL, and two-byte UTF-8 C1 controls. Every refusal goes
 * through refuse, so all errors share one text shape.
 */
#include "shell/notification_request.hpp"

#include <cstdio>

namespace quillmet::shell {
namespace {

std::string character_reference(unsigned code) {
    char buffer[16];
    // Lower-case hex with no padding: 0x1b gives "&#x1b;". The byte values passed here need at
    // most seven characters, well inside the buffer.
    std::snprintf(buffer, sizeof buffer, "&#x%x;", code);
    return buffer;
}

std::unexpected<Error> refuse(std::string_view command, std::string_view key,
                              std::string_view reason) {
    return fail("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                "`: " + std::string(reason));
}

}  // namespace

std::string escape_markup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast makes bytes from 0x80 up compare as 128..255, so the 0xc2 test below can match.
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '&':
                escaped += "&amp;";
                continue;
            case '<':
                escaped += "&lt;";
                continue;
            case '>':
                escaped += "&gt;";
                continue;
            case '\'':
                escaped += "&apos;";
                continue;
            case '"':
                escaped += "&quot;";
                continue;
            default:
                break;
        }
        // Tab, line feed and carriage return are not in these ranges and are copied unchanged.
        if ((c >= 0x01 && c <= 0x08) || c == 0x0b || c == 0x0c || (c >= 0x0e && c <= 0x1f) ||
            c == 0x7f) {
            escaped += character_reference(c);
            continue;
        }
        // C1 controls (U+0080..U+009F, two bytes C2 80..C2 9F) except NEL,
        // which GLib lets through as it is.
        if (c == 0xc2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f && next != 0x85) {
                // U+0080..U+00BF are encoded as C2 followed by the code point itself, so the
                // second byte is the value to reference: C2 9B gives "&#x9b;".
                escaped += character_reference(next);
                // Consumes the second byte so it is not copied again on the next pass.
                ++i;
                continue;
            }
        }
        // Any other byte, including the parts of other multibyte sequences, is copied as it is.
        escaped += static_cast<char>(c);
    }
    return escaped;
}

Result<NotificationRequest> read_notification_request(std::string_view command,
                                                      const nlohmann::json& args) {
    // Arguments that are not an object are looked up in an empty object, so they fail as a missing
    // title.
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& object = args.is_object() ? args : empty;
    NotificationRequest request;

    const auto title = object.find("title");
    // A null title is refused like an absent one, whereas a null body or silent flag counts as
    // absent.
    if (title == object.end() || title->is_null()) {
        return refuse(command, "title", "missing field `title`");
    }
    if (!title->is_string()) return refuse(command, "title", "expected a string");
    request.summary = title->get<std::string>();

    const auto body = object.find("body");
    // With no body, body_markup stays empty.
    if (body != object.end() && !body->is_null()) {
        if (!body->is_string()) return refuse(command, "body", "expected a string");
        request.body_markup = escape_markup(body->get_ref<const std::string&>());
    }

    const auto silent = object.find("silent");
    if (silent != object.end() && !silent->is_null()) {
        if (!silent->is_boolean()) return refuse(command, "silent", "expected a boolean");
        // Absent or null, silent keeps its default of false.
        request.silent = silent->get<bool>();
    }
    return request;
}

}  // namespace quillmet::shell
