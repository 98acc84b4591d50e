/*
 * Helpers for running the program's GTK hooks in-process over a fixture page. `run_program` builds
 * a context over that page, starts the shell, waits for both the `main` and `mini` views to load
 * and only then runs the test body. `invoke` and `received` run script in a view: `window.call`
 * posts to the `quillmet` message handler, and the resulting envelope is unpacked into a `Reply`.
 * `PeerProcess` spawns a Python peer with non-blocking stdout, and `read_until` collects its
 * output while the main loop turns.
 */
#include "functional/lib/gtk/commands_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace quillmet::program_test {
namespace {

constexpr std::string_view fixture_html = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>program fixture</title><script>
window.received = {};
window.__quillmetEvent = (name, payload) => {
  (window.received[name] = window.received[name] || []).push(payload);
};
// As the page's own bridge does it: the envelope's error is the refusal.
window.call = async (cmd, args) => {
  const envelope = JSON.parse(
      await window.webkit.messageHandlers.quillmet.postMessage({ cmd, args }));
  if (envelope && envelope.ok) return { ok: true, value: envelope.value ?? null };
  return { ok: false, error: envelope ? envelope.error : null,
           errorIsText: !!envelope && typeof envelope.error === "string" };
};
</script></head><body>program fixture</body></html>)";

// Built on first use and then shared by every run in the process.
const shell_test::FixturePage& fixture_page() {
    static const shell_test::FixturePage page(
        {{"/index.html", std::string(fixture_html)},
         {"/quillmet-logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}});
    return page;
}

}  // namespace

// `mkdtemp` fills in the `XXXXXX` inside `pattern`'s own buffer. The data folder is left for
// `write_data` to create.
ProgramFolder::ProgramFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmet-program.XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    m_root = pattern;
    std::filesystem::create_directories(m_root / "bin");
}

// The `error_code` overload keeps the destructor from throwing when removal fails.
ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void ProgramFolder::write_data(std::string_view name, std::string_view text) const {
    std::filesystem::create_directories(data());
    std::ofstream(data() / name, std::ios::binary) << text;
}

// The command is dumped as a JSON string and the args as a JSON literal, so quotes inside them
// cannot break the script.
Reply invoke(WebKitWebView* view, std::string_view command, const nlohmann::json& args) {
    auto result = shell_test::run_script(view, "return await window.call(" +
                                                   nlohmann::json(std::string(command)).dump() +
                                                   ", " + args.dump() + ");");
    Reply reply;
    if (!result) {
        ADD_FAILURE() << "script for " << command << ": " << result.error().message;
        // A script failure gives the default `Reply` (not ok, empty error).
        return reply;
    }
    reply.ok = result->value("ok", false);
    if (reply.ok) {
        reply.value = result->at("value");
    } else {
        reply.error_is_text = result->value("errorIsText", false);
        // A refusal that is not a string leaves `error` empty.
        if (reply.error_is_text) reply.error = result->at("error").get<std::string>();
    }
    return reply;
}

void listen(WebKitWebView* view, std::string_view event) {
    Reply reply = invoke(view, "event:listen", {{"event", std::string(event)}});
    // As a fatal assertion inside a void helper, this ends only `listen`, not the calling test.
    ASSERT_TRUE(reply.ok) << reply.error;
}

nlohmann::json received(WebKitWebView* view, std::string_view event) {
    auto result = shell_test::run_script(
        view, "return window.received[" + nlohmann::json(std::string(event)).dump() + "] || [];");
    // A failed script reads the same as an event that never arrived.
    return result ? *result : nlohmann::json::array();
}

int run_program(const ProgramFolder& folder,
                const std::function<void(shell::gtk::DesktopShell&)>& body, gtk::ProgramSeams seams,
                shell::DesktopOptions options, shell_test::AfterBody after) {
    static std::vector<std::unique_ptr<shell::AppContext>> contexts;
    // The shell keeps a reference to its context; it lives for the process.
    contexts.push_back(
        std::make_unique<shell::AppContext>(shell_test::test_context(fixture_page().table())));
    const shell::AppContext& context = *contexts.back();
    if (!seams.executable_path) seams.executable_path = folder.executable();
    return shell_test::run_shell(
        context, gtk::program_hooks(context, std::move(seams)),
        [&](shell::gtk::DesktopShell& shell) {
            // A fatal assertion here returns from the lambda, so `body` does not run unless both
            // pages have loaded.
            ASSERT_TRUE(shell_test::wait_for_page(shell.view("main")));
            ASSERT_TRUE(shell_test::wait_for_page(shell.view("mini")));
            body(shell);
        },
        options, after);
}

std::optional<nlohmann::json> bounds_record(std::string_view text, std::string_view label) {
    // Parsing without exceptions: malformed text yields a discarded value, which is not an object,
    // so the answer is empty.
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains(label)) return std::nullopt;
    return document.at(std::string(label));
}

std::optional<nlohmann::json> saved_bounds(const ProgramFolder& folder, std::string_view label) {
    const std::optional<std::string> text = functional_test::read_file_text(folder.bounds_file());
    if (!text) return std::nullopt;
    return bounds_record(*text, label);
}

GdkRectangle frame_of(GtkWindow* window) {
    // A window without a GdkWindow (not realized) gives an all-zero rectangle.
    GdkRectangle frame{};
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window))) {
        gdk_window_get_frame_extents(gdk_window, &frame);
    }
    return frame;
}

nlohmann::json bounds_of(GtkWindow* window) {
    const GdkRectangle frame = frame_of(window);
    return {{"x", frame.x},
            {"y", frame.y},
            {"width", frame.width},
            {"height", frame.height},
            {"maximized", false}};
}

PeerProcess::PeerProcess(std::string_view script, const std::vector<std::string>& arguments) {
    const std::string path =
        std::filesystem::path(QUILLMET_SOURCE_DIR) / "tests/support/peers" / script;
    std::vector<std::string> words{"/usr/bin/python3", path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // `argv` points into `words`, which must outlive the spawn call.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    GPid pid = 0;
    // `DO_NOT_REAP_CHILD` leaves the child for the destructor's `waitpid`. stdin and stdout are
    // piped; stderr is inherited.
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid, &m_input, &m_output, nullptr, &error)) {
        ADD_FAILURE() << script << ": " << error->message;
        g_error_free(error);
        // The pid and descriptors stay -1, so the destructor does nothing.
        return;
    }
    m_pid = pid;
    // Non-blocking, so a read with nothing printed returns at once and `wait_until` can turn the
    // loop.
    fcntl(m_output, F_SETFL, fcntl(m_output, F_GETFL) | O_NONBLOCK);
}

PeerProcess::~PeerProcess() {
    if (m_input >= 0) close(m_input);
    if (m_output >= 0) close(m_output);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool PeerProcess::read_until(std::string_view text, int timeout_ms) {
    return shell_test::wait_until(
        [&] {
            char buffer[256];
            ssize_t count = 0;
            // Drains whatever is waiting. The loop stops on `EAGAIN` (-1) or end of file (0).
            while (m_output >= 0 && (count = read(m_output, buffer, sizeof buffer)) > 0) {
                m_seen.append(buffer, static_cast<std::size_t>(count));
            }
            // The search covers all output seen so far, so text printed before an earlier call
            // still counts.
            return m_seen.find(text) != std::string::npos;
        },
        timeout_ms);
}

TrayWatcher::TrayWatcher() {
    // Waits the default 10 s for the peer to report it is serving the bus.
    EXPECT_TRUE(m_peer.read_until("ready")) << "the tray watcher did not start";
}

bool TrayWatcher::wait_for_registration(int timeout_ms) {
    return m_peer.read_until("registered", timeout_ms);
}

}  // namespace quillmet::program_test
