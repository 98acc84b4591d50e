/*
 * Writes and reads the session autostart entry that starts the program at login.
 * autostart_entry_text assembles the desktop file, passing the executable path through
 * quote_exec_argument and then escape_desktop_value for `Exec`. autostart_entry_enabled scans an
 * existing entry's text for the keys that switch it off.
 */
#include "shell/autostart_entry.hpp"

namespace quillmet::shell {
namespace {

// Carriage returns are trimmed with blanks so files with CRLF line ends compare like LF ones.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// "/opt/My App/50%" becomes "\"/opt/My App/50%%\"". The quotes keep the space inside one argument.
std::string quote_exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        switch (c) {
            case '"':
            case '`':
            case '$':
            case '\\':
                quoted += '\\';
                quoted += c;
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

// A value holding a line break becomes one physical line, so it cannot start a new key.
std::string escape_desktop_value(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string autostart_entry_text(const AutostartEntry& entry, std::string_view executable_path) {
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + escape_desktop_value(entry.name) + "\n";
    text += "Comment=" + escape_desktop_value(entry.comment) + "\n";
    // Quoted first and escaped second. A path a\b becomes "a\\b" when quoted and then "a\\\\b" in
    // the file.
    text += "Exec=" + escape_desktop_value(quote_exec_argument(executable_path)) + "\n";
    // Once the program is removed the session skips the entry instead of
    // failing to start a missing file at every login.
    text += "TryExec=" + escape_desktop_value(executable_path) + "\n";
    text += "Icon=" + escape_desktop_value(entry.icon) + "\n";
    text += "Terminal=false\n";
    text += "StartupNotify=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return text;
}

// Reads line by line and keeps track of the current group; only keys under [Desktop Entry] count.
// The first switch-off key found returns false. Empty text, or text without such a key, counts as
// enabled.
bool autostart_entry_enabled(std::string_view entry_text) {
    bool in_main_group = false;
    while (!entry_text.empty()) {
        const std::size_t end = entry_text.find('\n');
        const std::string_view line = trim(entry_text.substr(0, end));
        // A last line without a newline is still read, and the loop then ends on the empty rest.
        entry_text =
            end == std::string_view::npos ? std::string_view{} : entry_text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Every group header resets the flag, so keys under a later group such as a desktop
            // action are skipped.
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group) continue;
        const std::size_t equals = line.find('=');
        // A line without "=" is ignored rather than ending the scan.
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    return true;
}

}  // namespace quillmet::shell
