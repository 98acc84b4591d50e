/*
 * Maps the page's command names to handlers and runs each command in up to two phases. A handler
 * reads its arguments and the host state it needs on the main thread, stopping at the first that
 * fails, then either answers at once or returns a disk step. The disk step returns an answer step
 * that produces the reply. `answer_command` hands disk steps to `after_disk` and replies from the
 * answer step; `dispatch_command` runs both steps in the caller. `guarded` wraps every phase so
 * that an exception becomes an "error interno" refusal instead of escaping.
 */
#include "lib/command_table.hpp"

#include <array>

#include "config/app_version.hpp"
#include "lib/file_commands.hpp"
#include "lib/json_text.hpp"
#include "lib/window_bounds.hpp"
#include "lib/window_control.hpp"

namespace quillmet {
namespace {

using Reply = CommandResult;

constexpr std::string_view json_null = "null";

// Bundles what a handler reads: the caller's context, the command name used in refusal texts, and
// an argument reader bound to this command's body.
struct Call {
    CommandContext& context;
    std::string_view command;
    ArgumentReader arguments;

    HostState& state() const { return context.state; }
};

std::string json_bool(bool value) { return value ? "true" : "false"; }

// Lets nlohmann::json quote and escape the text, so the reply is a complete JSON string literal.
std::string json_string(std::string_view text) {
    return dump_compact(nlohmann::json(std::string(text)));
}

// A success without a value answers JSON `null`; a failure passes through unchanged as the
// refusal.
Reply null_or_error(const Result<void>& outcome) {
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    return std::string(json_null);
}

// The argument name differs by command (minimize passes "storage", the others "state"), so the
// refusal names the argument the caller actually sent.
std::unexpected<Error> state_missing(std::string_view type, std::string_view argument,
                                     std::string_view command) {
    return fail("el estado `" + std::string(type) + "` no está registrado (argumento `" +
                std::string(argument) + "` de la orden `" + std::string(command) + "`)");
}

// The host-side arguments, read in the same step order as the page's own.
Result<std::string_view> read_window(const Call& call) {
    // An empty label means the call came from no window's page, so window commands refuse here
    // before touching any state.
    if (call.context.window_label.empty()) {
        return fail("la orden `" + std::string(call.command) +
                    "` solo se atiende desde la página de una ventana");
    }
    return call.context.window_label;
}

// The raw pointer is what the disk steps capture; the storage object itself stays with the host
// state.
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

// A refusal or an answer ready now.
CommandStart now(CommandResult result) {
    // The alternative is picked by index (0 is `CommandResult`), so the variant never has to
    // choose by converting the value.
    return CommandStart(std::in_place_index<0>, std::move(result));
}

AnswerStep answer_with(CommandResult result) {
    // `mutable` lets the step move its result out when it is run.
    return [result = std::move(result)]() mutable { return std::move(result); };
}

template <typename Step>
CommandStart on_disk(Step step) {
    return CommandStart(std::in_place_index<1>, CommandDiskStep(std::move(step)));
}

// Evaluates the expression once and returns its refusal as a ready answer, so the first argument
// that cannot be read stops the handler before any later one is read.
#define QUILLMET_READ(variable, expression) \
    auto variable = (expression);           \
    if (!variable) return now(std::unexpected(variable.error()))

CommandStart get_storage_data_command(Call& call) {
    QUILLMET_READ(storage, read_storage(call, "state"));
    // Loading runs on the disk thread behind any queued save, so it reads what those saves wrote.
    return on_disk([storage = *storage] { return answer_with(storage->load_response_json()); });
}

CommandStart save_storage_data_command(Call& call) {
    QUILLMET_READ(storage, read_storage(call, "state"));
    QUILLMET_READ(data, call.arguments.any("data"));
    // `includeData: false` asks for the answer without the stored document:
    // the running timer's heartbeat never reads it, and with a long history
    // carrying it into the page costs far more than the save itself.
    QUILLMET_READ(include_data, call.arguments.optional_flag("includeData"));
    // A record list travels as what changed in it, from the revision the
    // page knows the stored list by, or whole with the revision it names it.
    QUILLMET_READ(changes, call.arguments.optional_list_changes("changes"));
    QUILLMET_READ(revisions, call.arguments.optional_revisions("revisions"));
    // A missing `includeData` counts as true, so the stored document comes back unless the page
    // asks otherwise.
    const SaveReply reply =
        include_data->value_or(true) ? SaveReply::with_document : SaveReply::without_document;
    // The data, revisions and changes move into one request owned by the step; `mutable` lets the
    // step move it on into `save_response_json`.
    return on_disk([storage = *storage,
                    request = storage::SaveRequest{std::move(*data), std::move(*revisions),
                                                   std::move(*changes)},
                    reply]() mutable {
        return answer_with(storage->save_response_json(std::move(request), reply));
    });
}

CommandStart open_data_folder_command(Call& call) {
    // The window is read before the storage, so a call from no window refuses with the window
    // reason even when storage is missing.
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(storage, read_storage(call, "state"));
    if (*window != main_window_label) {
        return now(fail("Esta operación solo está disponible en la ventana principal"));
    }
    // The folder's path is read under the storage's lock, which a save holds.
    return on_disk(
        [storage = *storage] { return answer_with(null_or_error(storage->open_data_folder())); });
}

CommandStart set_window_title_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(title, call.arguments.text("title"));
    QUILLMET_READ(counting, call.arguments.optional_counting_title("clock"));
    return now(null_or_error(set_window_title(call.state(), *window, *title, *counting)));
}

CommandStart close_window_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    return now(null_or_error(close_window(call.state(), *window)));
}

CommandStart minimize_window_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(storage, read_storage(call, "storage"));
    // The setting is read behind the saves the page sent before, so a
    // minimize right after the setting was switched obeys it; the window
    // itself is handled back on the main thread.
    return on_disk([&state = call.state(), label = std::string(*window)]() -> AnswerStep {
        const bool to_tray = tray_setting_enabled(state, TraySetting::minimize_to_tray);
        return [&state, label, to_tray] {
            return null_or_error(minimize_window(state, label, to_tray));
        };
    });
}

CommandStart toggle_maximize_window_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    return now(null_or_error(toggle_maximize_window(call.state(), *window)));
}

CommandStart is_window_maximized_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    // Asking the host can fail, and that failure becomes the refusal.
    QUILLMET_READ(maximized, call.state().host.is_maximized(*window));
    return now(json_bool(*maximized));
}

CommandStart start_window_dragging_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    return now(null_or_error(call.state().host.start_dragging(*window)));
}

CommandStart toggle_mini_mode_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    // Refuses before any window changes when no bounds store is registered.
    QUILLMET_READ(store, read_bounds_store(call));
    QUILLMET_READ(enabled, call.arguments.optional_flag("enabled"));
    // Mini's bounds go to the disk thread; the windows switch now.
    QUILLMET_READ(mode, toggle_mini_mode(call.state(), *window, *enabled));
    return now(json_bool(*mode));
}

CommandStart load_window_state_command(Call& call) {
    QUILLMET_READ(store, read_bounds_store(call));
    // `**store` copies the bounds store into the step, which loads the main window's saved bounds
    // on the disk thread.
    return on_disk([store = **store] {
        auto bounds = load_window_bounds(store, main_window_label);
        // With no saved bounds the answer is JSON `null`.
        return answer_with(bounds ? serialize_saved_bounds(*bounds) : std::string(json_null));
    });
}

CommandStart get_app_version_command(Call&) { return now(json_string(config::app_version)); }

CommandStart read_import_file_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(path, call.arguments.text("filePath"));
    // The dialog check runs on the main thread, before anything is queued, so a path never chosen
    // in the dialog never reaches the disk thread.
    if (auto allowed = import_path_allowed(call.state(), *window, *path); !allowed) {
        return now(std::unexpected(allowed.error()));
    }
    return on_disk([path = std::move(*path)] {
        auto content = read_chosen_import_file(path);
        // The file's text goes back as one escaped JSON string; a read failure keeps its refusal.
        return answer_with(content ? CommandResult(json_string(*content))
                                   : CommandResult(std::unexpected(content.error())));
    });
}

CommandStart write_export_file_command(Call& call) {
    QUILLMET_READ(window, read_window(call));
    QUILLMET_READ(path, call.arguments.text("filePath"));
    QUILLMET_READ(content, call.arguments.text("content"));
    if (auto allowed = export_path_allowed(call.state(), *window, *path); !allowed) {
        return now(std::unexpected(allowed.error()));
    }
    return on_disk([path = std::move(*path), content = std::move(*content)] {
        return answer_with(null_or_error(write_chosen_export_file(path, content)));
    });
}

CommandStart sync_blocker_monitor_command(Call& call) {
    QUILLMET_READ(monitor, read_blocker(call));
    QUILLMET_READ(payload, call.arguments.blocker_payload("payload"));
    // Runs entirely on the main thread and always answers `null` once the monitor and payload were
    // read.
    sync_blocker_monitor(**monitor, *payload);
    return now(std::string(json_null));
}

#undef QUILLMET_READ

struct CommandEntry {
    std::string_view name;
    CommandStart (*handler)(Call&);
};

// The table's order is the order `command_names` reports; a name must appear only once, because
// lookup takes the first match.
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

// Built at compile time from the table, so the name list can never disagree with the handlers.
constexpr std::array<std::string_view, 15> names = [] {
    std::array<std::string_view, 15> result{};
    for (std::size_t i = 0; i < command_table.size(); ++i) {
        result[i] = command_table[i].name;
    }
    return result;
}();

// Runs a part of a command with its exceptions turned into the refusal the
// page sees: the bridge runs the commands from GLib callbacks, and their disk
// steps on a thread that must go on with the next save.
template <typename Value, typename Body, typename Refusal>
Value guarded(Body&& body, Refusal&& refusal) {
    // `refusal` turns the failure into the caller's `Value` type: a ready start, an answer step,
    // or a result.
    try {
        return body();
    } catch (const std::exception& error) {
        return refusal(fail(std::string("error interno: ") + error.what()));
    } catch (...) {
        return refusal(fail("error interno"));
    }
}

// A disk step that throws still yields an answer step, which delivers the refusal on the main
// thread.
AnswerStep run_disk_step(CommandDiskStep& step) {
    return guarded<AnswerStep>(
        [&] { return step(); },
        [](CommandResult refusal) { return answer_with(std::move(refusal)); });
}

CommandResult run_answer_step(AnswerStep& answer) {
    return guarded<CommandResult>([&] { return answer(); },
                                  [](CommandResult refusal) { return refusal; });
}

// Linear search with an exact byte comparison; case or whitespace differences do not match.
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

std::optional<CommandStart> start_command(CommandContext& context, std::string_view command,
                                          CommandBody body) {
    const CommandEntry* entry = find_command(command);
    // Unknown names give no start, which leaves the caller to produce the "not found" refusal.
    if (!entry) {
        return std::nullopt;
    }
    // The reader takes the command name so that its own refusals can name the command.
    Call call{context, command, ArgumentReader(command, body)};
    return guarded<CommandStart>([&] { return entry->handler(call); },
                                 [](CommandResult refusal) { return now(std::move(refusal)); });
}

void answer_command(HostState& state, CommandStart started, shell::CommandReply reply) {
    // A ready answer is replied to at once on the caller's thread.
    if (auto* ready = std::get_if<CommandResult>(&started)) {
        reply(std::move(*ready));
        return;
    }
    // The reply travels with the work and comes back with its answer step,
    // so it is only ever answered, or dropped, on the main thread.
    after_disk(state,
               [step = std::get<CommandDiskStep>(std::move(started)),
                reply = std::move(reply)]() mutable -> MainStep {
                   // Runs on the disk thread; the step and the reply then travel together back to
                   // the main thread.
                   AnswerStep answer = run_disk_step(step);
                   return [answer = std::move(answer), reply = std::move(reply)]() mutable {
                       reply(run_answer_step(answer));
                   };
               });
}

std::optional<CommandResult> dispatch_command(CommandContext& context, std::string_view command,
                                              CommandBody body) {
    std::optional<CommandStart> started = start_command(context, command, std::move(body));
    if (!started) {
        return std::nullopt;
    }
    if (auto* ready = std::get_if<CommandResult>(&*started)) {
        return std::move(*ready);
    }
    // The disk step runs here in the caller, not through the disk queue.
    AnswerStep answer = run_disk_step(std::get<CommandDiskStep>(*started));
    return run_answer_step(answer);
}

}  // namespace quillmet
