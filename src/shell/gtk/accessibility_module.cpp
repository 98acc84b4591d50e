/*
 * Serves one operation, announce, and refuses any other name as not found. It reads the text
 * through read_announcement and tells a non-empty text through the calling window's announcer.
 */
#include "shell/gtk/accessibility_module.hpp"

#include "shell/announcement.hpp"
#include "shell/gtk/announcer.hpp"
#include "shell/permissions.hpp"

namespace quillmet::shell::gtk {

void AccessibilityModule::handle(std::string_view operation, const nlohmann::json& args,
                                 ModuleCall call) {
    answer_guarded(call, [&] {
        if (operation != "announce") {
            call.reply.error(command_not_found("accessibility:" + std::string(operation)).message);
            return;
        }
        Result<std::string> text = read_announcement("accessibility:announce", args);
        if (!text) {
            call.reply.error(text.error().message);
            return;
        }
        // An empty text, or a window without an announcer, is skipped but still answered null
        // below.
        if (GtkLabel* announcer = m_announcer_of(call.label); announcer && !text->empty()) {
            announce(announcer, *text);
        }
        call.reply.value(nullptr);
    });
}

}  // namespace quillmet::shell::gtk
