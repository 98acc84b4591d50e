#pragma once

// Helpers for the tests of the program on the desktop: the program's hooks
// run in this process over a fixture page, with its data in a folder of its
// own, and page calls made as the page's bridge makes them.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "functional/file_waits.hpp"
#include "functional/shell/gtk/shell_support.hpp"
#include "lib/gtk/program_wiring.hpp"

namespace quillmet::program_test {

// A temporary folder that stands for the installation: the program's path
// is `<root>/bin/quillmet`, so its portable data folder is `<root>/bin/data`.
class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path executable() const { return m_root / "bin" / "quillmet"; }
    std::filesystem::path data() const { return m_root / "bin" / "data"; }
    std::filesystem::path bounds_file() const { return data() / "window-bounds.json"; }
    std::filesystem::path data_file() const { return data() / "quillmet.json"; }

    // Writes a file under the data folder (created as needed).
    void write_data(std::string_view name, std::string_view text) const;

  private:
    std::filesystem::path m_root;
};

// What a page call answered: the value, or the refusal as the page's
// `invoke` sees it (`error_is_text` tells that it was a plain string).
struct Reply {
    bool ok = false;
    nlohmann::json value;
    std::string error;
    bool error_is_text = false;
};

// Posts `{cmd, args}` from the view's page and waits for the envelope.
Reply invoke(WebKitWebView* view, std::string_view command,
             const nlohmann::json& args = nlohmann::json::object());

// Makes the page listen to an event; what arrives is kept in the page.
void listen(WebKitWebView* view, std::string_view event);
// The payloads of one event that reached the page, in order.
nlohmann::json received(WebKitWebView* view, std::string_view event);

// Runs the program's hooks over the fixture page, with `seams` (the program
// path defaults to the folder's) and `body` once both pages have loaded.
// Answers the exit code.
int run_program(const ProgramFolder& folder,
                const std::function<void(shell::gtk::DesktopShell&)>& body,
                gtk::ProgramSeams seams = {}, shell::DesktopOptions options = {},
                shell_test::AfterBody after = shell_test::AfterBody::end);

// The record of a window in a text of window-bounds.json, if it has one.
std::optional<nlohmann::json> bounds_record(std::string_view text, std::string_view label);

// The saved record of a window in window-bounds.json, if there is one.
std::optional<nlohmann::json> saved_bounds(const ProgramFolder& folder, std::string_view label);

// The outer frame of a mapped window in root coordinates.
GdkRectangle frame_of(GtkWindow* window);

// The record the program saves for a window that stands where it stands
// now and is not maximized.
nlohmann::json bounds_of(GtkWindow* window);

// A peer of tests/support/peers run by the system's Python, which has the
// GObject bindings; what it prints is read as it comes. Ended by its id when
// destroyed.
class PeerProcess {
  public:
    explicit PeerProcess(std::string_view script, const std::vector<std::string>& arguments = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // True once `text` is in what it printed (the main loop turns meanwhile).
    bool read_until(std::string_view text, int timeout_ms = 10000);
    // What it printed so far.
    const std::string& output() const { return m_seen; }

  private:
    int m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_seen;
};

// A panel's tray host on the test bus, for the tests in which closing or
// minimizing `main` must send it to the tray: without a tray that shows its
// icon, the program minimizes the window instead. Ready once constructed.
class TrayWatcher {
  public:
    TrayWatcher();

    // True once an item registered with it (the bus is served meanwhile).
    bool wait_for_registration(int timeout_ms = 10000);

  private:
    PeerProcess m_peer{"status_notifier_watcher.py"};
};

}  // namespace quillmet::program_test
