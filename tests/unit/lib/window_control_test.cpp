/*
 * Exercises the window-control functions against a fake windowing host, checking both the final
 * visibility of the main and mini windows and the exact sequence of host calls each operation
 * makes. Each test builds a Desktop fixture whose registered host carries storage, a bounds store
 * and window state. Settings are injected by rewriting the fake storage document, and saved
 * geometry is read back through load_window_bounds. Failures are simulated by keying an error text
 * to a call name in host.failures, which shows which steps stop an operation and which are passed
 * over. Tray behaviour is varied by swapping in TrayHost subclasses whose is_shown answer the test
 * controls.
 */
#include "lib/window_control.hpp"

#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "lib/tray_menu.hpp"
#include "registered_host.hpp"
#include "temp_folder.hpp"

namespace quillmet {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::FakeStorage;
using testing::TempFolder;

// Adds two helpers to the registered host: one replaces the whole stored document with a settings
// object, the other reads back the bounds saved for a window label.
struct Desktop : testing::RegisteredHost {
    void settings(json values) { storage->document = json{{"settings", std::move(values)}}; }
    // Gives nullopt when nothing was saved for the label, which the tests use with EXPECT_FALSE to
    // show that no write happened.
    std::optional<SavedWindowBounds> saved(const char* label) {
        return load_window_bounds(*state.bounds, label);
    }
};

// With no flag the mode flips away from the caller's window, so main turns mini on and mini turns
// it off. An explicit flag wins whoever calls. Afterwards the two windows' visibility is always
// opposite.
TEST(MiniMode, TargetFollowsTheFlagOrTheCallingWindow) {
    struct Case {
        const char* caller;
        std::optional<bool> enabled;
        bool expected;
    };
    for (Case c : {Case{"main", std::nullopt, true}, Case{"mini", std::nullopt, false},
                   Case{"main", false, false}, Case{"mini", true, true}}) {
        // A fresh fixture per case, so one case's visibility changes cannot carry into the next.
        Desktop desktop;
        auto mode = toggle_mini_mode(desktop.state, c.caller, c.enabled);
        ASSERT_TRUE(mode) << mode.error().message;
        EXPECT_EQ(*mode, c.expected);
        EXPECT_EQ(desktop.host.windows["mini"].visible, c.expected);
        EXPECT_EQ(desktop.host.windows["main"].visible, !c.expected);
    }
}

// Enabling mini mode queries monitors and moves the mini window inside them before showing it.
// Here (1800, 1000) for a 320x190 window is clamped to (1600, 850), putting its right edge at
// 1600+320=1920 and its bottom at 850+190=1040.
TEST(MiniMode, SwitchingOnKeepsMiniOnScreenRecordsItThenShowsItAndHidesMain) {
    Desktop desktop;
    desktop.host.windows["mini"].position = {1800, 1000};
    ASSERT_TRUE(toggle_mini_mode(desktop.state, "main", true));
    // Main is hidden only after mini is shown and focused, so no moment passes with both windows
    // hidden.
    EXPECT_EQ(desktop.host.calls,
              (std::vector<std::string>{"monitors mini", "set_position mini", "unminimize mini",
                                        "show mini", "focus mini", "hide main"}));
    // Only mini's clamped bounds are recorded; this switch saves nothing for main.
    EXPECT_EQ(desktop.saved("mini"), (SavedWindowBounds{1600, 850, 320, 190, false}));
    EXPECT_FALSE(desktop.saved("main"));
}

TEST(MiniMode, SwitchingOffShowsMainFirstAndSavesNothing) {
    Desktop desktop;
    // Even with a failure set for hiding mini, switching off still succeeds and restores main.
    desktop.host.failures["hide mini"] = "ignored";
    auto mode = toggle_mini_mode(desktop.state, "mini", std::nullopt);
    ASSERT_TRUE(mode);
    EXPECT_FALSE(*mode);
    EXPECT_EQ(desktop.host.calls,
              (std::vector<std::string>{"show main", "unminimize main", "focus main"}));
    // Switching off writes no bounds file at all.
    EXPECT_FALSE(std::filesystem::exists(desktop.state.bounds->path));
}

// Missing windows are reported before any host call is made. A host failure partway through is
// returned as its own text and leaves visibility as it was.
TEST(MiniMode, MissingWindowsAndFailuresRefuseBeforeOrWhereTheyHappen) {
    Desktop desktop;
    desktop.host.windows.erase("mini");
    // With mini gone, even an explicit false flag is refused.
    EXPECT_EQ(toggle_mini_mode(desktop.state, "main", false).error().message,
              "No se encontró la ventana mini configurada");
    desktop.host.windows.erase("main");
    // With both windows gone the main window is the one reported, so main is looked up before
    // mini.
    EXPECT_EQ(toggle_mini_mode(desktop.state, "main", true).error().message,
              "No se encontró la ventana principal");
    // Neither refusal reached the host.
    EXPECT_TRUE(desktop.host.calls.empty());

    Desktop failing;
    // The monitor query fails before anything is moved or shown, so main stays visible and mini
    // stays hidden.
    failing.host.failures["monitors mini"] = "sin pantallas";
    EXPECT_EQ(toggle_mini_mode(failing.state, "main", true).error().message, "sin pantallas");
    EXPECT_TRUE(failing.host.windows["main"].visible);
    EXPECT_FALSE(failing.host.windows["mini"].visible);
}

// Showing main hides mini first. The failing unminimize is absent from the call list, and show and
// focus still run after it, leaving main visible.
TEST(ShowMainWindow, HidesMiniThenRestoresMainIgnoringErrors) {
    Desktop desktop;
    desktop.host.windows["mini"].visible = true;
    desktop.host.windows["main"].visible = false;
    desktop.host.failures["unminimize main"] = "x";
    show_main_window(desktop.state);
    EXPECT_EQ(desktop.host.calls,
              (std::vector<std::string>{"hide mini", "show main", "focus main"}));
    EXPECT_TRUE(desktop.host.windows["main"].visible);
}

// Every move or resize is saved, but only the mini window is clamped on screen first. Main's
// negative x is saved as it is, while mini at (1900, -50) is saved as (1600, 0).
TEST(WindowEvents, EveryMoveAndResizeSavesAndMiniIsKeptOnScreenFirst) {
    Desktop desktop;
    desktop.host.windows["main"].position = {-20, 30};
    handle_window_event(desktop.state, "main",
                        {WindowEventKind::moved, WindowPosition{-20, 30}, {}});
    EXPECT_EQ(desktop.saved("main"), (SavedWindowBounds{-20, 30, 1100, 720, false}))
        << "main is not kept on screen while it runs";

    desktop.host.windows["mini"].position = {1900, -50};
    handle_window_event(desktop.state, "mini",
                        {WindowEventKind::moved, WindowPosition{1900, -50}, {}});
    EXPECT_EQ(desktop.saved("mini"), (SavedWindowBounds{1600, 0, 320, 190, false}));

    // A resize saves the host's new size, so the width becomes 400 instead of 320.
    desktop.host.windows["mini"].size = {400, 200};
    handle_window_event(desktop.state, "mini",
                        {WindowEventKind::resized, {}, WindowSize{400, 200}});
    EXPECT_EQ(desktop.saved("mini")->width, 400u);
}

// Uses a bare HostState with no registered storage or bounds store.
TEST(WindowEvents, OtherWindowsAndEventsAreIgnoredAndNothingIsSavedBeforeSetup) {
    FakeHost host;
    HostState state(host);
    // Before setup there is nowhere to save, so a move of main makes no host call.
    handle_window_event(state, "main", {WindowEventKind::moved, WindowPosition{1, 1}, {}});
    handle_window_event(state, "other", {WindowEventKind::close_requested, {}, {}});
    handle_window_event(state, "main", {WindowEventKind::focused, {}, {}});
    // Events for an unknown label and focus events do nothing either.
    EXPECT_TRUE(host.calls.empty());
    // Before storage is registered a close of main still hides to the tray.
    EXPECT_EQ(handle_window_event(state, "main", {WindowEventKind::close_requested, {}, {}}),
              CloseResponse::prevent);
    // Main is hidden and the program keeps running.
    EXPECT_FALSE(host.windows["main"].visible);
    EXPECT_FALSE(host.exit_code);
}

// Closing mini is prevented and becomes a switch back to main.
TEST(WindowEvents, ClosingMiniShowsMain) {
    Desktop desktop;
    desktop.host.windows["mini"].visible = true;
    desktop.host.windows["main"].visible = false;
    EXPECT_EQ(
        handle_window_event(desktop.state, "mini", {WindowEventKind::close_requested, {}, {}}),
        CloseResponse::prevent);
    EXPECT_FALSE(desktop.host.windows["mini"].visible);
    EXPECT_TRUE(desktop.host.windows["main"].visible);
}

// Only a JSON false for closeToTray quits; true, a string, zero and null all hide to the tray.
TEST(WindowEvents, ClosingMainHidesToTrayUnlessCloseToTrayIsFalse) {
    for (json value : {json(true), json("no"), json(0), json(nullptr)}) {
        Desktop desktop;
        desktop.settings({{"closeToTray", value}});
        EXPECT_EQ(
            handle_window_event(desktop.state, "main", {WindowEventKind::close_requested, {}, {}}),
            CloseResponse::prevent);
        EXPECT_FALSE(desktop.host.windows["main"].visible) << value;
        EXPECT_FALSE(desktop.host.exit_code);
        // Main's bounds are saved when it hides to the tray, too.
        EXPECT_TRUE(desktop.saved("main"));
    }
    Desktop quitting;
    // A blocker monitor is installed so the test can see its stop flag raised when the program
    // quits.
    quitting.state.blocker = new_blocker_monitor();
    quitting.settings({{"closeToTray", false}});
    handle_window_event(quitting.state, "main", {WindowEventKind::close_requested, {}, {}});
    // Quitting sets exit code 0, stops the blocker and still saves main's bounds.
    EXPECT_EQ(quitting.host.exit_code, 0);
    EXPECT_TRUE(quitting.state.blocker->stop_flag->load());
    EXPECT_TRUE(quitting.saved("main"));
}

// A tray whose icon no panel shows cannot bring a hidden window back.
class UnshownTray : public TrayHost {
  public:
    // Tray creation succeeds, but the icon always reports itself as not shown.
    Result<void> create_tray(const TrayModel&) override { return {}; }
    bool is_shown() const override { return false; }
};

// Without it, minimizing leaves a window on the task bar, and closing main
// ends the program (no tray menu could), whatever the tray settings say.
TEST(WindowEvents, WithoutAShownTrayMinimizeMinimizesAndClosingMainQuits) {
    // With this tray, minimizing main is a plain minimize.
    UnshownTray tray;
    Desktop desktop;
    desktop.state.tray = &tray;
    desktop.state.blocker = new_blocker_monitor();
    ASSERT_TRUE(minimize_window(desktop.state, "main"));
    EXPECT_EQ(desktop.host.calls, std::vector<std::string>{"minimize main"});

    // The mini window has no task-bar button: main takes its place there.
    desktop.host.calls.clear();
    desktop.host.windows["mini"].visible = true;
    desktop.host.windows["main"].visible = false;
    ASSERT_TRUE(minimize_window(desktop.state, "mini"));
    EXPECT_EQ(desktop.host.calls,
              (std::vector<std::string>{"hide mini", "minimize main", "show main"}));

    EXPECT_EQ(
        handle_window_event(desktop.state, "main", {WindowEventKind::close_requested, {}, {}}),
        CloseResponse::prevent);
    // Close is still prevented, but the program exits with code 0 instead of hiding.
    EXPECT_EQ(desktop.host.exit_code, 0);
    EXPECT_TRUE(desktop.state.blocker->stop_flag->load());
    EXPECT_TRUE(desktop.saved("main"));
    EXPECT_EQ(desktop.host.calls_named("hide").size(), 1u) << "only mini's, above";
}

// Each tell_tray_shown call publishes the tray's current is_shown answer under
// quillmet:tray-shown, one state entry per call, in order.
TEST(WindowEvents, TheTraysStateReachesThePagesAsItChanges) {
    struct SwitchableTray : TrayHost {
        bool shown = false;
        Result<void> create_tray(const TrayModel&) override { return {}; }
        bool is_shown() const override { return shown; }
    } tray;
    Desktop desktop;
    desktop.state.tray = &tray;
    tell_tray_shown(desktop.state);
    tray.shown = true;
    tell_tray_shown(desktop.state);
    EXPECT_EQ(desktop.host.states,
              (std::vector<std::pair<std::string, json>>{{"quillmet:tray-shown", false},
                                                         {"quillmet:tray-shown", true}}));
    // A panel that came late: the options apply again.
    ASSERT_TRUE(minimize_window(desktop.state, "main"));
    // Now that the tray is shown, minimize hides main again, and closing hides main instead of
    // exiting.
    EXPECT_EQ(desktop.host.calls, std::vector<std::string>{"hide main"});
    handle_window_event(desktop.state, "main", {WindowEventKind::close_requested, {}, {}});
    EXPECT_FALSE(desktop.host.exit_code);
    EXPECT_FALSE(desktop.host.windows["main"].visible);
}

// With delayed geometry the host applies a set_position only when apply_window_manager runs, so
// events meanwhile still report the old off-screen position. One correction is made and is not
// repeated for those stale events. Once it is applied, (1850, 300) has become (1600, 300), and
// that is the position saved.
TEST(WindowEvents, AMiniWindowDraggedOffScreenComesBackWithoutFightingTheWindowManager) {
    Desktop desktop;
    desktop.host.delayed_geometry = true;
    auto& mini = desktop.host.windows["mini"];
    mini.position = {1850, 300};
    handle_window_event(desktop.state, "mini", {WindowEventKind::moved, mini.position, {}});
    // Stale configure events until the window manager applies the move.
    handle_window_event(desktop.state, "mini", {WindowEventKind::moved, mini.position, {}});
    handle_window_event(desktop.state, "mini", {WindowEventKind::resized, {}, mini.size});
    // Only one set_position, even though three events carried the stale off-screen geometry.
    EXPECT_EQ(desktop.host.calls_named("set_position").size(), 1u);
    desktop.host.apply_window_manager();
    handle_window_event(desktop.state, "mini", {WindowEventKind::moved, mini.position, {}});
    EXPECT_EQ(mini.position, (WindowPosition{1600, 300}));
    // The move event that reports the corrected position causes no further set_position.
    EXPECT_EQ(desktop.host.calls_named("set_position").size(), 1u);
    EXPECT_EQ(desktop.saved("mini")->x, 1600);
}

// Only a JSON false for minimizeToTray gives a real minimize; a missing key, the string "false"
// and 1 all hide the window.
TEST(WindowCommands, MinimizeHidesUnlessMinimizeToTrayIsFalse) {
    struct Case {
        std::optional<json> setting;
        const char* expected_call;
    };
    for (const Case& c : {Case{json(true), "hide main"}, Case{std::nullopt, "hide main"},
                          Case{json("false"), "hide main"}, Case{json(1), "hide main"},
                          Case{json(false), "minimize main"}}) {
        Desktop desktop;
        desktop.settings(c.setting ? json{{"minimizeToTray", *c.setting}} : json::object());
        ASSERT_TRUE(minimize_window(desktop.state, "main"));
        EXPECT_EQ(desktop.host.calls, std::vector<std::string>{c.expected_call});
    }
    Desktop broken;
    broken.storage->document.reset();  // a failed load counts as "to the tray"
    // Minimizing mini while the tray is in use hides mini and leaves main alone.
    ASSERT_TRUE(minimize_window(broken.state, "mini"));
    EXPECT_EQ(broken.host.calls, std::vector<std::string>{"hide mini"});
}

// Each toggle first reads is_maximized and then does the opposite, so two calls give maximize then
// unmaximize.
TEST(WindowCommands, ToggleMaximizeAsksFirstAndChangesNothingWhenTheQueryFails) {
    Desktop desktop;
    ASSERT_TRUE(toggle_maximize_window(desktop.state, "main"));
    ASSERT_TRUE(toggle_maximize_window(desktop.state, "main"));
    EXPECT_EQ(desktop.host.calls, (std::vector<std::string>{"maximize main", "unmaximize main"}));
    desktop.host.failures["is_maximized main"] = "sin estado";
    // When the query fails its error is returned and no maximize call follows, so the call count
    // stays at 2.
    EXPECT_EQ(toggle_maximize_window(desktop.state, "main").error().message, "sin estado");
    EXPECT_EQ(desktop.host.calls.size(), 2u);
}

// Checks the tray model's id, tooltip and two entries in order, then the event handlers.
TEST(TrayMenu, ModelAndActions) {
    TrayModel model = tray_model();
    EXPECT_EQ(model.id, "quillmet");
    EXPECT_EQ(model.tooltip, "Quillmet - Temporizadores & Productividad");
    ASSERT_EQ(model.entries.size(), 2u);
    EXPECT_EQ(model.entries[0].id, "open");
    EXPECT_EQ(model.entries[0].text, "Abrir Quillmet");
    EXPECT_EQ(model.entries[1].id, "quit");
    EXPECT_EQ(model.entries[1].text, "Salir");

    Desktop desktop;
    desktop.state.blocker = new_blocker_monitor();
    desktop.host.windows["main"].visible = false;
    desktop.host.windows["mini"].visible = true;
    handle_tray_menu_event(desktop.state, "Open");
    handle_tray_icon_event(desktop.state, TrayIconEvent::secondary_activate);
    handle_tray_icon_event(desktop.state, TrayIconEvent::scroll);
    // Menu ids match exactly, so "Open" is ignored, and neither a secondary activate nor a scroll
    // on the icon reaches the host.
    EXPECT_TRUE(desktop.host.calls.empty());
    // A primary activate shows main and hides mini.
    handle_tray_icon_event(desktop.state, TrayIconEvent::activate);
    EXPECT_TRUE(desktop.host.windows["main"].visible);
    EXPECT_FALSE(desktop.host.windows["mini"].visible);
    handle_tray_menu_event(desktop.state, "open");
    handle_tray_menu_event(desktop.state, "quit");
    // Quit exits with code 0 and stops the blocker without writing any bounds file.
    EXPECT_EQ(desktop.host.exit_code, 0);
    EXPECT_TRUE(desktop.state.blocker->stop_flag->load());
    EXPECT_FALSE(std::filesystem::exists(desktop.state.bounds->path)) << "nothing written at exit";
}

}  // namespace
}  // namespace quillmet
