/*
 * Gates the page's import and export file commands and performs the file reads and writes. A path
 * is allowed only from the main window and only if the matching dialog kind recorded it for that
 * window. An import must be valid UTF-8 and fit the page's limit, measured in the JSON string
 * units that `json_string_units` counts. The combined `read_import_file` and `write_export_file`
 * check the path and then do the file work; the checks and the file work are also exposed
 * separately.
 */
#include "lib/file_commands.hpp"

#include <cerrno>

#include "lib/file_io.hpp"
#include "lib/json_text.hpp"
#include "lib/window_control.hpp"

namespace quillmet {
namespace {

constexpr std::string_view main_only =
    "Esta operación solo está disponible en la ventana principal";
constexpr std::string_view read_prefix = "No se pudo leer el archivo: ";
constexpr std::string_view write_prefix = "No se pudo guardar el archivo: ";
constexpr std::string_view not_chosen = "ruta no elegida en el diálogo";

std::unexpected<Error> fail_with(std::string_view prefix, std::string_view reason) {
    return fail(std::string(prefix) + std::string(reason));
}

}  // namespace

std::uint64_t json_string_units(std::string_view utf8) {
    // Starts at 2 for the surrounding quotes. Example: "é" is 0xC3 0xA9, so 2 + 1 for the lead
    // byte + 0 for the continuation byte = 3.
    std::uint64_t units = 2;
    for (unsigned char byte : utf8) {
        // Lead bytes from 0xF0 up start four-byte characters, which need a surrogate pair.
        if (byte >= 0xF0) {
            units += 2;  // a character beyond the first plane: two code units
        } else if (byte >= 0xC0) {
            units += 1;
        } else if (byte >= 0x80) {
            // A continuation byte adds nothing to its character's units.
        } else if (byte == '"' || byte == '\\' || byte == '\b' || byte == '\f' || byte == '\n' ||
                   byte == '\r' || byte == '\t') {
            // Characters with a short escape take two units, for example \n.
            units += 2;
        } else if (byte < 0x20) {
            units += 6;  // \u00XX
        } else {
            units += 1;
        }
    }
    return units;
}

Result<void> import_path_allowed(HostState& state, std::string_view window_label,
                                 std::string_view file_path) {
    // Checked before the dialog record, so any other window gets the main-window refusal whatever
    // the path.
    if (window_label != main_window_label) {
        return fail(std::string(main_only));
    }
    // Only paths recorded by an open dialog count, so a file chosen for saving cannot be imported,
    // and the reverse holds for exports.
    if (!state.dialog_paths.was_chosen(window_label, shell::FileDialogKind::open, file_path)) {
        return fail_with(read_prefix, not_chosen);
    }
    return {};
}

Result<std::string> read_chosen_import_file(std::string_view file_path, std::uint64_t max_units) {
    auto content =
        read_whole_file(std::filesystem::path(std::string(file_path)), import_size_limit);
    if (!content) {
        // EFBIG from the size-limited read is reported as the size refusal; other errors keep
        // their own message.
        if (content.error().code == EFBIG) {
            return fail_with(read_prefix, "el archivo supera el límite de 6 GiB");
        }
        return fail_with(read_prefix, content.error().message);
    }
    if (!is_valid_utf8(*content)) {
        return fail_with(read_prefix, "stream did not contain valid UTF-8");
    }
    // Measured after the UTF-8 check, so the lead-byte counting above only ever sees well-formed
    // text.
    if (json_string_units(*content) > max_units) {
        return fail_with(read_prefix, "el texto es más largo de lo que la página puede recibir");
    }
    return std::move(*content);
}

Result<std::string> read_import_file(HostState& state, std::string_view window_label,
                                     std::string_view file_path, std::uint64_t max_units) {
    if (auto allowed = import_path_allowed(state, window_label, file_path); !allowed) {
        return std::unexpected(allowed.error());
    }
    return read_chosen_import_file(file_path, max_units);
}

Result<void> export_path_allowed(HostState& state, std::string_view window_label,
                                 std::string_view file_path) {
    if (window_label != main_window_label) {
        return fail(std::string(main_only));
    }
    if (!state.dialog_paths.was_chosen(window_label, shell::FileDialogKind::save, file_path)) {
        return fail_with(write_prefix, not_chosen);
    }
    return {};
}

Result<void> write_chosen_export_file(std::string_view file_path, std::string_view content) {
    auto written = write_file_atomically(std::filesystem::path(std::string(file_path)), content);
    if (!written) {
        return fail_with(write_prefix, written.error().message);
    }
    return {};
}

Result<void> write_export_file(HostState& state, std::string_view window_label,
                               std::string_view file_path, std::string_view content) {
    if (auto allowed = export_path_allowed(state, window_label, file_path); !allowed) {
        return allowed;
    }
    return write_chosen_export_file(file_path, content);
}

}  // namespace quillmet
