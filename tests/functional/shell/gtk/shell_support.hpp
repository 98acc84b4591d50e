#pragma once

// Helpers for the tests of the desktop shell: a shell run in this process
// with a test body that runs once its pages have loaded, scripts run in a
// view and awaited, small compressed fixture pages, and X11 window state.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <nlohmann/json.hpp>

#include "config/app_config.hpp"
#include "shell/asset_table.hpp"
#include "shell/gtk/desktop_shell.hpp"

namespace quillmet::shell_test {

// Runs the main loop until the condition holds; false when time ran out.
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 15000);

// Runs an async function body in the page (`return await ...` allowed) and
// answers its result as JSON, or the script's error.
Result<nlohmann::json> run_script(WebKitWebView* view, const std::string& body,
                                  int timeout_ms = 15000);

// Waits until the view has finished loading the application's page, the
// one at `start_address`.
bool wait_for_page(WebKitWebView* view, std::string_view start_address = "quillmet://localhost/");

// A page table built from plain texts, compressed when made.
class FixturePage {
  public:
    explicit FixturePage(std::vector<std::pair<std::string, std::string>> files);
    shell::PageAssetTable table() const { return shell::PageAssetTable(m_entries); }

  private:
    std::vector<std::string> m_keys;
    std::vector<std::vector<unsigned char>> m_bytes;
    std::vector<shell::EmbeddedAsset> m_entries;
};

// The real configuration under an identifier of its own, so every shell a
// test starts is alone on the bus.
shell::AppContext test_context(shell::PageAssetTable assets);

// Runs a shell with the context and hooks; `body` runs on the main loop once
// the windows exist and their pages started loading, and the shell ends when
// it returns, unless it is to run on until something else ends it. Answers
// the shell's exit code.
enum class AfterBody { end, run_on };
int run_shell(const shell::AppContext& context, shell::DesktopHooks hooks,
              const std::function<void(shell::gtk::DesktopShell&)>& body,
              shell::DesktopOptions options = {}, AfterBody after = AfterBody::end);

// A process a test starts (a display, a bus, a session manager, the test
// binary itself), its standard output in a pipe; ended by its id when it is
// destroyed.
class TestProcess {
  public:
    // What becomes of its standard error: the test's own, read with the
    // output, or dropped.
    enum class Errors { shown, merged, dropped };
    using Environment = std::vector<std::pair<std::string, std::string>>;
    TestProcess(const std::vector<std::string>& arguments, const Environment& environment = {},
                Errors errors = Errors::shown);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool running() const;
    // Its process id, while it runs.
    std::string id() const;
    void terminate();
    // The next line of its output, without the line's end.
    std::string line();
    // The rest of its output, read until it closes.
    std::string output();
    // Waits for its end: the exit status, -1 when a signal ended it.
    int exit_status();

  private:
    GSubprocess* m_process = nullptr;
};

// X11 facts about a window, as the window manager sees them.
std::vector<std::string> net_wm_state(GtkWindow* window);
bool is_active_window(GtkWindow* window);

}  // namespace quillmet::shell_test
