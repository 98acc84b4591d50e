// The program's windows as the compiled-in definitions make them, showing
// the embedded page: main visible and focused, mini hidden, above the others
// and out of the taskbar, and the page's pre-paint script run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

#include "functional/shell/gtk/shell_support.hpp"
#include "shell/bridge.hpp"
#include "shell/embedded_assets.hpp"

namespace quillmet::shell_test {
namespace {

bool has_state(GtkWindow* window, std::string_view state) {
    auto states = net_wm_state(window);
    return std::ranges::find(states, state) != states.end();
}

// The colour GTK paints behind a window's page.
GdkRGBA background_of(GtkWindow* window) {
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(window));
    GdkRGBA* colour = nullptr;
    gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour,
                          nullptr);
    const GdkRGBA result = colour ? *colour : GdkRGBA{};
    if (colour) gdk_rgba_free(colour);
    return result;
}

TEST(DesktopShell, CreatesBothWindowsFromTheDefinitions) {
    const shell::AppContext context =
        test_context(shell::PageAssetTable(shell::embedded_page_assets()));
    bool ran = false;
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        ran = true;
        GtkWindow* main = shell.window("main");
        GtkWindow* mini = shell.window("mini");
        ASSERT_NE(main, nullptr);
        ASSERT_NE(mini, nullptr);
        EXPECT_EQ(shell.window_labels(), (std::vector<std::string_view>{"main", "mini"}));

        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main)); }));
        EXPECT_TRUE(wait_until([&] { return is_active_window(main); }));
        EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(mini)));
        EXPECT_FALSE(gtk_window_get_decorated(main));
        EXPECT_FALSE(gtk_window_get_decorated(mini));
        EXPECT_STREQ(gtk_window_get_title(main), "Quillmet");
        EXPECT_STREQ(gtk_window_get_title(mini), "Quillmet Mini");

        // 1100 × 720, centred on the 1920 × 1080 test screen.
        int width = 0;
        int height = 0;
        gtk_window_get_size(main, &width, &height);
        EXPECT_EQ(width, 1100);
        EXPECT_EQ(height, 720);
        int x = 0;
        int y = 0;
        gtk_window_get_position(main, &x, &y);
        EXPECT_EQ(x, (1920 - 1100) / 2);
        EXPECT_EQ(y, (1080 - 720) / 2);

        EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(mini));
        EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(main));
        EXPECT_EQ(gdk_visual_get_depth(gtk_widget_get_visual(GTK_WIDGET(mini))), 32);
        // Before its page paints, main shows its dark colour (#090d16); mini
        // stays see-through.
        const GdkRGBA main_colour = background_of(main);
        EXPECT_NEAR(main_colour.red * 255, 9, 0.5);
        EXPECT_NEAR(main_colour.green * 255, 13, 0.5);
        EXPECT_NEAR(main_colour.blue * 255, 22, 0.5);
        EXPECT_DOUBLE_EQ(main_colour.alpha, 1.0);
        EXPECT_DOUBLE_EQ(background_of(mini).alpha, 0.0);

        // Shown, mini is kept above the others and stays out of the taskbar.
        gtk_widget_show_all(GTK_WIDGET(mini));
        ASSERT_TRUE(wait_until([&] {
            return has_state(mini, "_NET_WM_STATE_ABOVE") &&
                   has_state(mini, "_NET_WM_STATE_SKIP_TASKBAR");
        }));
        EXPECT_FALSE(has_state(main, "_NET_WM_STATE_ABOVE"));
        int mini_width = 0;
        int mini_height = 0;
        gtk_window_get_size(mini, &mini_width, &mini_height);
        EXPECT_EQ(mini_width, 320);
        EXPECT_EQ(mini_height, 190);

        // The next launch's hand-over brings main back in front, mini hidden.
        shell.present_main_window();
        EXPECT_TRUE(wait_until([&] { return is_active_window(main); }));
        EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(mini)));
    });
    EXPECT_TRUE(ran);
}

// Which window stands for the program is the context's to say. Presenting
// it hides only the windows defined to give way to it, and closing one of
// those presents it; a context naming no window of its own does not start.
TEST(DesktopShell, TheMainWindowIsTheOneTheContextNames) {
    FixturePage page(
        {{std::string("/index.html"), std::string("<!doctype html><title>plain</title>")}});
    shell::AppContext context = test_context(page.table());
    std::array<shell::WindowDefinition, 3> windows{context.windows[0], context.windows[1],
                                                   context.windows[1]};
    windows[0].label = "primary";
    windows[1].label = "compact";
    windows[2].label = "extra";
    windows[2].hidden_when_main_presented = false;
    windows[2].always_on_top = false;
    context.windows = windows;
    context.main_window = "primary";

    bool ran = false;
    const int code = run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        ran = true;
        GtkWindow* primary = shell.window("primary");
        GtkWindow* compact = shell.window("compact");
        GtkWindow* extra = shell.window("extra");
        ASSERT_TRUE(primary && compact && extra);
        ASSERT_TRUE(wait_until([&] { return is_active_window(primary); }));
        gtk_widget_show_all(GTK_WIDGET(compact));
        gtk_widget_show_all(GTK_WIDGET(extra));
        ASSERT_TRUE(wait_until([&] {
            return gtk_widget_get_mapped(GTK_WIDGET(compact)) &&
                   gtk_widget_get_mapped(GTK_WIDGET(extra));
        }));

        shell.present_main_window();
        EXPECT_TRUE(wait_until([&] { return is_active_window(primary); }));
        EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(compact)));
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(extra)));

        gtk_widget_show_all(GTK_WIDGET(compact));
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(compact)); }));
        // The close request arrives as the window manager's would, from the loop.
        gtk_window_close(compact);
        EXPECT_TRUE(wait_until([&] { return !gtk_widget_get_visible(GTK_WIDGET(compact)); }));
        EXPECT_TRUE(wait_until([&] { return is_active_window(primary); }));
        // Kept, only hidden: the window can be shown again.
        EXPECT_EQ(shell.window("compact"), compact);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, shell::exit_success);

    context.main_window = "main";
    bool ran_without_main = false;
    EXPECT_EQ(run_shell(context, {}, [&](shell::gtk::DesktopShell&) { ran_without_main = true; }),
              shell::exit_fatal);
    EXPECT_FALSE(ran_without_main);
}

TEST(DesktopShell, ServesTheEmbeddedPageAndItsPrePaintScriptRuns) {
    const shell::AppContext context =
        test_context(shell::PageAssetTable(shell::embedded_page_assets()));
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        for (std::string_view label : {"main", "mini"}) {
            WebKitWebView* view = shell.view(label);
            ASSERT_TRUE(wait_for_page(view)) << label;
            auto page = run_script(view, R"(return {
                title: document.title,
                label: window.__QUILLMET_WINDOW_LABEL__,
                theme: document.documentElement.getAttribute("data-color-theme"),
                mode: document.documentElement.className,
                scripts: document.scripts.length,
            };)");
            ASSERT_TRUE(page) << page.error().message;
            EXPECT_EQ((*page)["title"], "Quillmet") << label;
            EXPECT_EQ((*page)["label"], label);
            // Nothing stored yet: the default theme, in the system's mode.
            EXPECT_EQ((*page)["theme"], "aurora") << label;
            EXPECT_TRUE((*page)["mode"] == "dark" || (*page)["mode"] == "light") << label;
        }
    });
}

// Both pages share one web process: the hidden window's page waits until
// the shown one has loaded, unless the window is shown first.
TEST(DesktopShell, AHiddenWindowLoadsItsPageAfterTheShownOneOrWhenShown) {
    const shell::AppContext context =
        test_context(shell::PageAssetTable(shell::embedded_page_assets()));
    auto page_requested = [&context](WebKitWebView* view) {
        const char* uri = webkit_web_view_get_uri(view);
        return uri != nullptr && shell::is_application_address(context.page.scheme, uri);
    };
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        EXPECT_TRUE(page_requested(shell.view("main")));
        EXPECT_FALSE(page_requested(shell.view("mini")));
        ASSERT_TRUE(wait_for_page(shell.view("main")));
        EXPECT_TRUE(wait_until([&] { return page_requested(shell.view("mini")); }));
        EXPECT_TRUE(wait_for_page(shell.view("mini")));
    });
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        ASSERT_FALSE(page_requested(shell.view("mini")));
        gtk_widget_show_all(GTK_WIDGET(shell.window("mini")));
        EXPECT_TRUE(page_requested(shell.view("mini")));
        EXPECT_TRUE(wait_for_page(shell.view("mini")));
    });
}

// The test display offers no direct rendering, so its GL can only be
// software: every view draws without compositing and each page is told.
TEST(DesktopShell, ADisplayWithoutDirectRenderingIsDrawnInSoftware) {
    const shell::AppContext context =
        test_context(shell::PageAssetTable(shell::embedded_page_assets()));
    run_shell(context, {}, [&](shell::gtk::DesktopShell& shell) {
        EXPECT_TRUE(shell.software_rendering());
        gtk_widget_show_all(GTK_WIDGET(shell.window("mini")));
        for (std::string_view label : {"main", "mini"}) {
            WebKitWebView* view = shell.view(label);
            EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(
                          webkit_web_view_get_settings(view)),
                      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER)
                << label;
            ASSERT_TRUE(wait_for_page(view)) << label;
            auto told = run_script(view, "return window.__QUILLMET_SOFTWARE_RENDERING__;");
            ASSERT_TRUE(told) << told.error().message;
            EXPECT_EQ(*told, true) << label;
        }
    });
}

TEST(DesktopShell, TasksFromOtherThreadsRunOnTheMainThread) {
    const shell::AppContext context =
        test_context(shell::PageAssetTable(shell::embedded_page_assets()));
    run_shell(context, {}, [&](shell::gtk::DesktopShell&) {
        const std::thread::id main_thread = std::this_thread::get_id();
        std::atomic<int> ran{0};
        std::thread::id seen;
        std::thread worker([&] {
            // A failing task is caught on the main thread; the next still runs.
            shell::run_on_main_thread([] { throw std::runtime_error("task failed"); });
            shell::run_on_main_thread([&] {
                seen = std::this_thread::get_id();
                ++ran;
            });
        });
        worker.join();
        ASSERT_TRUE(wait_until([&] { return ran.load() == 1; }));
        EXPECT_EQ(seen, main_thread);
    });
}

TEST(DesktopShell, TasksWaitForTheMainLoopEvenWhenNoThreadRunsIt) {
    // No loop runs on the main thread here, as after the program's loop has
    // returned and its threads are being joined: a task handed over then
    // must still wait for the main thread, not run on the thread that sent it.
    const std::thread::id main_thread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::thread::id seen;
    std::thread worker([&] {
        shell::run_on_main_thread([&] {
            seen = std::this_thread::get_id();
            ++ran;
        });
    });
    worker.join();
    EXPECT_EQ(ran.load(), 0) << "the task ran on the sending thread";
    ASSERT_TRUE(wait_until([&] { return ran.load() == 1; }));
    EXPECT_EQ(seen, main_thread);
}

}  // namespace
}  // namespace quillmet::shell_test
