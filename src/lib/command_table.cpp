#include "lib/command_table.hpp"

#include <array>

#include "config/app_version.hpp"
#include "lib/file_commands.hpp"
#include "lib/json_text.hpp"
#include "lib/window_bounds.hpp"
#include "lib/window_control.hpp"

namespace quillmet {
namespace {

using Reply = Result<std::string>;

constexpr std::string_view json_null = "null";

struct Call {
    CommandContext& context;
    std::string_view command;
    ArgumentReader arguments;

    HostState& state() const { return context.state; }
};

std::string json_bool(bool value) { return value ? "true" : "false"; }

std::string json_string(std::string_view text) {
    return dump_compact(nlohmann::json(std::string(text)));
}

Reply null_or_error(const Result<void>& outcome) {
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    return std::string(json_null);
}

std::unexpected<Error> state_missing(std::string_view type, std::string_view argument,
                                     std::string_view command) {
    return fail("el estado `" + std::string(type) + "` no está registrado (argumento `" +
                std::string(argument) + "` de la orden `" + std::string(command) + "`)");
}

// The host-side arguments, read in the same step order as the page's own.
Result<std::string_view> read_window(const Call& call) {
    if (call.context.window_label.empty()) {
        return fail("la orden `" + std::string(call.command) +
                    "` solo se atiende desde la página de una ventana");
    }
    return call.context.window_label;
}

Result<StorageService*> read_storage(const Call& call, std::string_view argument) {
    if (!call.state().storage) {
        return state_missing("StorageState", argument, call.command);
    }
    return call.state().storage.get();
}

Result<const WindowBoundsStore*> read_bounds_store(const Call& call) {
    if (!call.state().bounds) {
        return state_missing("WindowBoundsStore", "state", call.command);
    }
    return &*call.state().bounds;
}

Result<BlockerMonitor*> read_blocker(const Call& call) {
    if (!call.state().blocker) {
        return state_missing("BlockerMonitor", "state", call.command);
    }
    return &*call.state().blocker;
}

#define QUILLMET_READ(variable, expression) \
    auto variable = (expression);           \
    if (!variable) return std::unexpected(variable.error())

Reply get_storage_data_command(Call& call) {
    QUILLMET_READ(storage, read_storage(call, "state"));
    return (*storage)->load_response_json();
}

Reply save_storage_data_command(Call& call) {
    QUILLMET_READ(storage, read_storage(call, "state"));
    QUILLMET_READ(data, call.arguments.any("data"));
    // `includeData: false` asks for the answer without the stored document:
    // the running timer's heartbeat never reads it, and with a long history
    // carrying it into the page costs far more than the save itself.
    QUILLMET_READ(include_data, call.arguments.optional_flag("includeData"));
    return (*storage)->save_response_json(*data, include_data->value_or(true)
                                                     ? SaveReply::with_document
                                                     : SaveReply::without_document);
}

Reply open_data_folder_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(storage, read_storage(call, "state"));
    if (*window != main_window_label) {
        return fail("Esta operación solo está disponible en la ventana principal");
    }
    return null_or_error((*storage)->open_data_folder());
}

Reply set_window_title_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(title, call.arguments.text("title"));
    QUILLMET_READ(counting, call.arguments.optional_counting_title("clock"));
    return null_or_error(set_window_title(call.state(), *window, *title, *counting));
}

Reply close_window_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    return null_or_error(close_window(call.state(), *window));
}

Reply minimize_window_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(storage, read_storage(call, "storage"));
    return null_or_error(minimize_window(call.state(), *window));
}

Reply toggle_maximize_window_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    return null_or_error(toggle_maximize_window(call.state(), *window));
}

Reply is_window_maximized_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(maximized, call.state().host.is_maximized(*window));
    return json_bool(*maximized);
}

Reply start_window_dragging_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    return null_or_error(call.state().host.start_dragging(*window));
}

Reply toggle_mini_mode_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(store, read_bounds_store(call));
    QUILLMET_READ(enabled, call.arguments.optional_flag("enabled"));
    QUILLMET_READ(mode, toggle_mini_mode(call.state(), **store, *window, *enabled));
    return json_bool(*mode);
}

Reply load_window_state_command(Call& call) {
    QUILLMET_READ(store, read_bounds_store(call));
    auto bounds = load_window_bounds(**store, main_window_label);
    return bounds ? serialize_saved_bounds(*bounds) : std::string(json_null);
}

Reply get_app_version_command(Call&) { return json_string(config::app_version); }

Reply read_import_file_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(path, call.arguments.text("filePath"));
    QUILLMET_READ(content, read_import_file(call.state(), *window, *path));
    return json_string(*content);
}

Reply write_export_file_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(path, call.arguments.text("filePath"));
    QUILLMET_READ(content, call.arguments.text("content"));
    return null_or_error(write_export_file(call.state(), *window, *path, *content));
}

Reply sync_blocker_monitor_command(Call& call) {
    QUILLMET_READ(monitor, read_blocker(call));
    QUILLMET_READ(payload, call.arguments.blocker_payload("payload"));
    sync_blocker_monitor(**monitor, *payload);
    return std::string(json_null);
}

#undef QUILLMET_READ

struct CommandEntry {
    std::string_view name;
    Reply (*handler)(Call&);
};

constexpr std::array<CommandEntry, 15> command_table = {{
    {"get_storage_data", get_storage_data_command},
    {"save_storage_data", save_storage_data_command},
    {"open_data_folder", open_data_folder_command},
    {"read_import_file", read_import_file_command},
    {"write_export_file", write_export_file_command},
    {"get_app_version", get_app_version_command},
    {"set_window_title", set_window_title_command},
    {"minimize_window", minimize_window_command},
    {"toggle_maximize_window", toggle_maximize_window_command},
    {"is_window_maximized", is_window_maximized_command},
    {"close_window", close_window_command},
    {"start_window_dragging", start_window_dragging_command},
    {"toggle_mini_mode", toggle_mini_mode_command},
    {"load_window_state", load_window_state_command},
    {"sync_blocker_monitor", sync_blocker_monitor_command},
}};

constexpr std::array<std::string_view, 15> names = [] {
    std::array<std::string_view, 15> result{};
    for (std::size_t i = 0; i < command_table.size(); ++i) {
        result[i] = command_table[i].name;
    }
    return result;
}();

const CommandEntry* find_command(std::string_view command) {
    for (const CommandEntry& entry : command_table) {
        if (entry.name == command) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const std::string_view> command_names() { return names; }

std::optional<Result<std::string>> dispatch_command(CommandContext& context,
                                                    std::string_view command,
                                                    const CommandBody& body) {
    const CommandEntry* entry = find_command(command);
    if (!entry) {
        return std::nullopt;
    }
    Call call{context, command, ArgumentReader(command, body)};
    try {
        return entry->handler(call);
    } catch (const std::exception& error) {
        // The bridge runs this from a GLib callback; nothing may escape it.
        return Result<std::string>(fail(std::string("error interno: ") + error.what()));
    } catch (...) {
        return Result<std::string>(fail("error interno"));
    }
}

}  // namespace quillmet
