#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet::shell {

// What one `org.freedesktop.Notifications.Notify` call carries. Servers read
// the body as markup, so it is stored escaped; the summary is plain text.
struct NotificationRequest {
    std::string summary;
    std::string body_markup;
    bool silent = false;
};

// Escapes text for the markup subset that notification servers read, as
// `g_markup_escape_text` does: the five XML specials as entities, and
// control characters (which no XML document may hold) as character references.
std::string escape_markup(std::string_view text);

// Reads the page's `{title, body?, silent?}`. A title that is not text, or a
// body or silent flag of the wrong type, is refused with
// "invalid args `<key>` for command `<command>`: <reason>".
Result<NotificationRequest> read_notification_request(std::string_view command,
                                                      const nlohmann::json& args);

}  // namespace quillmet::shell
