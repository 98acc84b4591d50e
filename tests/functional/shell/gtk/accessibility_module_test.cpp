// The accessibility module tells a page's text through its window's
// announcer: a label never drawn whose notification role and raised showing
// state are what a screen reader presents.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "functional/shell/gtk/modules_support.hpp"
#include "shell/gtk/accessibility_module.hpp"
#include "shell/gtk/announcer.hpp"

namespace quillmet::modules_test {
namespace {

using nlohmann::json;
using shell::gtk::AccessibilityModule;

// What the label's accessible object raised: each showing state change,
// with the accessible name it had then.
struct Raised {
    std::vector<std::string> names;
};

// Handles the accessible object's "state-change" signal. Only a "showing" state being set counts;
// any other state, and "showing" being cleared, is ignored. A null name is stored as an empty
// string, so every raise still adds one entry. `data` is the Raised that SetUp passes when it
// connects the handler.
void on_state_change(AtkObject* accessible, const gchar* state, gboolean set, gpointer data) {
    if (std::string(state) != "showing" || !set) return;
    const gchar* name = atk_object_get_name(accessible);
    static_cast<Raised*>(data)->names.emplace_back(name ? name : "");
}

// One real window holds a drawing area in place of the page, and the announcer label that
// add_view_with_announcer puts beside it. The module under test finds its label through the lookup
// in m_module.
class AccessibilityModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gtk();
        m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        m_view = gtk_drawing_area_new();
        m_announcer = shell::gtk::add_view_with_announcer(m_window, m_view);
        // The handler goes on the label's accessible object, with &m_raised as its data. TearDown
        // disconnects it by that same pointer.
        g_signal_connect(gtk_widget_get_accessible(GTK_WIDGET(m_announcer)), "state-change",
                         G_CALLBACK(on_state_change), &m_raised);
        gtk_widget_show_all(GTK_WIDGET(m_window));
        // The tests need a mapped window before they announce. If the view never maps, the
        // assertion ends the test here.
        ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(m_view) != FALSE; }));
    }
    void TearDown() override {
        // Disconnects before the window and its label are destroyed, while the accessible object
        // still exists.
        g_signal_handlers_disconnect_by_data(gtk_widget_get_accessible(GTK_WIDGET(m_announcer)),
                                             &m_raised);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }

    // Sends one "announce" call bound to this window and `label`, then runs the loop until the
    // reply arrives. If no reply ever comes, the EXPECT records the timeout and the test receives
    // a "no answer" failure instead of reading an empty reply.
    Result<nlohmann::json> announce(const json& args, std::string label = "main") {
        CapturedReply reply;
        m_module.handle("announce", args, make_call(m_window, std::move(label), reply));
        EXPECT_TRUE(run_until([&] { return reply.arrived(); }));
        return reply.arrived() ? *reply.answer : fail("no answer");
    }

    GtkWindow* m_window = nullptr;
    GtkWidget* m_view = nullptr;
    GtkLabel* m_announcer = nullptr;
    Raised m_raised;
    // Only "main" finds the announcer. Any other label, such as "gone", finds nullptr.
    AccessibilityModule m_module{
        [this](std::string_view label) { return label == "main" ? m_announcer : nullptr; }};
};

TEST_F(AccessibilityModuleTest, TellsEveryTextAgainWithoutShowingTheLabel) {
    // The same text twice must be raised twice. The newline in the third text comes back as a
    // space in the accessible name.
    for (const char* text : {"Enfoque iniciado.", "Enfoque iniciado.", "Descanso\niniciado."}) {
        const auto answer = announce(json{{"text", text}});
        ASSERT_TRUE(answer.has_value()) << answer.error().message;
        EXPECT_TRUE(answer->is_null());
    }
    EXPECT_EQ(m_raised.names, (std::vector<std::string>{"Enfoque iniciado.", "Enfoque iniciado.",
                                                        "Descanso iniciado."}));
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(GTK_WIDGET(m_announcer))),
              ATK_ROLE_NOTIFICATION);
    // Never drawn, never a stop of the keyboard, and the view keeps the window.
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(m_announcer)));
    EXPECT_FALSE(gtk_widget_get_can_focus(GTK_WIDGET(m_announcer)));
    EXPECT_EQ(shell::gtk::web_view_of(m_window), m_view);
    GtkAllocation window{};
    GtkAllocation view{};
    gtk_widget_get_allocation(GTK_WIDGET(m_window), &window);
    gtk_widget_get_allocation(m_view, &view);
    // The view fills the whole height of the window, so the hidden label takes no room.
    EXPECT_EQ(view.height, window.height);
}

TEST_F(AccessibilityModuleTest, RefusesWhatIsNoTextAndTellsNothingThen) {
    // Refused args: an empty object, a number, an array as `text`, and arguments that are not an
    // object at all.
    for (const json& args : {json::object(), json{{"text", 7}}, json{{"text", json::array()}},
                             json::array({"Enfoque iniciado."})}) {
        const auto answer = announce(args);
        ASSERT_FALSE(answer.has_value()) << args.dump();
        EXPECT_TRUE(answer.error().message.starts_with(
            "invalid args `text` for command `accessibility:announce`: "))
            << answer.error().message;
    }
    CapturedReply reply;
    // A command the module does not have fails with its name in the message.
    m_module.handle("shout", json{{"text", "a"}}, make_call(m_window, "main", reply));
    ASSERT_TRUE(run_until([&] { return reply.arrived(); }));
    ASSERT_FALSE(reply.answer->has_value());
    EXPECT_EQ(reply.answer->error().message, "Command shout not found");
    EXPECT_TRUE(m_raised.names.empty());
}

TEST_F(AccessibilityModuleTest, AnEmptyTextOrAWindowWithoutAnnouncerSaysNothing) {
    // A text of controls alone is empty once they are gone.
    EXPECT_TRUE(announce(json{{"text", ""}}).has_value());
    // Control characters alone leave nothing to say. The call still succeeds and raises no event.
    EXPECT_TRUE(announce(json{{"text", "\x01\x02"}}).has_value());
    // "gone" finds no announcer, and the call still succeeds.
    EXPECT_TRUE(announce(json{{"text", "Enfoque iniciado."}}, "gone").has_value());
    EXPECT_TRUE(m_raised.names.empty());
}

// What a screen reader hears: the listener the end-to-end tests use, a
// program of its own on the accessibility bus. Runs only on the desktop
// with that bus (tests/support/with-accessible-desktop.sh).
class AccessibilityBus : public testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("QUILLMET_ACCESSIBILITY_BUS") == nullptr) {
            GTEST_SKIP() << "needs the accessibility bus (ctest functional_accessibility)";
        }
        // The program name is handed to the listener as its last argument, so there must be one.
        if (g_get_prgname() == nullptr) g_set_prgname("quillmet-accessibility-test");
        ensure_gtk();
        const std::string listener =
            std::string(QUILLMET_SOURCE_DIR) + "/tests/e2e/support/accessible_events.py";
        gchar* argv[] = {const_cast<gchar*>("/usr/bin/python3"),
                         const_cast<gchar*>(listener.c_str()), const_cast<gchar*>(g_get_prgname()),
                         nullptr};
        gint input = -1;
        gint output = -1;
        GError* error = nullptr;
        // DO_NOT_REAP_CHILD keeps the child for the waitpid and g_spawn_close_pid in TearDown.
        ASSERT_TRUE(g_spawn_async_with_pipes(
            nullptr, argv, nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
            nullptr, &m_listener, &input, &output, nullptr, &error))
            << (error ? error->message : "");
        m_input = input;
        // Copies the listener's output into m_lines under m_mutex until end of file. A line longer
        // than the 8191 bytes fgets reads at once is stored as several entries.
        m_reader = std::thread([this, output] {
            FILE* lines = fdopen(output, "r");
            char buffer[8192];
            while (lines && std::fgets(buffer, sizeof buffer, lines)) {
                const std::lock_guard lock(m_mutex);
                m_lines.emplace_back(buffer);
            }
            if (lines) std::fclose(lines);
        });
        // The window is made only after the listener reports it is listening, so none of the
        // window's events come before that point.
        ASSERT_TRUE(run_until([&] { return !heard(R"("listening": true)").empty(); },
                              std::chrono::seconds(30)));

        m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        m_announcer = shell::gtk::add_view_with_announcer(m_window, gtk_drawing_area_new());
        gtk_widget_show_all(GTK_WIDGET(m_window));
    }
    // The order matters. Closing the input ends the listener, which ends its output, which lets
    // the reader's fgets return so the join can finish. Only then is the child reaped. Joining
    // before closing would wait forever.
    void TearDown() override {
        if (m_window) gtk_widget_destroy(GTK_WIDGET(m_window));
        // The listener ends when its input closes; its output then ends the reader.
        if (m_input >= 0) close(m_input);
        if (m_reader.joinable()) m_reader.join();
        // The listener stays 0 when SetUp skipped or failed before spawning, so there is nothing
        // to reap.
        if (m_listener != 0) {
            int status = 0;
            waitpid(m_listener, &status, 0);
            g_spawn_close_pid(m_listener);
        }
    }

    // The lines heard so far that hold `part`.
    std::vector<std::string> heard(std::string_view part) {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> found;
        for (const auto& line : m_lines) {
            if (line.find(part) != std::string::npos) found.push_back(line);
        }
        return found;
    }

    std::vector<json> notifications() {
        std::vector<json> found;
        for (const auto& line : heard("object:state-changed:showing")) {
            // Parsing without exceptions turns a line that is not JSON into a discarded value. The
            // is_object check then drops it.
            json event = json::parse(line, nullptr, false);
            if (event.is_object() && event.value("role", "") == "notification") {
                found.push_back(std::move(event));
            }
        }
        return found;
    }

    GPid m_listener = 0;
    int m_input = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    GtkWindow* m_window = nullptr;
    GtkLabel* m_announcer = nullptr;
    // Every label finds the one announcer.
    AccessibilityModule m_module{[this](std::string_view) { return m_announcer; }};
};

TEST_F(AccessibilityBus, CarriesEachTextAsTheNotificationAppearing) {
    for (const char* text : {"Enfoque iniciado.", "Enfoque iniciado."}) {
        CapturedReply reply;
        m_module.handle("announce", json{{"text", text}}, make_call(m_window, "main", reply));
        ASSERT_TRUE(run_until([&] { return reply.arrived(); }));
        ASSERT_TRUE(reply.answer->has_value());
    }
    // The events cross the bus to another process, so this waits up to 20 seconds and reports the
    // count reached if it fails.
    ASSERT_TRUE(run_until([&] { return notifications().size() >= 2; }, std::chrono::seconds(20)))
        << notifications().size();
    for (const json& event : notifications()) {
        EXPECT_EQ(event.value("name", ""), "Enfoque iniciado.") << event.dump();
        // detail1 of 1 marks the showing state as set, not cleared.
        EXPECT_EQ(event.value("detail1", 0), 1) << event.dump();
    }

    // A refused text raises nothing: a later one is the next the bus carries.
    CapturedReply refused;
    m_module.handle("announce", json{{"text", 5}}, make_call(m_window, "main", refused));
    ASSERT_TRUE(run_until([&] { return refused.arrived(); }));
    EXPECT_FALSE(refused.answer->has_value());
    CapturedReply told;
    m_module.handle("announce", json{{"text", "Descanso iniciado."}},
                    make_call(m_window, "main", told));
    ASSERT_TRUE(run_until([&] { return notifications().size() >= 3; }, std::chrono::seconds(20)));
    const auto events = notifications();
    // Exactly three: the refused number added no event between the second text and "Descanso
    // iniciado.".
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].value("name", ""), "Descanso iniciado.");
}

}  // namespace
}  // namespace quillmet::modules_test
