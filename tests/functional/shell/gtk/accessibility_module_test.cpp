// The accessibility module tells a page's text through its window's
// announcer: a label never drawn whose notification role and raised showing
// state are what a screen reader presents.

#include <string>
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

void on_state_change(AtkObject* accessible, const gchar* state, gboolean set, gpointer data) {
    if (std::string(state) != "showing" || !set) return;
    const gchar* name = atk_object_get_name(accessible);
    static_cast<Raised*>(data)->names.emplace_back(name ? name : "");
}

class AccessibilityModuleTest : public testing::Test {
  protected:
    void SetUp() override {
        ensure_gtk();
        m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        m_view = gtk_drawing_area_new();
        m_announcer = shell::gtk::add_view_with_announcer(m_window, m_view);
        g_signal_connect(gtk_widget_get_accessible(GTK_WIDGET(m_announcer)), "state-change",
                         G_CALLBACK(on_state_change), &m_raised);
        gtk_widget_show_all(GTK_WIDGET(m_window));
        ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(m_view) != FALSE; }));
    }
    void TearDown() override {
        g_signal_handlers_disconnect_by_data(gtk_widget_get_accessible(GTK_WIDGET(m_announcer)),
                                             &m_raised);
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }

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
    AccessibilityModule m_module{
        [this](std::string_view label) { return label == "main" ? m_announcer : nullptr; }};
};

TEST_F(AccessibilityModuleTest, TellsEveryTextAgainWithoutShowingTheLabel) {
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
    EXPECT_EQ(view.height, window.height);
}

TEST_F(AccessibilityModuleTest, RefusesWhatIsNoTextAndTellsNothingThen) {
    for (const json& args : {json::object(), json{{"text", 7}}, json{{"text", json::array()}},
                             json::array({"Enfoque iniciado."})}) {
        const auto answer = announce(args);
        ASSERT_FALSE(answer.has_value()) << args.dump();
        EXPECT_TRUE(answer.error().message.starts_with(
            "invalid args `text` for command `accessibility:announce`: "))
            << answer.error().message;
    }
    CapturedReply reply;
    m_module.handle("shout", json{{"text", "a"}}, make_call(m_window, "main", reply));
    ASSERT_TRUE(run_until([&] { return reply.arrived(); }));
    ASSERT_FALSE(reply.answer->has_value());
    EXPECT_EQ(reply.answer->error().message, "Command shout not found");
    EXPECT_TRUE(m_raised.names.empty());
}

TEST_F(AccessibilityModuleTest, AnEmptyTextOrAWindowWithoutAnnouncerSaysNothing) {
    // A text of controls alone is empty once they are gone.
    EXPECT_TRUE(announce(json{{"text", ""}}).has_value());
    EXPECT_TRUE(announce(json{{"text", "\x01\x02"}}).has_value());
    EXPECT_TRUE(announce(json{{"text", "Enfoque iniciado."}}, "gone").has_value());
    EXPECT_TRUE(m_raised.names.empty());
}

}  // namespace
}  // namespace quillmet::modules_test
