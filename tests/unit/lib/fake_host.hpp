/*
 * In-memory doubles of the host and storage services for unit tests. `FakeHost` sends each window
 * operation through `act` or `query`. Both first check `failures` under the key "<operation>
 * <label>" and then look the label up in `windows`. Only `act` (plus `monitors` and `exit_app`)
 * appends to `calls`, so reads such as `outer_size` never show in the log. With `delayed_geometry`
 * set, `set_position` and `set_size` park their values until a test calls `apply_window_manager`.
 * `FakeStorage` serves `document` as a JSON reply string and keeps every save it receives for
 * later checks.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/host_services.hpp"
#include "lib/storage_service.hpp"

namespace quillmet::testing {

// A desktop of windows by label that records every call, in order, as
// "<operation> <label>". Operations can be made to fail, and moves and
// resizes can be held back as a window manager does under X11.
class FakeHost : public HostServices {
  public:
    // State of one window; every operation reads or changes only the entry for its own label.
    struct Window {
        WindowPosition position;
        // Windows added by a test without a size start at 800 by 600.
        WindowSize size{800, 600};
        // Lower bound that `set_size` enforces per axis; the default-constructed value is what
        // each window starts with.
        WindowSize minimum;
        bool maximized = false;
        bool minimized = false;
        bool visible = false;
        std::string title;
        // Cleared by `set_title`, so at most the last kind of title set is held.
        std::optional<CountingTitle> counting_title;
    };

    // The transparent comparator lets `find` take a `std::string_view` label directly.
    std::map<std::string, Window, std::less<>> windows;
    // Returned as it stands by `monitors`; tests push or clear entries to model other screen
    // layouts.
    std::vector<MonitorInfo> monitor_list;
    // A failing or unknown-window operation is never appended, because the checks run before the
    // push.
    std::vector<std::string> calls;
    // A matching key makes that operation return this message, before the window is even looked
    // up.
    std::map<std::string, std::string> failures;  // "<operation> <label>" -> message
    // Filled by `emit_to_all`, which always succeeds and is not logged in `calls`.
    std::vector<std::pair<std::string, nlohmann::json>> emitted;
    // What `emit_state_to_all` told, in order.
    std::vector<std::pair<std::string, nlohmann::json>> states;
    // Empty until `exit_app` runs.
    std::optional<int> exit_code;
    // When set, moves and resizes are only applied by `apply_window_manager`.
    bool delayed_geometry = false;

    // Starts with "main" visible at 100,100 and 1100 by 720, "mini" hidden at 500,400 and 320 by
    // 190, and one monitor whose work area is 1920 by 1040 at the origin.
    FakeHost() {
        windows["main"] = Window{{100, 100}, {1100, 720}, {}, false, false, true, "Quillmet", {}};
        windows["mini"] =
            Window{{500, 400}, {320, 190}, {}, false, false, false, "Quillmet Mini", {}};
        monitor_list.push_back(MonitorInfo{"screen", WorkArea{0, 0, 1920, 1040}, 1.0});
    }

    // Models the window manager honouring queued requests: the last queued position and size per
    // label take effect.
    void apply_window_manager() {
        for (auto& [label, window] : windows) {
            if (auto found = m_pending_position.find(label); found != m_pending_position.end()) {
                window.position = found->second;
            }
            if (auto found = m_pending_size.find(label); found != m_pending_size.end()) {
                window.size = found->second;
            }
        }
        // Cleared so that a second call replays nothing.
        m_pending_position.clear();
        m_pending_size.clear();
    }

    // Filters the log by operation; the trailing space keeps "set_size" from also matching
    // "set_size_x".
    std::vector<std::string> calls_named(std::string_view operation) const {
        std::vector<std::string> found;
        for (const std::string& call : calls) {
            if (call.starts_with(std::string(operation) + " ")) found.push_back(call);
        }
        return found;
    }

    bool has_window(std::string_view label) const override {
        return windows.find(label) != windows.end();
    }

    Result<void> show(std::string_view label) override {
        return act("show", label, [](Window& w) { w.visible = true; });
    }
    Result<void> hide(std::string_view label) override {
        return act("hide", label, [](Window& w) { w.visible = false; });
    }
    Result<void> minimize(std::string_view label) override {
        return act("minimize", label, [](Window& w) { w.minimized = true; });
    }
    Result<void> unminimize(std::string_view label) override {
        return act("unminimize", label, [](Window& w) { w.minimized = false; });
    }
    Result<void> focus(std::string_view label) override {
        return act("focus", label, [](Window&) {});
    }
    Result<void> maximize(std::string_view label) override {
        return act("maximize", label, [](Window& w) { w.maximized = true; });
    }
    Result<void> unmaximize(std::string_view label) override {
        return act("unmaximize", label, [](Window& w) { w.maximized = false; });
    }
    // Queries go through `query`, which can fail but never appends to `calls`.
    Result<bool> is_maximized(std::string_view label) override {
        return query<bool>("is_maximized", label, [](Window& w) { return w.maximized; });
    }
    Result<bool> is_minimized(std::string_view label) override {
        return query<bool>("is_minimized", label, [](Window& w) { return w.minimized; });
    }
    Result<bool> is_visible(std::string_view label) override {
        return query<bool>("is_visible", label, [](Window& w) { return w.visible; });
    }
    // A plain title replaces any counting title, while `set_counting_title` leaves `title`
    // untouched.
    Result<void> set_title(std::string_view label, std::string_view title) override {
        return act("set_title", label, [&](Window& w) {
            w.title = title;
            w.counting_title.reset();
        });
    }
    Result<void> set_counting_title(std::string_view label, const CountingTitle& title) override {
        return act("set_counting_title", label, [&](Window& w) { w.counting_title = title; });
    }
    Result<WindowPosition> outer_position(std::string_view label) override {
        return query<WindowPosition>("outer_position", label, [](Window& w) { return w.position; });
    }
    Result<WindowSize> outer_size(std::string_view label) override {
        return query<WindowSize>("outer_size", label, [](Window& w) { return w.size; });
    }
    Result<void> set_position(std::string_view label, WindowPosition position) override {
        return act("set_position", label, [&](Window& w) {
            // Queued per label, so a later request replaces an earlier one not yet applied.
            if (delayed_geometry) {
                m_pending_position[std::string(label)] = position;
            } else {
                w.position = position;
            }
        });
    }
    Result<void> set_size(std::string_view label, WindowSize size) override {
        return act("set_size", label, [&](Window& w) {
            // Clamped before it is queued or applied: with minimum 400 by 300, a request for 320
            // by 190 becomes 400 by 300.
            WindowSize applied{std::max(size.width, w.minimum.width),
                               std::max(size.height, w.minimum.height)};
            if (delayed_geometry) {
                m_pending_size[std::string(label)] = applied;
            } else {
                w.size = applied;
            }
        });
    }
    Result<void> set_minimum_size(std::string_view label, WindowSize size) override {
        return act("set_minimum_size", label, [&](Window& w) { w.minimum = size; });
    }
    Result<void> start_dragging(std::string_view label) override {
        return act("start_dragging", label, [](Window&) {});
    }
    Result<void> request_close(std::string_view label) override {
        return act("request_close", label, [](Window&) {});
    }
    Result<std::vector<MonitorInfo>> monitors(std::string_view label) override {
        // Checks only `failures`, so `monitors` works for any label, including one with no window.
        if (auto failed = failure("monitors", label)) return std::unexpected(*failed);
        calls.push_back("monitors " + std::string(label));
        return monitor_list;
    }
    // Logs the exit code where other entries hold a label, for example "exit_app 0".
    void exit_app(int code) override {
        calls.push_back("exit_app " + std::to_string(code));
        exit_code = code;
    }
    Result<void> emit_to_all(std::string_view event, const nlohmann::json& payload) override {
        emitted.emplace_back(std::string(event), payload);
        return {};
    }
    Result<void> emit_state_to_all(std::string_view event, const nlohmann::json& payload) override {
        states.emplace_back(std::string(event), payload);
        return {};
    }

  private:
    // Builds the same "<operation> <label>" key that `act` logs, so a test can copy a logged call
    // into `failures`.
    std::optional<Error> failure(std::string_view operation, std::string_view label) const {
        auto found = failures.find(std::string(operation) + " " + std::string(label));
        if (found == failures.end()) return std::nullopt;
        return Error{found->second};
    }

    template <typename Change>
    Result<void> act(std::string_view operation, std::string_view label, Change change) {
        // The failure check comes first, so an injected error wins even for an unknown label and
        // leaves no trace in `calls`.
        if (auto failed = failure(operation, label)) return std::unexpected(*failed);
        auto window = windows.find(label);
        // An unknown label gives an error through `fail` instead of creating an entry.
        if (window == windows.end()) return fail("la ventana no existe");
        calls.push_back(std::string(operation) + " " + std::string(label));
        // The change runs only after logging, so the log also lists calls whose change does
        // nothing, such as `focus`.
        change(window->second);
        return {};
    }

    template <typename T, typename Read>
    Result<T> query(std::string_view operation, std::string_view label, Read read) {
        if (auto failed = failure(operation, label)) return std::unexpected(*failed);
        auto window = windows.find(label);
        if (window == windows.end()) return fail("la ventana no existe");
        return read(window->second);
    }

    // Filled only when `delayed_geometry` is set and emptied by `apply_window_manager`.
    std::map<std::string, WindowPosition> m_pending_position;
    std::map<std::string, WindowSize> m_pending_size;
};

// A storage that answers from a document in memory.
class FakeStorage : public StorageService {
  public:
    // An empty optional makes `load_response_json` report null data.
    std::optional<nlohmann::json> document = nlohmann::json{{"settings", nlohmann::json::object()}};
    std::filesystem::path folder;
    std::vector<nlohmann::json> saved;
    std::vector<storage::SaveRequest> saved_requests;
    std::vector<SaveReply> save_replies;
    // Also raised by `tray_setting_enabled`, so each tray query counts as a load.
    int loads = 0;
    std::optional<std::string> open_failure;
    int opened = 0;

    // Wraps the document in a success reply; an empty document gives {"success":true,"data":null}.
    std::string load_response_json() override {
        ++loads;
        return R"({"success":true,"data":)" + (document ? document->dump() : "null") + "}";
    }
    // Every save succeeds, and the data, the request and the reply are kept in parallel vectors in
    // arrival order.
    std::string save_response_json(storage::SaveRequest request, SaveReply reply) override {
        saved.push_back(request.data);
        saved_requests.push_back(std::move(request));
        save_replies.push_back(reply);
        return R"({"success":true})";
    }
    Result<std::filesystem::path> data_folder() override { return folder; }
    Result<void> open_data_folder() override {
        // When `open_failure` is set, the error is returned and `opened` is not raised.
        if (open_failure) return fail(*open_failure);
        ++opened;
        return {};
    }
    bool tray_setting_enabled(TraySetting setting) override {
        ++loads;
        const char* key =
            setting == TraySetting::minimize_to_tray ? "minimizeToTray" : "closeToTray";
        // A missing document, a missing or non-object "settings" and a missing key all count as
        // enabled.
        if (!document || !document->is_object()) return true;
        const nlohmann::json& stored = *document;
        if (!stored.contains("settings") || !stored.at("settings").is_object()) return true;
        const nlohmann::json& settings = stored.at("settings");
        if (!settings.contains(key)) return true;
        const nlohmann::json& value = settings.at(key);
        // Only a stored boolean false disables the setting, so {"closeToTray":"no"} still reads as
        // enabled.
        return !(value.is_boolean() && !value.get<bool>());
    }
};

}  // namespace quillmet::testing
