/*
 * Test helpers for the GTK desktop shell that drive the GLib main loop by hand, polling it until a
 * condition holds, so that script results, page loads and a shell's start can be awaited from
 * plain test code. run_script and wait_for_page both rest on wait_until. run_shell wraps the
 * caller's setup hook so that the test body is queued as an idle callback once setup succeeds.
 * TestProcess wraps a GSubprocess whose standard output is piped. The X11 helpers read
 * window-manager properties straight from the X server.
 */
#include "functional/shell/gtk/shell_support.hpp"

#include <brotli/encode.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

#include "shell/embedded_icon.hpp"

namespace quillmet::shell_test {
namespace {

// Sizes the buffer to the encoder's worst case plus some slack, then shrinks it to the length the
// encoder wrote back through `size`.
std::vector<unsigned char> compress(std::string_view text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 64;
    std::vector<unsigned char> out(size);
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                          out.data());
    out.resize(size);
    return out;
}

// Shared by run_script and the completion callback; the callback sets `result` before `done`, so a
// true `done` means `result` holds a value.
struct ScriptState {
    bool done = false;
    std::optional<Result<nlohmann::json>> result;
};

// A missing value becomes a failure carrying the GError's message; an undefined result becomes
// JSON null; any other value is turned into compact JSON text by JavaScriptCore and parsed back.
void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<ScriptState*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (!value) {
        state->result = fail(error ? error->message : "script failed");
        if (error) g_error_free(error);
    } else {
        char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        state->result = text ? nlohmann::json::parse(text) : nlohmann::json();
        g_free(text);
        g_object_unref(value);
    }
    state->done = true;
}

// Answers 0 while the widget has no GdkWindow yet; callers take 0 to mean there is no window to
// ask about.
Window xid_of(GtkWindow* window) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk_window ? gdk_x11_window_get_xid(gdk_window) : 0;
}

Display* x_display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

}  // namespace

// The condition is checked before the deadline, so a condition that already holds answers true
// even with a timeout of 0. The context is iterated without blocking, and when nothing was pending
// it sleeps 2 ms rather than spinning.
bool wait_until(const std::function<bool()>& condition, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
}

Result<nlohmann::json> run_script(WebKitWebView* view, const std::string& body, int timeout_ms) {
    // The state lives on the heap: a script that outlives the wait must not
    // write into a dead frame.
    auto* state = new ScriptState();
    // No arguments, world or cancellable are passed; the length -1 makes the body read as a
    // NUL-terminated string.
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_script_done, state);
    // The callback may still fire after a timeout, so the state must stay allocated.
    if (!wait_until([&] { return state->done; }, timeout_ms)) {
        return fail("the script gave no answer in time");  // leaks the state on purpose
    }
    Result<nlohmann::json> result = std::move(*state->result);
    delete state;
    return result;
}

// Both tests are needed: the URI can already name the start address while loading goes on, and a
// finished load of some other page must not count.
bool wait_for_page(WebKitWebView* view, std::string_view start_address) {
    return wait_until([view, start_address] {
        const char* uri = webkit_web_view_get_uri(view);
        return uri && std::string_view(uri).starts_with(start_address) &&
               !webkit_web_view_is_loading(view);
    });
}

// Entries are built only after both vectors are complete, so no later push_back can move the
// storage they were built from.
FixturePage::FixturePage(std::vector<std::pair<std::string, std::string>> files) {
    for (auto& [key, text] : files) {
        m_keys.push_back(key);
        m_bytes.push_back(compress(text));
    }
    for (std::size_t index = 0; index < m_keys.size(); ++index) {
        m_entries.push_back({m_keys[index], m_bytes[index]});
    }
}

// The identifier is a fixed prefix, the process id, "x" and a per-process count; the second call
// in process 4312 gives app.quillmet.ShellTest4312x2. Each string stays in the static vector for
// the rest of the process.
shell::AppContext test_context(shell::PageAssetTable assets) {
    static int counter = 0;
    static std::vector<std::string> identifiers;
    identifiers.push_back("app.quillmet.ShellTest" + std::to_string(getpid()) + "x" +
                          std::to_string(++counter));
    shell::AppContext context = config::build_app_context(
        assets, shell::WindowIcon{shell::embedded_window_icon(), shell::embedded_small_icons()});
    context.identity.identifier = identifiers.back();
    return context;
}

int run_shell(const shell::AppContext& context, shell::DesktopHooks hooks,
              const std::function<void(shell::gtk::DesktopShell&)>& body,
              shell::DesktopOptions options, AfterBody after) {
    // Holds what the idle callback needs. `body` points at the caller's function, which outlives
    // the callback because run_shell returns only once shell.run() has ended.
    struct Scheduled {
        shell::gtk::DesktopShell* shell;
        const std::function<void(shell::gtk::DesktopShell&)>* body;
        AfterBody after;
    };
    auto setup = std::move(hooks.setup);
    // The caller's own setup runs first, and its failure is returned unchanged; the body is queued
    // only when it succeeds.
    hooks.setup = [setup, &body, after](shell::Desktop& desktop) -> Result<void> {
        if (setup) {
            if (auto prepared = setup(desktop); !prepared) return prepared;
        }
        auto* scheduled =
            new Scheduled{dynamic_cast<shell::gtk::DesktopShell*>(&desktop), &body, after};
        // At idle priority the body runs after pending higher-priority events. G_SOURCE_REMOVE
        // makes it run once, and the destroy notify frees Scheduled when the source goes away.
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer data) -> gboolean {
                auto* run = static_cast<Scheduled*>(data);
                (*run->body)(*run->shell);
                // With run_on the shell keeps running until something else makes it exit.
                if (run->after == AfterBody::end) run->shell->exit(0);
                return G_SOURCE_REMOVE;
            },
            scheduled, [](gpointer data) { delete static_cast<Scheduled*>(data); });
        return {};
    };
    shell::gtk::DesktopShell shell(context, std::move(hooks), options);
    return shell.run();
}

// Reads at most 64 atoms of the window's _NET_WM_STATE and answers their names. The list is empty
// when the window has no XID or the property cannot be read.
std::vector<std::string> net_wm_state(GtkWindow* window) {
    std::vector<std::string> names;
    Window xid = xid_of(window);
    if (!xid) return names;
    Display* display = x_display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, xid, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        data) {
        // Format-32 property items come back as longs, the same size as Atom.
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long index = 0; index < count; ++index) {
            char* name = XGetAtomName(display, atoms[index]);
            names.emplace_back(name);
            XFree(name);
        }
        XFree(data);
    }
    return names;
}

// True only when the root window's _NET_ACTIVE_WINDOW holds exactly one window and it is this
// window's XID.
bool is_active_window(GtkWindow* window) {
    Window xid = xid_of(window);
    if (!xid) return false;
    Display* display = x_display();
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    bool active = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
        data) {
        active = count == 1 && *reinterpret_cast<Window*>(data) == xid;
        XFree(data);
    }
    return active;
}

TestProcess::TestProcess(const std::vector<std::string>& arguments, const Environment& environment,
                         Errors errors) {
    // Standard output is always piped. Standard error is inherited unless it is merged into that
    // pipe or silenced.
    int flags = G_SUBPROCESS_FLAGS_STDOUT_PIPE;
    if (errors == Errors::merged) flags |= G_SUBPROCESS_FLAGS_STDERR_MERGE;
    if (errors == Errors::dropped) flags |= G_SUBPROCESS_FLAGS_STDERR_SILENCE;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(flags));
    for (auto& [name, value] : environment) {
        // TRUE lets each given value replace any inherited variable of the same name.
        g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
    }
    std::vector<const char*> argv;
    // The pointers refer into `arguments`, which outlives the spawn call; the trailing null ends
    // argv.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    m_process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    // Said here; the test then fails on what the process did not do.
    if (!m_process) {
        std::fprintf(stderr, "%s: %s\n", arguments.front().c_str(), error ? error->message : "");
        if (error) g_error_free(error);
    }
}

// Sends SIGTERM and pumps the loop for up to 5 s; a process still running after that is killed
// outright. The final wait collects its end before the object is released.
TestProcess::~TestProcess() {
    if (!m_process) return;
    if (running()) {
        terminate();
        if (!wait_until([&] { return !running(); }, 5000)) g_subprocess_force_exit(m_process);
    }
    g_subprocess_wait(m_process, nullptr, nullptr);
    g_object_unref(m_process);
}

bool TestProcess::running() const {
    // GSubprocess clears its identifier once the process has ended, so a null identifier means it
    // is no longer running.
    return m_process && g_subprocess_get_identifier(m_process) != nullptr;
}

std::string TestProcess::id() const {
    const char* id = m_process ? g_subprocess_get_identifier(m_process) : nullptr;
    return id ? id : "";
}

void TestProcess::terminate() {
    if (running()) g_subprocess_send_signal(m_process, SIGTERM);
}

// Reads a byte at a time so nothing after the newline is consumed. It blocks until a newline
// arrives, and at end of stream or on error it answers what was read so far.
std::string TestProcess::line() {
    std::string text;
    if (!m_process) return text;
    GInputStream* out = g_subprocess_get_stdout_pipe(m_process);
    char c = 0;
    while (g_input_stream_read(out, &c, 1, nullptr, nullptr) == 1 && c != '\n') text += c;
    return text;
}

// Blocks until the process closes its output.
std::string TestProcess::output() {
    std::string text;
    if (!m_process) return text;
    GInputStream* out = g_subprocess_get_stdout_pipe(m_process);
    char buffer[4096];
    gssize read = 0;
    while ((read = g_input_stream_read(out, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
        text.append(buffer, static_cast<std::size_t>(read));
    }
    return text;
}

// Blocks until the process ends; also answers -1 when no process was started.
int TestProcess::exit_status() {
    if (!m_process) return -1;
    g_subprocess_wait(m_process, nullptr, nullptr);
    return g_subprocess_get_if_exited(m_process) ? g_subprocess_get_exit_status(m_process) : -1;
}

}  // namespace quillmet::shell_test
